// Focusing in the running program on the simulated machine. With the motion
// controller, the quick panel's focus key sweeps Z over bore 1's wall, rated as a
// texture and then as a profile, and ends on the camera's true sharp plane;
// no frame file is left behind. Without it, the quick panel's focus button
// opens the focus indicator window, whose best value and best Z follow the
// operator's hand through focus, and the image window's focus button shows
// its hints and stops when another tool command starts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CameraTruth.h"
#include "CncBoxSimReach.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "ReplayRun.h"
#include "SimulatorHand.h"
#include "app/AutoToolsLink.h"
#include "app/CncLink.h"
#include "counters/frmCounter.h"
#include "counters/frmSimulator.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "optics/frmFocus.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "platform/simdevices/CncBoxSim.h"
#include "shell/MDIFormType.h"

namespace {

// Frames left in the system's temporary folder by a sweep.
int FrameFolders() {
    int n = 0;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec))
        n += e.path().filename().string().rfind("tav-focus-", 0) == 0;
    return n;
}

struct FocusProgram : ImageProgramFixture {
    shell::MDIFormType* Main() { return application->MainWindow(); }
    image::frmIMAGE* Image() { return ImageWindowOf(*application); }
    std::string Boxes() { return TakeBoxes(ui); }
};

} // namespace

// The machine's time is paced: it stands during each jog and goes on by
// 0.05 s (more than one video period, so every frame is a fresh picture) at
// each saved frame, however fast the computer runs. The coarse jog at 2000
// x sqrt(2) counts/s (2.8 mm/s on the 1 um scales) lays its frames 0.14 mm
// apart; the fine phase at 400 counts/s, 0.4 mm/s, lays them 0.02 mm apart
// and the fitted V of the blur takes its vertex between them: 0.02 mm is
// one fine frame spacing.
TEST_F(FocusProgram, AutoFocusFindsTheSharpPlaneAsTextureAndAsProfile) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\nLinearCard=O\nGalilDMC=1\nMotorType=1\n"
                    "[CNC]\nDMC_SPEED=400000\nGearRatioX=1\nGearRatioY=1\nGearRatioZ=1\n"
                    "MoveACX=20000000\nMoveACY=20000000\nMoveACZ=20000000\nFocusSpeed=2000\n"
                    "FocusSpeedFinesearch=400\nAutoFocusDist=1\nAutoFocusDistFinesearch=0.2\n");
    ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    AppReach::SetFramePace(AppReach::AutoTools(*application), 0.05);
    const double sharp = Camera().focusZ;
    const int before = FrameFolders();
    struct Case {
        int type;
        double off;
    } cases[] = {{1, 0.7}, {2, -0.7}};
    for (const Case& c : cases) {
        Machine().SetPosition({110, 80, sharp + c.off});
        FocusFromQuickPanel(c.type);
        EXPECT_EQ(Boxes(), "") << c.type;
        EXPECT_NEAR(Machine().Position().z, sharp, 0.02) << c.type;
        EXPECT_EQ(FrameFolders(), before) << c.type;
    }
}

namespace {

// The hand that turns the focus by hand: Z typed into the simulator window,
// then the indicator's own timer let run until `ticks` more of its ticks
// have sampled the new picture (however slowly the machine runs).
struct HandFocus : FocusProgram {
    std::unique_ptr<SimulatorHand> hand;
    int ticks = 0;
    void Open() {
        StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
        // The counters follow the stage on the measuring window's own tick.
        MeasuringWindowOf(*application)->SetPolling(true);
        application->ShowSimulatorWindow();
        counters::frmSimulator* sim = SimulatorHand::Find();
        ASSERT_NE(sim, nullptr);
        hand = std::make_unique<SimulatorHand>(*sim, Machine());
        // A matte face under the focus window: the plate between its bores.
        auto* textured = sim->findChild<QCheckBox*>("CameraTexture");
        ASSERT_NE(textured, nullptr);
        textured->click();
        ASSERT_GT(Camera().texture, 0);
    }
    void CountTicksOf(QTimer* timer) {
        QObject::connect(timer, &QTimer::timeout, timer, [this] { ++ticks; });
    }
    // Z to `z` by hand; true once `n` ticks of `timer` have sampled there.
    // The counter window shows a new Z on its own tick: the sampling waits
    // for it, so that a best taken at once after the move is not paired
    // with the Z shown before it.
    bool TurnTo(QTimer* timer, double z, int n) {
        timer->stop();
        const QString before = application->CounterWindow()->DispZ_Axis->text();
        const bool moves = std::fabs(Machine().Position().z - z) > 1e-6;
        hand->SetPosition({140, 100, z});
        if (moves &&
            !QTest::qWaitFor(
                [&] { return application->CounterWindow()->DispZ_Axis->text() != before; }, 120000))
            return false;
        timer->start();
        const int until = ticks + n;
        return QTest::qWaitFor([&] { return ticks >= until; }, 120000);
    }
    double ShownZ() { return application->CounterWindow()->DispZ_Axis->text().toDouble(); }
};

// Z walks through the sharp plane in steps of 0.05 mm from 0.6 mm below.
constexpr double kHandStep = 0.05;
constexpr int kHandSteps = 24;

} // namespace

