// The lens calibration a new machine ships with is the simulated camera's own:
// scales, turn and optical centre of every zoom step, so that a camera
// measurement lands on the part's true place without calibrating first.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>

#include "ProgramFixture.h"
#include "UserClicks.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

struct ShippedCalibration : ProgramFixture {
    void BeforeStart() override { CopyShippedSettings(); }
    double Key(const std::string& key) {
        return std::stod(
            platform::profile::GetPrivateProfileString("SCALE", key, "", 256, "Tav25D.INI"));
    }
    platform::sim::SimCamera& Camera() { return application->Image().Camera(); }
    void Click(int index) { UserClickQuickButton(application->MainWindow(), index); }
};

} // namespace

// Each magnification's keys against its zoom step: the scales and the turn as
// the camera has them, and the gauge offset that brings the optical centre
// back to the cross, in stage millimetres.
TEST_F(ShippedCalibration, EveryMagnificationCarriesItsZoomStepsTruth) {
    const auto& steps = Camera().Steps();
    ASSERT_EQ(steps.size(), 3u);
    for (size_t i = 0; i < steps.size(); ++i) {
        const platform::sim::ZoomStep& z = steps[i];
        const std::string n = std::to_string(i + 1);
        EXPECT_DOUBLE_EQ(Key("ScaleLengthX" + n), z.scaleX) << n;
        EXPECT_DOUBLE_EQ(Key("ScaleLengthY" + n), z.scaleY) << n;
        EXPECT_DOUBLE_EQ(Key("ScaleLength" + n), (std::fabs(z.scaleX) + std::fabs(z.scaleY)) / 2)
            << n;
        EXPECT_DOUBLE_EQ(Key("ScaleAngle" + n), -z.rotation) << n;
        // The offset turned into pixels and back by the image's turn is the
        // optical centre's shift; 1e-9 mm of the ten written digits.
        const double gx = Key("GaugeConcircleOffsetX" + n) * z.scaleX;
        const double gy = Key("GaugeConcircleOffsetY" + n) * z.scaleY;
        const double c = std::cos(z.rotation), s = std::sin(z.rotation);
        EXPECT_NEAR(gx * c - gy * s, z.shiftX, 1e-8 * std::fabs(z.scaleX)) << n;
        EXPECT_NEAR(gx * s + gy * c, z.shiftY, 1e-8 * std::fabs(z.scaleY)) << n;
    }
}

// The circle tool on bore 2 (12 mm), off the picture's centre, with nothing
// calibrated by the operator: its centre and diameter as the part has them.
TEST_F(ShippedCalibration, CircleToolOnTheSecondBoreGivesItsTruePlace) {
    application->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application->MainWindow()));
    const platform::sim::VCylinder& bore = *Machine().Workpiece().Bore("bore2");
    Machine().SetPosition({bore.cx - 1.3, bore.cy + 0.9, 30});
    const platform::sim::Vec3 stage = Machine().Position();
    const platform::sim::PixelPoint centre = Camera().PixelOf(bore.cx, bore.cy, stage);
    const QPoint c(static_cast<int>(std::lround(centre.u)),
                   static_cast<int>(std::lround(centre.v)));
    Click(22); // the circle tool
    image::frmIMAGE* w = application->ImageWindow();
    // A drag across the ring's diameter: radii 40 and 80 px about the 48 px rim.
    const QPoint from = c - QPoint(80, 0), to = c + QPoint(80, 0);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    ASSERT_EQ(w->Tools.CircleToolState, 0);
    Click(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = application->Kernel().ElemStack[1];
    ASSERT_EQ(e.Type, "CI");
    // Nominal scales about the picture's centre put it 0.05 to 0.09 mm off.
    // What stays is the circle tool's own error on the pixel grid: up to
    // 0.08 px in the centre and 0.2 px in the diameter as the rim's place
    // against the pixels changes, noise or not (the tool's tolerances).
    const double px = 1 / 8.0;
    EXPECT_NEAR(e.V1, bore.cx - zero.x, 0.1 * px);
    EXPECT_NEAR(e.V2, bore.cy - zero.y, 0.1 * px);
    EXPECT_NEAR(e.V7, bore.diameter, 0.3 * px);
}
