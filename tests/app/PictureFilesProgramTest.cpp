// The image menu's picture files in the running program on the IV4 card:
// the frozen picture saved as BMP, JPEG, TGA and TIFF and opened again pixel
// for pixel; damaged files refused with the picture kept; the grid picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "AppReach.h"
#include "FileDialogHand.h"
#include "ImageProgram.h"
#include "ImageWindowReach.h"
#include "SimIv4Reach.h"
#include "image/frmIMAGE.h"
#include "platform/files/Files.h"

using platform::devices::SimIv4Reach;

namespace {

// Clicks the program's own menu items and file dialogs, then compares the simulated card's frame
// byte by byte with one taken earlier. A test calls StartHere first, since it starts the program,
// sets the folder used for direct file access and shows the main window. The freeze item is a
// toggle, so a test must keep count of its clicks: one holds the frame, the next goes back to
// live. Moving the machine while live gives a different frame, which makes a later match
// meaningful.
struct PictureFilesProgram : ImageProgramFixture {
    std::filesystem::path folder;
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    platform::devices::SimIv4& Card() { return AppReach::Image(*application).Iv4(); }
    void Choose(const char* item) { ChooseMenuItem(Main(), Main().MenuItem(item)); }
    // The name typed as it stands: the dialog opens in the program folder.
    void File(const char* item, const std::string& name, bool save) {
        ChooseFileFromMenu(Main(), Main().MenuItem(item), name, save);
    }
    // The frame the card shows now.
    std::vector<uint8_t> Shown() {
        const platform::devices::VideoPicture p = Card().VideoFrame();
        // A frame without gray data comes back as an empty vector, so two missing frames would
        // compare equal; the size check in the first test rules that out for the held picture.
        return p.gray ? *p.gray : std::vector<uint8_t>{};
    }
    std::string LastBox() { return ui.shown.empty() ? "<none>" : ui.shown.back().text; }
    void StartHere() {
        Start("[SYSTEM]\n");
        folder = platform::files::ProgramFolder();
        Main().show();
    }
};

} // namespace

