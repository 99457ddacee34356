// The approach point of a probed circle in the running program: the polling
// loop on its own timer, the points and the approach touched through the
// simulator window while the wait window is open, the counters live meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "SimulatorHand.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

// The wait window's prompt.
constexpr int16_t kMsgEnterApproachPoint = 1617;

struct ApproachInProgram : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        // The polling loop runs on its own timer, as in the running program.
        MeasuringWindowOf(*application)->SetPolling(true);
        // Shown as the program's start shows them. The live video's frames
        // cost much in a debug build, so the operator keeps the image window
        // minimised.
        application->MainWindow()->show();
        if (QWidget* image = ImageWindowOf(*application))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget()))
                sub->showMinimized();
        application->ShowSimulatorWindow();
    }
    QWidget* WaitWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmVEDUMMY" && w->isVisible()) return w;
        return nullptr;
    }
    int PointsLeft() {
        return VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text().toInt();
    }
    double ShownZ() { return application->CounterWindow()->DispZ_Axis->text().toDouble(); }
};

} // namespace

TEST_F(ApproachInProgram, CircleWithTheApproachPointTouchedWhileTheWaitWindowIsOpen) {
    struct Case {
        const char* what;
        bool autoDummy;
        Vec3 centre;
        double diameter;
        std::vector<std::pair<Vec3, std::string>> touches;
        // The operator's approach, the wait window open: the touched (or
        // backed-off) position the slot should hold.
        std::function<Vec3(SimulatorHand&)> approach;
        bool liveCounters; // the counters followed a move during the wait
    };
    const Vec3 bore{100, 80, -5};
    const std::vector<Case> cases = {
        {"outside a boss, the approach touched on the plate beside it",
         false,
         {150, 130, 0},
         16,
         {{{167, 130, 5}, "-X"},
          {{150, 147, 5}, "-Y"},
          {{133, 130, 5}, "+X"},
          {{150, 113, 5}, "+Y"}},
         [](SimulatorHand& hand) {
             return hand.TouchFrom({172, 130, 5}, "-Z");
         },
         true},
        {"inside a bore, backed off to its middle (the approach taken by the back-off)",
         true,
         {100, 80, 0},
         20,
         {{bore, "+X"}, {bore, "+Y"}, {bore, "-X"}, {bore, "-Y"}},
         [&](SimulatorHand& hand) {
             hand.SetPosition(bore);
             return bore;
         },
         false},
    };
    counters::frmSimulator* window = SimulatorHand::Find();
    ASSERT_NE(window, nullptr);
    SimulatorHand hand(*window, Machine());
    auto& cycle = AppReach::Cycle(*application);
    cycle.State().ProbeDia = 2; // the simulated tip
    int measureNo = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cycle.State().AutoDummy = c.autoDummy;
        ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mPRG141"));
        ASSERT_EQ(cycle.State().CurMeasuCode, "141");
        const int points = PointsLeft();
        ASSERT_GE(points, 3);
        ASSERT_LE(points, static_cast<int>(c.touches.size()));

        OperatorSteps steps;
        for (int i = 0; i < points; ++i)
            steps.Then(
                "touch " + std::to_string(i + 1), [&, i] { return PointsLeft() == points - i; },
                [&, i] { hand.TouchFrom(c.touches[i].first, c.touches[i].second); });
        double shownAtWait = 0, stageAtWait = 0;
        Vec3 approach{};
        if (c.liveCounters) {
            // The wait's first tick refreshes the counters; under load the
            // window can be up before that tick ran.
            steps.Then(
                "the wait window showing the stage",
                [&] {
                    return WaitWindow() != nullptr &&
                           std::fabs(ShownZ() - (Machine().Position().z - zero.z)) < 2e-3;
                },
                [&] {
                    shownAtWait = ShownZ();
                    stageAtWait = Machine().Position().z;
                    // Straight up, off the part: no touch.
                    const Vec3 p = Machine().Position();
                    hand.SetPosition({p.x, p.y, SimulatorHand::kSafeZ});
                });
            steps.Then(
                "the counters following the stage",
                [&] { return std::fabs(ShownZ() - (SimulatorHand::kSafeZ - zero.z)) < 2e-3; },
                [&] {
                    ASSERT_NE(WaitWindow(), nullptr) << "the wait ended before the approach";
                    approach = c.approach(hand);
                });
        } else {
            steps.Then(
                "the wait window", [&] { return WaitWindow() != nullptr; },
                [&] {
                    // Backing off ends the wait by itself; the window on the
                    // screen is the operator's prompt to do so.
                    const QRect screen = WaitWindow()->screen()->geometry();
                    EXPECT_TRUE(screen.contains(WaitWindow()->frameGeometry()))
                        << "the wait window lies off the screen";
                    // The prompt in the program's language.
                    auto* prompt = WaitWindow()->findChild<QLabel*>("Panel3D1");
                    ASSERT_NE(prompt, nullptr);
                    EXPECT_EQ(prompt->text().toStdString(),
                              shell::GetMsgText(kMsgEnterApproachPoint, &ui));
                    approach = c.approach(hand);
                });
        }
        const auto& stack = AppReach::Kernel(*application).ElemStack;
        // Done once the wait window has closed and the circle was reported.
        ASSERT_TRUE(steps.Run([&] { return !WaitWindow() && cycle.Get_MeasuNo() > measureNo; }))
            << "waiting for " << steps.Waiting();
        if (c.liveCounters) {
            EXPECT_NEAR(shownAtWait, stageAtWait - zero.z, 2e-3);
        }

        // The approach point in the slot after the command's points, on the
        // zeroed scales (the finish projects it with the points onto the
        // work plane, so its height is not kept).
        const auto& slot = AppReach::Kernel(*application).PointBuf[static_cast<size_t>(points + 1)];
        EXPECT_TRUE(AppReach::Counters(*application).State().ApproachPointTaken);
        EXPECT_NEAR(slot.V1, approach.x - zero.x, 2e-3);
        EXPECT_NEAR(slot.V2, approach.y - zero.y, 2e-3);

        // The circle against the part's truth, its probe side judged from the approach.
        ASSERT_EQ(stack[1].Type, "CI");
        EXPECT_NEAR(stack[1].V1, c.centre.x - zero.x, 3e-3);
        EXPECT_NEAR(stack[1].V2, c.centre.y - zero.y, 3e-3);
        EXPECT_NEAR(stack[1].V7, c.diameter, 3e-3);
        const auto& doc = AppReach::Reports(*application).Document();
        const auto& rec =
            doc.ResultRecords[static_cast<size_t>(doc.ResultTextNos[stack[1].RingNo])];
        EXPECT_EQ(rec.Name.rfind("No. " + std::to_string(measureNo), 0), 0u) << rec.Name;
        ++measureNo;
    }
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}