// Without the motion controller the quick panel's focus button opens the
// focus indicator window. The operator turns Z through focus: the smoothed
// value NV is highest at the true sharp plane, BV is the best NV and BZ the
// counter's Z there. A new best must beat the old by the band (0.5 at
// least), and one step away from focus the textured face rates well over
// a band lower, so BZ lands on the sharp plane's step itself.
TEST_F(HandFocus, FocusIndicatorWindowPeaksAtTheTrueFocus) {
    Open();
    const double sharp = Camera().focusZ;
    hand->SetPosition({140, 100, sharp - kHandStep * kHandSteps / 2});
    QuickClick(38);
    optics::frmFocus* f = application->MainWindow()->findChild<optics::frmFocus*>();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->isVisible());
    // A stable count of 10 typed into its box.
    f->txtStable->selectAll();
    QTest::keyClicks(f->txtStable, "10");
    QTest::keyClick(f->txtStable, Qt::Key_Return);
    ASSERT_EQ(f->updStable->value(), 10);
    CountTicksOf(f->Timer1);
    std::vector<double> nv, shownZ;
    for (int k = 0; k <= kHandSteps; ++k) {
        const double z = sharp + kHandStep * (k - kHandSteps / 2);
        ASSERT_TRUE(TurnTo(f->Timer1, z, 25)) << z;
        ASSERT_GT(f->SampleNo, 0) << "sampling stopped at " << z;
        nv.push_back(f->NowValue);
        shownZ.push_back(ShownZ());
    }
    const auto peak = std::max_element(nv.begin(), nv.end()) - nv.begin();
    EXPECT_EQ(peak, kHandSteps / 2) << "NV at the sharp plane " << nv[kHandSteps / 2];
    EXPECT_GT(nv[kHandSteps / 2], 2 * nv.front());
    EXPECT_GT(nv[kHandSteps / 2], 2 * nv.back());
    // BV and BZ: the shown best is the best NV and its Z the sharp plane's.
    EXPECT_NEAR(f->lblBV->text().toDouble(), nv[static_cast<size_t>(peak)], 0.6);
    const double bz = f->lblBZ->text().toDouble();
    EXPECT_NEAR(bz, shownZ[kHandSteps / 2], 1e-3)
        << "BZ " << bz << " for the sharp plane shown as " << shownZ[kHandSteps / 2];
    // OK closes it and saves the stable count.
    f->cmdEnd->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return application->MainWindow()->findChild<optics::frmFocus*>() == nullptr; },
        60000));
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("AUTOFOCUS", "stable", "", 256, "Tav25D.INI"),
        "10");
}

