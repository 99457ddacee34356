// The camera put into the probe's frame as an operator does it: bore 1
// probed with the circle command, the same bore measured by the circle tool
// on the camera image, both kept in element memory, and the Image Org Set
// item fed with their numbers. The simulated camera looks where the probe
// tip's centre is, so the camera's row in the tip table must come out as
// no offset at all in X and Y.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageOriginDialog.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "SimulatorHand.h"
#include "WindowHand.h"
#include "coordsys/TipTable.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "shell/MDIFormType.h"

namespace {

struct ImageOriginProgram : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;

    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    void SetUp() override {
        ProgramFixture::SetUp();
        MeasuringWindowOf(*application)->SetPolling(true);
        hand = ShowWithSimulatorHand(*application);
        ASSERT_NE(hand, nullptr);
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    int PointsLeft() { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); }
    // The circle armed from the menu and `bore` probed at height z with
    // four touches on its wall, backing off into its middle; the probed
    // circle's record, its measure number in `number`.
    kernel::ElemRecord ProbeCircle(const platform::sim::VCylinder& bore, double z,
                                   int32_t& number) {
        const Vec3 inBore{bore.cx, bore.cy, z};
        auto& cycle = AppReach::Cycle(*application);
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        EXPECT_EQ(cycle.State().CurMeasuCode, "141");
        const int points = PointsLeft();
        EXPECT_GE(points, 3);
        number = cycle.Get_MeasuNo();
        static const char* towards[] = {"+X", "+Y", "-X", "-Y"};
        OperatorSteps steps;
        for (int i = 0; i < points && i < 4; ++i)
            steps.Then(
                "touch " + std::to_string(i + 1), [&, i] { return PointsLeft() == points - i; },
                [&, i] { hand->TouchFrom(inBore, towards[i]); });
        steps.Then(
            "the wait window", [] { return Shown("frmVEDUMMY") != nullptr; },
            [&] { hand->SetPosition(inBore); });
        const int32_t first = number;
        EXPECT_TRUE(steps.Run([&] { return !Shown("frmVEDUMMY") && cycle.Get_MeasuNo() > first; }))
            << "waiting for " << steps.Waiting();
        return AppReach::Kernel(*application).ElemStack[1];
    }
    // Image Org Set from the probe menu fed with the probed and the camera
    // circle's numbers; done when tip 30, the camera, is current.
    void SetImageOrigin(int32_t probed, int32_t camera) {
        OperatorSteps org;
        ImageOriginSteps(org, *Main(), probed, camera, [](keyin::frmRecallCircle& d) {
            QTest::mouseClick(d.scmdOK, Qt::LeftButton);
        });
        const bool done = org.Run(
            [&] { return AppReach::StatusBar(*application).Get_StatusBar("Tip_V") == "30"; });
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
        ASSERT_TRUE(done) << "waiting for " << org.Waiting();
    }
    void Quick(int index) {
        auto* b = Main()->findChild<QPushButton*>(QStringLiteral("cmdRepeat_%1").arg(index));
        ASSERT_TRUE(b && b->isEnabled()) << index;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace

TEST_F(ImageOriginProgram, ProbedAndCameraCirclesOfOneBoreGiveTheCamerasTrueOffset) {
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    auto& cycle = AppReach::Cycle(*application);

    // The probed circle. The live video costs much in a debug build: the
    // image window stays minimised while the probe works.
    auto* sub = qobject_cast<QMdiSubWindow*>(ImageWindowOf(*application)->parentWidget());
    if (sub) sub->showMinimized();
    int32_t first = 0;
    const kernel::ElemRecord probed = ProbeCircle(bore, -5, first);
    ASSERT_EQ(probed.Type, "CI");

    // The camera's circle: the stage over the bore, the circle tool dragged
    // across the rim on the image, then calculated.
    if (sub) sub->showNormal();
    hand->SetPosition({bore.cx + 0.7, bore.cy - 0.4, 30});
    const Vec3 stage = Machine().Position();
    const platform::sim::PixelPoint centre =
        truth::PixelOf(AppReach::Image(*application).Camera(), bore.cx, bore.cy, stage);
    const QPoint c(static_cast<int>(std::lround(centre.u)),
                   static_cast<int>(std::lround(centre.v)));
    Quick(22);
    image::frmIMAGE* w = ImageWindowOf(*application);
    const QPoint from = c - QPoint(120, 0), to = c + QPoint(120, 0);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, c);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    ASSERT_EQ(w->Tools.CircleToolState, 0);
    Quick(37);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord camera = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(camera.Type, "CI");
    const int32_t second = cycle.Get_MeasuNo() - 1;
    ASSERT_GT(second, first);

    // Image Org Set with the two measurements' memory numbers.
    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const coordsys::TipRow tip1 = *tips.Row(1);
    SetImageOrigin(first, second);
    if (HasFatalFailure()) return;

    // Each circle where the bore is: the probe within 3 um, the circle tool
    // within a tenth of a pixel (12.5 um at 8 px/mm).
    const double tool = 0.0125, touch = 3e-3;
    EXPECT_NEAR(probed.V1, bore.cx - zero.x, touch);
    EXPECT_NEAR(probed.V2, bore.cy - zero.y, touch);
    EXPECT_NEAR(camera.V1, bore.cx - zero.x, tool);
    EXPECT_NEAR(camera.V2, bore.cy - zero.y, tool);
    const auto& cs = AppReach::Counters(*application).State();
    // The camera and the tip see the bore at one place: no offset but the
    // tips' own.
    EXPECT_NEAR(cs.PosiOffsetX, tip1.X + (camera.V1 - probed.V1), 1e-5);
    EXPECT_NEAR(cs.PosiOffsetY, tip1.Y + (camera.V2 - probed.V2), 1e-5);
    EXPECT_NEAR(cs.PosiOffsetX, tip1.X, tool + touch);
    EXPECT_NEAR(cs.PosiOffsetY, tip1.Y, tool + touch);
    EXPECT_EQ(cs.PosiOffsetZ, 0);
    coordsys::TipTable after(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const coordsys::TipRow row30 = *after.Row(30);
    EXPECT_NEAR(row30.X, 0, tool + touch);
    EXPECT_NEAR(row30.Y, 0, tool + touch);
    EXPECT_NEAR(row30.Z, -tip1.Z, 1e-6);
    EXPECT_EQ(row30.D, 0);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Tip_V"), "30");
    EXPECT_EQ(cycle.State().ProbeDia, 0);
}

// The ring gauge: its bore probed, then seen by the camera with the circle
// command's points clicked on its rim. The camera's row holds no offset but
// the clicks' rounding to whole pixels.
TEST_F(ImageOriginProgram, RingGaugeProbedAndClickedOnTheImageGivesTheCamerasTrueOffset) {
    const platform::sim::VCylinder& gauge = *truth::Bore(Machine().Workpiece(), "gauge");
    auto& cycle = AppReach::Cycle(*application);
    auto* sub = qobject_cast<QMdiSubWindow*>(ImageWindowOf(*application)->parentWidget());
    if (sub) sub->showMinimized();
    int32_t first = 0;
    const kernel::ElemRecord probed = ProbeCircle(gauge, -2, first);
    ASSERT_EQ(probed.Type, "CI");
    EXPECT_NEAR(probed.V7, gauge.diameter, 3e-3);

    // The camera over the gauge, the circle command armed again from the
    // menu, one click on the rim for each of its points.
    if (sub) sub->showNormal();
    hand->SetPosition({gauge.cx + 0.3, gauge.cy - 0.2, 30});
    const Vec3 stage = Machine().Position();
    ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
    const int clicks = AppReach::Kernel(*application).MeasuPtCount;
    ASSERT_GE(clicks, 3);
    image::frmIMAGE* w = ImageWindowOf(*application);
    for (int i = 0; i < clicks; ++i) {
        const double a = 2 * 3.14159265358979 * i / clicks;
        const auto px = truth::PixelOf(AppReach::Image(*application).Camera(),
                                       gauge.cx + gauge.diameter / 2 * std::cos(a),
                                       gauge.cy + gauge.diameter / 2 * std::sin(a), stage);
        const QPoint click(static_cast<int>(std::lround(px.u)),
                           static_cast<int>(std::lround(px.v)));
        QTest::mouseClick(w, Qt::LeftButton, {}, click);
    }
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord camera = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(camera.Type, "CI");
    const int32_t second = cycle.Get_MeasuNo() - 1;

    coordsys::TipTable tips(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const coordsys::TipRow tip1 = *tips.Row(1);
    SetImageOrigin(first, second);
    if (HasFatalFailure()) return;

    // Clicks on whole pixels: each up to 0.71 px (0.09 mm) off the rim, the
    // circle's centre as far as their mean; the probe within 3 um.
    const double click = 0.71 / 8, touch = 3e-3;
    EXPECT_NEAR(camera.V1, gauge.cx - zero.x, click);
    EXPECT_NEAR(camera.V2, gauge.cy - zero.y, click);
    coordsys::TipTable after(platform::files::ProgramFolder() / "TIPDATA.db", 2);
    const coordsys::TipRow row30 = *after.Row(30);
    // The row is the camera's circle less the probed one: the true offset
    // (none in the simulator) up to the clicks' rounding.
    EXPECT_NEAR(row30.X, camera.V1 - probed.V1, 1e-5);
    EXPECT_NEAR(row30.Y, camera.V2 - probed.V2, 1e-5);
    EXPECT_NEAR(row30.X, 0, click + touch);
    EXPECT_NEAR(row30.Y, 0, click + touch);
    EXPECT_NEAR(row30.Z, -tip1.Z, 1e-6);
    EXPECT_EQ(row30.D, 0);
    EXPECT_EQ(cycle.State().ProbeDia, 0);
}
