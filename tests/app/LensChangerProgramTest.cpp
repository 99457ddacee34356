// The serial lens changer in the running program: a lens turned in the
// simulator window is followed by the status bar and the image scale, the
// circle tool then measures the bore true at the new magnification, and a
// changer switched off is told once while the main loop goes on ticking.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <cmath>
#include <functional>
#include <sstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "PartTruth.h"
#include "SimulatorHand.h"
#include "app/OpticsLink.h"
#include "image/frmIMAGE.h"
#include "shell/messages/Messages.h"

namespace {

struct LensChangerProgram : ImageProgramFixture {
    double now = 0; // the changer's clock, stepped by the test

    // Three lenses at their zoom steps' true calibrations, lens position n
    // assigned magnification n.
    void StartWithChanger() {
        std::ostringstream ini;
        ini << "[SCALE]\nScaleNum=3\nScaleNo=1\n";
        const char* names[] = {"1X", "2.5X", "6X"};
        for (int n = 1; n <= 3; ++n)
            ini << TrueLensKeys(n - 1, n) << "ScaleName" << n << "=" << names[n - 1] << "\n";
        ini << "[SYSTEM]\nuseNCNT=1\n[NCNTlens]\nNCNT1=1\nNCNT2=2\nNCNT3=3\n";
        Start(ini.str(), [this](app::Application& a) {
            AppReach::Optics(a).lensClock = [this] { return now; };
        });
        zero = Machine().Position();
    }
    // Ticks of the main loop, `period` seconds of the changer's clock apart,
    // until `done` holds (at most `ticks`).
    bool TickUntil(const std::function<bool()>& done, int ticks = 500, double period = 0.01) {
        for (int i = 0; i < ticks; ++i) {
            AppReach::PollOnce(*application);
            if (done()) return true;
            now += period;
            QTest::qWait(1); // the line carries the bytes
        }
        return done();
    }
    std::string Mag() { return AppReach::StatusBar(*application).Get_StatusBar("Mag_V"); }
    QPoint Pixel(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
};

} // namespace

TEST_F(LensChangerProgram, TurnedLensIsFollowedAndASilentChangerToldOnce) {
    StartWithChanger();
    auto hand = ShowWithSimulatorHand(*application);
    ASSERT_NE(hand, nullptr);
    counters::frmSimulator* sim = SimulatorHand::Find();
    auto* lens = sim->findChild<QComboBox*>("LensPosition");
    auto* on = sim->findChild<QCheckBox*>("LensChangerOn");
    ASSERT_NE(lens, nullptr);
    ASSERT_NE(on, nullptr);
    ASSERT_TRUE(lens->isVisible());
    const optics::LensCalibration& cal = application->Parts().optics.Lens;
    ASSERT_TRUE(TickUntil([&] { return cal.LensNo == 1; }));
    EXPECT_EQ(Mag(), "1X");

    // The person turns lens 2 in.
    QTest::keyClick(lens, Qt::Key_Down);
    ASSERT_EQ(Camera().Step(), 1);
    ASSERT_TRUE(TickUntil([&] { return Mag() == "2.5X"; }));
    const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
    EXPECT_EQ(cal.ScaleNo, 2);
    EXPECT_NEAR(Window().ScaleLengthX, z.scaleX, 1e-6);
    EXPECT_NEAR(Window().ScaleLengthY, z.scaleY, 1e-6);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    // Bore 2, 12 mm across, fills half the picture at 20 pixels a
    // millimetre: the circle tool dragged a tenth wider than it.
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore2");
    Machine().SetPosition({bore.cx + 0.3, bore.cy - 0.2, 30});
    AppReach::PollOnce(*application);
    const double r = bore.diameter / 2;
    QuickClick(22);
    DragOnImage(Pixel(bore.cx - 1.1 * r, bore.cy), Pixel(bore.cx + 1.1 * r, bore.cy));
    QuickClick(37);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_EQ(Newest().Type, "CI");
    // A fifth of a pixel of this lens (0.05 mm a pixel): the edge finder's
    // sub-pixel reach; the rotation kept from lens 1 (a change of lens
    // leaves it) is 0.3 mrad off this lens's and moves nothing measurable
    // 0.4 mm from the picture's centre.
    const double tol = 0.2 / std::abs(z.scaleX);
    EXPECT_NEAR(Newest().V7, bore.diameter, tol);
    EXPECT_NEAR(Newest().V1, bore.cx - zero.x, tol);
    EXPECT_NEAR(Newest().V2, bore.cy - zero.y, tol);

    // The changer switched off: told once after five seconds of its clock,
    // however long it stays silent; every tick returns at once (the clock
    // stands still within a tick, so a tick that waited would never end).
    QTest::mouseClick(on, Qt::LeftButton);
    ASSERT_FALSE(on->isChecked());
    for (int i = 0; i < 150; ++i) {
        AppReach::PollOnce(*application);
        now += 0.1;
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown.front().text, shell::GetMsgText(1451));
    EXPECT_EQ(Mag(), "2.5X");

    // Switched on again, it is followed again.
    QTest::mouseClick(on, Qt::LeftButton);
    QTest::keyClick(lens, Qt::Key_Up);
    ASSERT_TRUE(TickUntil([&] { return Mag() == "1X"; }));
    EXPECT_EQ(ui.shown.size(), 1u);
}