// The image window's focus button: started below focus and turned up
// through it, the hints pass "New F_max!" and "Area Found!"; turned on
// past it, the first tick after each step down sees the drop ("Turn
// Around!") and the following ticks at rest see none ("Go Ahead!"). The
// scale's marker stands at reading / F_max of its length, the band box
// about F_max. Another tool command (the quick panel's Box) stops it.
TEST_F(HandFocus, ImageWindowHintsFollowTheHandThroughFocus) {
    Open();
    const double sharp = Camera().focusZ;
    image::frmIMAGE& w = Window();
    hand->SetPosition({140, 100, sharp - 0.4});
    ASSERT_TRUE(w.cmdFocus->isVisible());
    QTest::mouseClick(w.cmdFocus, Qt::LeftButton);
    ASSERT_TRUE(w.FocusIndicatorOn());
    EXPECT_EQ(w.cmdFocus->text().toStdString(), AppReach::Image(*application).GetMsgText(1806));
    ASSERT_TRUE(w.LineF->isVisible());
    CountTicksOf(w.Timer1);
    std::set<std::string> climbing, falling;
    auto collect = [&](std::set<std::string>& into) {
        return QObject::connect(w.Text_indicator, &QLineEdit::textChanged, &w,
                                [&into](const QString& t) { into.insert(t.toStdString()); });
    };
    QMetaObject::Connection c = collect(climbing);
    for (double dz = -0.4; dz <= 0.001; dz += 0.1)
        ASSERT_TRUE(TurnTo(w.Timer1, sharp + dz, 4)) << dz;
    QObject::disconnect(c);
    EXPECT_TRUE(climbing.count("New F_max!")) << ::testing::PrintToString(climbing);
    EXPECT_TRUE(climbing.count("Area Found!")) << ::testing::PrintToString(climbing);
    // The scale at the last tick.
    const focus::FocusReadingState& s = w.FocusRead;
    const int o = w.LineZero->x(), l = w.LineFMax->x() - w.LineZero->x();
    EXPECT_EQ(l, w.FocusScaleLength);
    EXPECT_NEAR(w.LineF->x(), o + l * s.FocusLastValue / s.FocusBestValue, 1);
    EXPECT_NEAR(w.ShapeF2->x() + w.ShapeF2->width() / 2.0, w.LineF->x(), 1);
    EXPECT_NEAR(w.ShapeMax->x(), o + l * (1 - s.FocusBand / s.FocusBestValue), 1);
    EXPECT_NEAR(w.ShapeMax->width(), 2 * l * s.FocusBand / s.FocusBestValue, 1);
    c = collect(falling);
    for (double dz = 0.15; dz <= 0.551; dz += 0.1)
        ASSERT_TRUE(TurnTo(w.Timer1, sharp + dz, 4)) << dz;
    QObject::disconnect(c);
    EXPECT_TRUE(falling.count("Turn Around!")) << ::testing::PrintToString(falling);
    EXPECT_TRUE(falling.count("Go Ahead!")) << ::testing::PrintToString(falling);
    EXPECT_FALSE(falling.count("New F_max!")) << ::testing::PrintToString(falling);
    // The scale's marker stands left of the band now.
    EXPECT_LT(w.LineF->x(), w.ShapeMax->x());

    QuickClick(20);
    EXPECT_FALSE(w.FocusIndicatorOn());
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.cmdFocus->text().toStdString(), AppReach::Image(*application).GetMsgText(1805));
}

// The image window's edge start on the whole picture: the analysis finds the
// plate's left side in the focus window and the readings average over a
// band along it (every marked pixel within 4 px of the true side: the
// blurred edge is about 2 px wide on each side, the band follows the fit's
// largest residuals);
// the band ratio is the narrower 0.01. The same menu item stops it again.
TEST_F(FocusProgram, FocusStartMeasuresAlongTheEdgeItFindsInTheWholePicture) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    const platform::sim::Vec3 at{50, 100, Camera().focusZ};
    Machine().SetPosition(at);
    image::frmIMAGE& w = Window();
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mnuEdgeFocus"));
    ASSERT_TRUE(w.FocusIndicatorOn());
    EXPECT_FLOAT_EQ(w.FocusRead.FocusBandRatio, 0.01f);
    const focus::FocusAreaState& a = w.FocusAreaMask();
    ASSERT_EQ(a.FocusMeasureType, 2);
    ASSERT_GT(a.FocusMaskCount, 100);
    const double pxPerMm = std::fabs(truth::CurrentStep(Camera()).scaleX);
    double farthest = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (a.Mask(x, y) == 1) {
                double mx = 0, my = 0;
                truth::MachineOf(Camera(), {double(x), double(y)}, at, mx, my);
                farthest = std::max(farthest, std::fabs(mx - 50) * pxPerMm);
            }
    EXPECT_LT(farthest, 4) << "a marked pixel lies " << farthest << " px off the side";
    EXPECT_TRUE(w.Timer1->isActive());
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mnuEdgeFocus"));
    EXPECT_FALSE(w.FocusIndicatorOn());
    EXPECT_FALSE(w.Timer1->isActive());
}