TEST_F(PictureFilesProgram, SavedPicturesOpenAgainPixelForPixelAndNoStrayFileIsLeft) {
    StartHere();
    Choose("mnuFREEZE");
    ASSERT_EQ(Main().MenuItem("mnuFREEZE")->text().toStdString(), shell::GetMsgText(730));
    const std::vector<uint8_t> held = Shown();
    // One byte per pixel, 307200 in all; the JPEG loop below indexes into this vector without
    // further checks.
    ASSERT_EQ(held.size(), 640u * 480u);
    for (const char* name : {"a.bmp", "a.JPG", "a.tga", "a.Tif"})
        File("mnuImageSave", name, true);
    EXPECT_TRUE(ui.shown.empty()) << LastBox();
    // Counted after the four saves, so the comparison at the end covers only what opening leaves
    // behind; the rename there does not change the number.
    const int entries = EntriesIn(folder);
    for (const char* name : {"a.bmp", "a.JPG", "a.tga", "a.Tif"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;

    // The JPEG holds the picture within its loss.
    QImage jpeg(QString::fromStdString((folder / "a.JPG").string()));
    ASSERT_FALSE(jpeg.isNull());
    ASSERT_EQ(jpeg.size(), QSize(640, 480));
    double diff = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            diff += std::abs(qGray(jpeg.pixel(x, y)) - held[static_cast<size_t>(y) * 640 + x]);
    // A mean over the whole picture, so single pixels may differ by more than 3 gray levels.
    EXPECT_LT(diff / (640.0 * 480.0), 3.0);

    Choose("mnuFREEZE"); // live again
    EXPECT_FALSE(SimIv4Reach::ShowsStill(Card()));
    for (const char* name : {"a.bmp", "a.tga", "a.Tif"}) {
        SCOPED_TRACE(name);
        Machine().SetPosition({Machine().Position().x + 1, Machine().Position().y, 30});
        // Without this difference the comparison after opening would pass even if the file had
        // never been loaded.
        ASSERT_NE(Shown(), held);
        File("mnuImageOpen", name, false);
        // "Tif" is neither all capitals nor all small: not a file the card opens.
        if (std::string(name) == "a.Tif") {
            EXPECT_EQ(LastBox(), shell::GetMsgText(1420));
            EXPECT_EQ(ui.shown.back().title, "Open file");
            EXPECT_FALSE(SimIv4Reach::ShowsStill(Card()));
            // The picture is still live here, so the freeze click at the end of the loop would
            // hold it instead of releasing it.
            continue;
        }
        EXPECT_TRUE(ui.shown.empty()) << LastBox();
        EXPECT_EQ(Shown(), held);
        EXPECT_EQ(Main().MenuItem("mnuFREEZE")->text().toStdString(), shell::GetMsgText(730));
        Choose("mnuFREEZE");
    }
    // The same bytes under a small-letter extension now open, which shows that the refusal came
    // from the name and not the content.
    std::filesystem::rename(folder / "a.Tif", folder / "b.tif");
    File("mnuImageOpen", "b.tif", false);
    EXPECT_EQ(Shown(), held);
    // No temporary file and no sibling bitmap of the JPEG is left.
    EXPECT_EQ(EntriesIn(folder), entries);
    EXPECT_FALSE(std::filesystem::exists(folder / "abmp.bmp"));
}

TEST_F(PictureFilesProgram, DamagedFilesAreRefusedAndThePictureKept) {
    StartHere();
    Choose("mnuFREEZE");
    File("mnuImageSave", "whole.bmp", true);
    std::string bytes;
    {
        std::ifstream in(folder / "whole.bmp", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the dialog opens it.
    std::ofstream(folder / "cut.bmp", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(folder / "text.tga") << "not a picture\n";
    Choose("mnuFREEZE"); // live
    Machine().SetPosition({Machine().Position().x + 2, Machine().Position().y, 30});
    for (const char* name : {"cut.bmp", "text.tga"}) {
        SCOPED_TRACE(name);
        // Both files give the same message, so a box left from the first pass could pass for the
        // second one's.
        ui.shown.clear();
        Choose("mnuFREEZE");
        const std::vector<uint8_t> before = Shown();
        File("mnuImageOpen", name, false);
        EXPECT_EQ(LastBox(), shell::GetMsgText(1724));
        // The picture is frozen at this point, yet this is false: it tells a picture loaded from a
        // file from a held camera frame.
        EXPECT_FALSE(SimIv4Reach::ShowsStill(Card()));
        EXPECT_EQ(Shown(), before); // the frozen frame stays
        Choose("mnuFREEZE");
    }
}

TEST_F(PictureFilesProgram, GridPictureLiesOverThePictureUntilCleared) {
    StartHere();
    QImage grid(640, 480, QImage::Format_RGB32);
    grid.fill(Qt::white);
    // Black lines one pixel wide at x = 0, 40, 80 and so on to 600; column 80 is therefore on a
    // line and column 81 beside it.
    for (int x = 0; x < 640; x += 40)
        for (int y = 0; y < 480; ++y)
            grid.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(grid.save(QString::fromStdString((folder / "grid.bmp").string())));
    // Held still, so that the composites taken before, during and after the grid differ only by
    // the grid.
    Choose("mnuFREEZE");
    image::frmIMAGE* w = ImageWindowOf(*application);
    const QImage plain = w->Composite();
    File("mnuLoadGridPicture", "grid.bmp", false);
    ASSERT_TRUE(ImageWindowReach::HasGridPicture(*w));
    const QImage with = w->Composite();
    EXPECT_EQ(qGray(with.pixel(80, 300)), 0);
    // The grid file is white here, but the picture beneath shows through unchanged.
    EXPECT_EQ(with.pixel(81, 300), plain.pixel(81, 300));
    Choose("ClearGridPicture");
    EXPECT_FALSE(ImageWindowReach::HasGridPicture(*w));
    EXPECT_EQ(w->Composite().pixel(80, 300), plain.pixel(80, 300));

    // Just the two signature letters of a bitmap, with no header or pixels after them.
    std::ofstream(folder / "bad.bmp") << "BM";
    File("mnuLoadGridPicture", "bad.bmp", false);
    EXPECT_EQ(LastBox(), shell::GetMsgText(1726));
    EXPECT_FALSE(ImageWindowReach::HasGridPicture(*w));
}
