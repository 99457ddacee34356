// The scanner in the running program with the still picture as the source:
// Twain Capture and the "FREEZ" key put the simulated page into the image
// window through "temp101.bmp", where the image circle tool measures its
// disc; Twain Select offers the one source; with no scanner the operator is
// told.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "image/frmIMAGE.h"
#include "platform/files/Files.h"

namespace {

constexpr double kPx = 0.125; // mm a pixel of the calibrated first zoom step

struct ScannerProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    platform::devices::SimScanner& Scanner() {
        return AppReach::Scanner(AppReach::Image(*application));
    }
    // The window's still picture as the gray tools read it.
    int PictureGray(int x, int y) { return qGray(Window().DrawSurface().Picture->pixel(x, y)); }
};

} // namespace

TEST_F(ScannerProgram, CaptureAndTheFreezKeyBringThePageAndTheCircleToolMeasuresItsDisc) {
    // The scanner's toolbar key shows with its icon switched on.
    StartCalibrated("[SYSTEM]\nGrabCard=-1\nTwainIcon=1\n");
    ASSERT_EQ(Window().CaptureSource(), -1);
    ASSERT_TRUE(Main().MenuItem("mnuCapture")->isVisible());
    // A still picture has no live video to freeze, save or lay a grid on.
    for (const char* item : {"mnuFREEZE", "mnuImageSave", "mnuLoadGridPicture"})
        EXPECT_FALSE(Main().MenuItem(item)->isEnabled()) << item;
    // Twain Select offers the one source: Cancel keeps the choice, OK takes it.
    ui.answers = {platform::vbCancel, platform::vbOK};
    for (int selected : {0, 1}) {
        ChooseMenuItem(Main(), Main().MenuItem("mnuTwainSelect"));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].title, "Select Source");
        EXPECT_NE(ui.shown[0].text.find(Scanner().SourceName()), std::string::npos);
        EXPECT_EQ(Scanner().selections, selected);
        ui.shown.clear();
    }
    ChooseMenuItem(Main(), Main().MenuItem("mnuCapture"));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(Scanner().scans, 1);
    const platform::devices::GrayPicture& page = *Scanner().page;
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {220, 240}, {320, 240}, {419, 240}})
        EXPECT_EQ(PictureGray(x, y), page.gray[static_cast<size_t>(y + 1) * page.width + x + 1])
            << x << "," << y;
    EXPECT_TRUE(std::filesystem::exists(platform::files::ProgramFolder() / "temp101.bmp"));

    // The disc's centre lies on the picture's centre pixel (320, 240), its
    // radius is 100 px: 25 mm across at 8 px a mm. Its edge is the exact
    // area share of each pixel, without blur or noise, so the tool's
    // tolerance of 0.3 px on a diameter (as on the camera's bores) holds.
    QuickClick(22);
    DragOnImage({190, 240}, {450, 240});
    QuickClick(37);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << box.text;
    ASSERT_EQ(Newest().Type, "CI");
    EXPECT_NEAR(Newest().V7, 2 * platform::devices::SimScanner::kDiscRadius * kPx, 0.3 * kPx);

    // The "FREEZ" key runs the same capture: a second page overwrites the file.
    Scanner().page->gray.assign(Scanner().page->gray.size(), 90);
    QAction* key = Main().ToolbarButton("FREEZ");
    ASSERT_TRUE(key->isVisible());
    ASSERT_TRUE(key->isEnabled());
    key->trigger();
    EXPECT_EQ(Scanner().scans, 2);
    EXPECT_EQ(PictureGray(320, 240), 90);
}

TEST_F(ScannerProgram, NoScannerIsToldAndThePictureKept) {
    StartCalibrated("[SYSTEM]\nGrabCard=-1\n");
    Scanner().page.reset();
    const int before = PictureGray(100, 100);
    for (const char* item : {"mnuTwainSelect", "mnuCapture"}) {
        SCOPED_TRACE(item);
        ui.shown.clear();
        ChooseMenuItem(Main(), Main().MenuItem(item));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown.back().text, shell::GetMsgText(1450));
    }
    EXPECT_EQ(Scanner().selections, 0);
    EXPECT_EQ(PictureGray(100, 100), before);
}