// With the serial CNC box as counter interface and FocusType 1, the focus
// button makes the box climb slowly by 10 mm so the operator only watches
// the hints; the box counts its Z the other way from the stage, so the
// target goes out in the box's own frame. A second click stops the box and
// gives it back its velocity mode.
TEST_F(FocusProgram, FocusButtonClimbsTheCncBoxThroughFocusAndStopsIt) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\nLinearCard=W\nFocusType=1\n");
    ASSERT_NE(AppReach::Counters(*application).CncBox(), nullptr);
    ASSERT_TRUE(AppReach::Cnc(*application).Active());
    MeasuringWindowOf(*application)->SetPolling(true);
    platform::simdevices::CncBoxSim& box = *AppReach::Counters(*application).CncBox();
    const double start = Camera().focusZ - 1;
    Machine().SetPosition({140, 100, start});
    // The operator starts once the counters show where the stage stands:
    // the climb's target is taken from them.
    auto* counter = application->CounterWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::fabs(counter->DispX_Axis->text().toDouble() - 140) < 1e-3 &&
                   std::fabs(counter->DispZ_Axis->text().toDouble() - start) < 1e-3;
        },
        60000));
    image::frmIMAGE& w = Window();
    const size_t sent = platform::simdevices::CncBoxSimReach::Lines(box).size();
    QTest::mouseClick(w.cmdFocus, Qt::LeftButton);
    ASSERT_TRUE(w.FocusIndicatorOn());
    std::string codes;
    for (size_t i = sent; i < platform::simdevices::CncBoxSimReach::Lines(box).size(); ++i)
        codes += platform::simdevices::CncBoxSimReach::Lines(box)[i].substr(1, 4) + " ";
    EXPECT_NE(codes.find("PCMD SPDL "), std::string::npos) << codes;
    EXPECT_NE(codes.find("ABSS"), std::string::npos) << codes;
    EXPECT_EQ(codes.find("SPDH"), std::string::npos) << codes; // the climb stays slow
    // The stage climbs through the sharp plane.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Machine().Position().z > start + 1.5; }, 60000))
        << "Z stands at " << Machine().Position().z;
    EXPECT_TRUE(Machine().Moving());
    const size_t beforeStop = platform::simdevices::CncBoxSimReach::Lines(box).size();
    QTest::mouseClick(w.cmdFocus, Qt::LeftButton);
    EXPECT_FALSE(w.FocusIndicatorOn());
    codes.clear();
    for (size_t i = beforeStop; i < platform::simdevices::CncBoxSimReach::Lines(box).size(); ++i)
        codes += platform::simdevices::CncBoxSimReach::Lines(box)[i].substr(1, 4) + " ";
    EXPECT_NE(codes.find("STOP VCMD "), std::string::npos) << codes;
    EXPECT_FALSE(Machine().Moving());
    const platform::sim::Vec3 stopped = Machine().Position();
    EXPECT_LT(stopped.z, start + 10);
    // Straight up: X and Y stay.
    EXPECT_NEAR(stopped.x, 140, 1e-3);
    EXPECT_NEAR(stopped.y, 100, 1e-3);
}

// Focus between limits asks the two limits first; an answer that is no
// number (or a cancelled box) moves nothing, where reading it as 0 would
// send Z down to 0 into the part. Without the serial motion box it says so
// and asks nothing.
TEST_F(FocusProgram, FocusBetweenLimitsRefusesALimitThatIsNoNumber) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\nLinearCard=O\nGalilDMC=0\nNumAxis=3\n"
                    "AddCheckSum=1\n");
    image::frmIMAGE& w = Window();
    const platform::sim::Vec3 at{140, 100, Camera().focusZ + 0.5};
    Machine().SetPosition(at);
    struct Case {
        std::vector<std::string> typed;
        size_t asked;
    } cases[] = {{{"abc"}, 1}, {{"31", ""}, 2}, {{"", "29"}, 1}};
    for (const Case& c : cases) {
        ui.shown.clear();
        ui.inputs.assign(c.typed.begin(), c.typed.end());
        ChooseMenuItem(*application->MainWindow(),
                       application->MainWindow()->MenuItem("mnuFocusLimits"));
        ASSERT_EQ(ui.shown.size(), c.asked + 1) << c.typed.front();
        EXPECT_EQ(ui.shown[0].text, AppReach::Image(*application).GetMsgText(1809));
        if (c.asked == 2) {
            EXPECT_EQ(ui.shown[1].text, AppReach::Image(*application).GetMsgText(1810));
        }
        EXPECT_EQ(ui.shown.back().text, AppReach::Image(*application).GetMsgText(1812));
        EXPECT_NEAR(Machine().Position().z, at.z, 1e-9);
        EXPECT_FALSE(Machine().Moving());
        EXPECT_FALSE(w.FocusIndicatorOn());
        EXPECT_EQ(w.cmdFocus->text().toStdString(), AppReach::Image(*application).GetMsgText(1805));
    }
}

TEST_F(FocusProgram, FocusBetweenLimitsNeedsTheSerialMotionBox) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    ui.shown.clear();
    ChooseMenuItem(*application->MainWindow(),
                   application->MainWindow()->MenuItem("mnuFocusLimits"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, AppReach::Image(*application).GetMsgText(1813));
}
