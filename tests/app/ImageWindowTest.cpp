/*
 * Runs the image window inside the started application and checks its picture, reticle, edge probe
 * and capture card. Positions computed from the simulated camera and workpiece serve as the
 * reference, so a test moves the stage and compares the composite picture with them. The ini text
 * given at start-up decides whether frames come from the card or from a still picture. Timer ticks
 * are fired by hand and card calls are read from the simulator's log, which makes both countable.
 */
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "PartTruth.h"
#include "SimIv4Reach.h"
#include "shell/MDIFormType.h"

using platform::devices::SimIv4Reach;

namespace {

struct ImageProgram : ImageProgramFixture {
    // Centroid of the dark area within `r` pixels of (u, v) in what the
    // window shows.
    QPointF DarkCentroid(const QImage& shown, double u, double v, double r) {
        // A pixel weighs 0 at the bright level and 1 at the dark level. With bright 200 and dark
        // 40, a half-covered edge pixel of 120 weighs 0.5, which gives the centroid its sub-pixel
        // resolution.
        const double bright = Camera().Bright(), dark = Camera().Dark();
        double su = 0, sv = 0, s = 0;
        // The sum runs over a square that must lie inside the picture. Anything else dark in it,
        // such as a reticle line, would pull the centroid aside.
        for (int y = static_cast<int>(v - r); y <= v + r; ++y)
            for (int x = static_cast<int>(u - r); x <= u + r; ++x) {
                const double w = 1 - (qRed(shown.pixel(x, y)) - dark) / (bright - dark);
                su += x * w, sv += y * w, s += w;
            }
        return {su / s, sv / s};
    }
};

// C1D to C4D come back as the widths of reticle circles 1 to 4, and ScaleName1 as the status bar's
// Mag_V text.
const char* kLensIni = "[SCALE]\nScaleNo=1\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n"
                       "ScaleName1=1X\n[SYSTEM]\nC1D=40\nC2D=80\nC3D=120\nC4D=160\n";

} // namespace

TEST_F(ImageProgram, LiveFrameMovesWithTheStageByTheTrueScaleAndRotation) {
    Start(kLensIni);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Mag_V"), "1X");
    EXPECT_EQ(Window().CaptureSource(), 1);
    EXPECT_TRUE(SimIv4Reach::Grabbing(AppReach::Image(*application).Iv4()));
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    // Bore 1 in the upper left quarter, clear of the reticle; then moved.
    for (Vec3 at : {Vec3{120, 65, 30}, Vec3{121.5, 64.3, 30}}) {
        Machine().SetPosition(at);
        // The reference uses the position read back from the machine, not the one asked for.
        const platform::sim::PixelPoint truth =
            truth::PixelOf(Camera(), bore.cx, bore.cy, Machine().Position());
        const QPointF seen = DarkCentroid(Window().Composite(), truth.u, truth.v, 85);
        EXPECT_NEAR(seen.x(), truth.u, 0.05);
        EXPECT_NEAR(seen.y(), truth.v, 0.05);
    }
    // 1.5 mm in X and -0.7 mm in Y at 8.013 and -7.994 px/mm, turned 0.0015 rad.
    const auto a = truth::PixelOf(Camera(), bore.cx, bore.cy, {120, 65, 30});
    const auto b = truth::PixelOf(Camera(), bore.cx, bore.cy, {121.5, 64.3, 30});
    // Worked out, u shifts by -12.0195 + 0.0084 = -12.0111 px and v by -5.5958 - 0.0180 = -5.6138
    // px. Taking the cosine of 0.0015 rad as 1 costs about 0.00001 px, far below the tolerance.
    EXPECT_NEAR(b.u - a.u, -1.5 * 8.013 + 0.0015 * 0.7 * 7.994, 1e-3);
    EXPECT_NEAR(b.v - a.v, -0.7 * 7.994 - 0.0015 * 1.5 * 8.013, 1e-3);
}

TEST_F(ImageProgram, ReticleAndEdgeRectangleAtTheCross) {
    Start(kLensIni);
    MeasuringWindowOf(*application)->Form_Activate();
    const image::ReticleControls& r = Window().Reticle;
    EXPECT_EQ(Window().CrossPoint().toPoint(), QPoint(320, 240));
    const float diameters[] = {40, 80, 120, 160};
    // Circles count from 1 here; entry 0 is the image probe's indicator.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(r.ConCircle[k].Visible);
        EXPECT_EQ(r.ConCircle[k].Width, diameters[k - 1]);
        EXPECT_EQ(r.ConCircle[k].Left + r.ConCircle[k].Width / 2, 320);
        EXPECT_EQ(r.ConCircle[k].Top + r.ConCircle[k].Height / 2, 240);
    }
    EXPECT_EQ(r.Shape1.Width, 101);
    EXPECT_EQ(r.Shape1.Height, 101);
    // An odd width of 101 leaves 50 pixels on either side of the cross: 270 + 50 = 320 and 190 +
    // 50 = 240.
    EXPECT_EQ(r.Shape1.Left, 270);
    EXPECT_EQ(r.Shape1.Top, 190);
    // The outer circle is drawn over the live picture in the lines' colour.
    const QImage shown = Window().Composite();
    // The rightmost point of the 160 px circle is 80 px from the centre. The mask drops alpha, so
    // 0 means black.
    EXPECT_EQ(shown.pixel(320 + 80, 240) & 0xFFFFFF, 0u);
}

