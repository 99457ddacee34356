// The scanner in the running program with the still picture as the source:
// Twain Capture and the "FREEZ" key put the simulated page into the image
// window through "temp101.bmp"; with no scanner the operator is told.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "image/frmIMAGE.h"
#include "platform/files/Files.h"

namespace {

struct ScannerProgram : ImageProgramFixture {
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    platform::devices::SimScanner& Scanner() { return application->Image().Scanner(); }
    // The window's still picture as the gray tools read it.
    int PictureGray(int x, int y) { return qGray(Window().DrawSurface().Picture->pixel(x, y)); }
};

} // namespace

TEST_F(ScannerProgram, CaptureAndTheFreezKeyBringThePageFromItsSecondPixel) {
    StartCalibrated("[SYSTEM]\nGrabCard=-1\n");
    ASSERT_EQ(Window().GrabCard, -1);
    ASSERT_TRUE(Main().MenuItem("mnuCapture")->isVisible());
    ChooseMenuItem(Main(), Main().MenuItem("mnuTwainSelect"));
    EXPECT_EQ(Scanner().selections, 1);
    ChooseMenuItem(Main(), Main().MenuItem("mnuCapture"));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(Scanner().scans, 1);
    const platform::devices::GrayPicture& page = *Scanner().page;
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {220, 240}, {320, 240}, {419, 240}})
        EXPECT_EQ(PictureGray(x, y), page.gray[static_cast<size_t>(y + 1) * page.width + x + 1])
            << x << "," << y;
    EXPECT_TRUE(std::filesystem::exists(platform::files::ProgramFolder() / "temp101.bmp"));

    // The "FREEZ" key runs the same capture: a second page overwrites the file.
    Scanner().page->gray.assign(Scanner().page->gray.size(), 90);
    QAction* key = Main().ToolbarButton("FREEZ");
    ASSERT_TRUE(key->isEnabled());
    key->trigger();
    EXPECT_EQ(Scanner().scans, 2);
    EXPECT_EQ(PictureGray(320, 240), 90);
}

TEST_F(ScannerProgram, NoScannerIsToldAndThePictureKept) {
    StartCalibrated("[SYSTEM]\nGrabCard=-1\n");
    Scanner().page.reset();
    const int before = PictureGray(100, 100);
    ChooseMenuItem(Main(), Main().MenuItem("mnuCapture"));
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().text, shell::GetMsgText(1450));
    EXPECT_EQ(PictureGray(100, 100), before);
}