TEST_F(ImageProgram, ImageProbeShowsTheIndicatorAtTheThirdHitAndHidesItAtTheFourthMiss) {
    Start(kLensIni);
    // The main window's button (the measuring window has one of that name too).
    auto* bar = application->MainWindow()->findChild<QToolBar*>("Toolbar1");
    ASSERT_NE(bar, nullptr);
    auto* button = bar->findChild<QPushButton*>("Command3D5");
    ASSERT_NE(button, nullptr);
    application->MainWindow()->show();
    ASSERT_TRUE(button->isVisible()) << "the operator cannot reach the image probe";
    EXPECT_EQ(button->text(), "Ima");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), "ON");
    ASSERT_TRUE(Window().Timer2->Enabled());
    // A reference, so each check below reads the state after the latest tick.
    const bool& shown = Window().Reticle.ConCircle[0].Visible;
    // The plate's left side under the reticle centre.
    const double edgeX = truth::BlockNamed(Machine().Workpiece(), "plate")->min.x;
    const double u0 = truth::PixelOf(Camera(), edgeX, 100, {edgeX, 100, 30}).u;
    // Moving the stage by +X shifts the picture towards smaller u. With the edge seen at 336 and 8
    // px/mm, the stage goes 2 mm further and the edge lands on 320.
    Machine().SetPosition({edgeX + (u0 - 320) / truth::CurrentStep(Camera()).scaleX, 100, 30});
    ASSERT_NEAR(truth::PixelOf(Camera(), edgeX, 100, Machine().Position()).u, 320, 0.01);
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(Window().Timer2->Fire());
        EXPECT_EQ(shown, tick == 3) << tick;
    }
    Machine().SetPosition({150, 100, 30}); // plain plate
    // Misses 1 to 3 leave the indicator on; the fourth turns it off.
    for (int tick = 1; tick <= 4; ++tick) {
        ASSERT_TRUE(Window().Timer2->Fire());
        EXPECT_EQ(shown, tick < 4) << tick;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), "Ima");
    EXPECT_FALSE(Window().Timer2->Enabled());
}

TEST_F(ImageProgram, StillPictureAndTheSensorFallback) {
    for (const char* ini : {"[SYSTEM]\nGrabCard=-1\n", "[SYSTEM]\nGrabCard=0\n"}) {
        SCOPED_TRACE(ini);
        Start(ini);
        EXPECT_EQ(Window().CaptureSource(), -1);
        EXPECT_EQ(Window().EdgeSensorLinked, 0);
        const QImage bmp(
            QString::fromStdString((platform::files::ProgramFolder() / "tav25d_p.bmp").string()));
        ASSERT_FALSE(bmp.isNull());
        const QImage shown = Window().Composite();
        EXPECT_EQ(shown.pixel(300, 140), bmp.pixel(300, 140));
        EXPECT_EQ(shown.pixel(10, 10), bmp.pixel(10, 10));
        EXPECT_TRUE(AppReach::Image(*application).Iv4().calls.empty());
        // The program must be gone before the next pass starts another with its own settings.
        application.reset();
    }
}

TEST_F(ImageProgram, CardErrorShowsItsMessageAndTheExitClosesTheCard) {
    // The failure is planted through the start hook because the card is opened during start-up.
    Start("", [](app::Application& a) { AppReach::Image(a).Iv4().codes["IV4Open"] = -33; });
    const std::string text = AppReach::Image(*application).GetMsgText(1415);
    // An empty catalogue text would let the comparison with the box prove nothing.
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, text);
    EXPECT_TRUE(SimIv4Reach::Grabbing(AppReach::Image(*application).Iv4())); // the set-up went on
    // The answer is queued first, since the exit asks its question inside the call.
    ui.answers.push_back(platform::vbYes);
    application->MainWindow()->OVER_Click();
    ASSERT_TRUE(application->ProgramEnded());
    EXPECT_EQ(AppReach::Image(*application).Iv4().calls.back(), "IV4Close()");
}

// The IV4 card lays its video under the image window: when the operator
// moves the window in the frame, the overlay goes to its new place.
TEST_F(ImageProgram, CardOverlayFollowsTheWindowMovedInTheFrame) {
    StartCalibrated();
    ASSERT_EQ(Window().CaptureSource(), 1);
    auto* frame = qobject_cast<QMdiSubWindow*>(Window().parentWidget());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application->MainWindow()));
    std::vector<std::string>& calls = AppReach::Image(*application).Iv4().calls;
    // Start-up calls are dropped, so the wait below ends only on a call made after this point.
    calls.clear();
    frame->move(frame->x() + 40, frame->y() + 25);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }));
    // Exactly one call is expected, carrying the frame's position relative to its parent, read
    // after the move.
    EXPECT_EQ(calls,
              std::vector<std::string>{"IV4SetImageWndOnScreen(" + std::to_string(frame->x()) +
                                       "," + std::to_string(frame->y()) + ")"});
}
