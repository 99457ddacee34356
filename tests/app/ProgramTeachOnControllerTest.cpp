// A part program taught and replayed on the motorised stage with the motion
// controller, driven as an operator drives it: the motion dialog's move, two
// bores probed through the simulator window, their midpoint from the
// construction menu with the elements recalled by number, the work origin
// set on the midpoint through the origin window, teaching ended with the
// save window; then the program replayed from the run button, the move made
// by the controller, the bores probed again and the rest unasked; results
// against the simulated part's true geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "OperatorSteps.h"
#include "ProbedBore.h"
#include "RunButtonFile.h"
#include "SavedProgram.h"
#include "SimulatorHand.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "coordsys/Alignment.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "measuring/frmVEMM.h"
#include "motion/serialbox/frmOcardSet.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

namespace {

using platform::sim::Vec3;
// The two centres put the midpoint at ((100 + 180) / 2, (80 + 70) / 2) = (140, 75), the figure
// that the midpoint and both origin checks are held to.
const Vec3 kBore1{100, 80, -5};
const Vec3 kBore2{180, 70, -5};

// Drives the real windows while the simulated stage answers. The order in SetUp matters: the
// simulator window must be shown before it can be found, and the hand is built on that window. A
// failed ASSERT in SetUp keeps the test body from running, so the body uses the hand without
// checking it.
struct TeachOnController : MotorisedStageFixture {
    std::unique_ptr<SimulatorHand> hand;

    void BeforeStart() override {
        CopyShippedSettings();
        QuickController();
        Set("CNC", "MeasureSP", "100000");
        Set("CNC", "ReturnSP", "200000");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
        MeasuringWindowOf(*application)->SetPolling(true);
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
        AppReach::Cycle(*application).State().ProbeDia = 2; // the simulated tip
        // From here the test moves the program on by calling Timer1_Timer itself, so each check in
        // the replay knows how many ticks came before it.
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    // Read from the panel's text, as the operator sees it; text that is not a number gives 0.
    int PointsLeft() { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); }
    // Only adds steps; nothing is probed until Run. The count is shared because in the replay it
    // is filled in by an earlier step, long after this call returned. The leading :: is needed
    // since this method hides the free function of the same name.
    void ProbeBore(OperatorSteps& steps, const Vec3& bore, std::shared_ptr<int> points) {
        ::ProbeBore(
            steps, *hand, [this] { return PointsLeft(); }, bore, std::move(points));
    }
    // Both bores' true centres as the stage reads them.
    Vec3 Mid() const { return {(kBore1.x + kBore2.x) / 2, (kBore1.y + kBore2.y) / 2, 0}; }
    // Hidden dialogs are passed over, so null means "not on screen"; the move's steps use that
    // both to wait for the dialog and to see it closed.
    motion::frmOcardSet* MoveDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<motion::frmOcardSet*>(w))
                if (d->isVisible()) return d;
        return nullptr;
    }
};

} // namespace

TEST_F(TeachOnController, TwoBoresMidpointAndOriginTaughtSavedAndReplayedUnasked) {
    auto& cycle = AppReach::Cycle(*application);
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);

    // The motion dialog takes the stage over bore 1.
    OperatorSteps move;
    // Each step has a name, a condition to wait for and an action. The last one waits for the
    // stage to stop and for the dialog to be there, since its action uses the pointer unchecked.
    move.Then(
            "the menu", [] { return true; },
            [&] { ChooseMenuItem(*Main(), Main()->MenuItem("mnuOcardMove2")); })
        .Then(
            "the dialog", [&] { return MoveDialog() != nullptr; },
            [&] {
                motion::frmOcardSet* d = MoveDialog();
                Type(d->txtMoveX, "100");
                Type(d->txtMoveY, "80");
                QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            })
        .Then(
            "arrived", [&] { return MoveDialog() && !Machine().Moving(); },
            [&] { QTest::mouseClick(MoveDialog()->cmdCancel, Qt::LeftButton); });
    ASSERT_TRUE(move.Run([&] { return MoveDialog() == nullptr; })) << move.Waiting();
    EXPECT_NEAR(Machine().Position().x, 100, 0.0015);
    // No Z was typed in the dialog, so the height is noted here, before probing, to compare with
    // where the replayed move ends.
    const double taughtZ = Machine().Position().z;

    // Two circles probed from the element menu.
    for (const Vec3& bore : {kBore1, kBore2}) {
        ChooseMenuItem(*Main(), Main()->MenuItem("mPRG141"));
        ASSERT_EQ(cycle.State().CurMeasuCode, "141");
        auto points = std::make_shared<int>(PointsLeft());
        // Baseline for the wait below: the circle is finished only when the measurement number has
        // risen and the dummy window is gone.
        const int32_t before = cycle.Get_MeasuNo();
        OperatorSteps steps;
        ProbeBore(steps, bore, points);
        ASSERT_TRUE(steps.Run([&] { return !Shown("frmVEDUMMY") && cycle.Get_MeasuNo() > before; }))
            << "waiting for " << steps.Waiting();
    }
    // Their midpoint, elements 1 and 2 recalled by number.
    ChooseMenuItem(*Main(), Main()->MenuItem("BISECTION"));
    ASSERT_EQ(cycle.State().CurMeasuCode, "221");
    for (const char* box : {"Check3D1", "Check3D4", "Check3D5"}) {
        auto* check = MeasuPanelOf(*application)->findChild<QCheckBox*>(box);
        ASSERT_NE(check, nullptr);
        // A click toggles the box, so one that is already checked is left alone.
        if (!check->isChecked()) Click(check);
    }
    Click(VemmButton(Vemm(), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    for (const char* number : {"1", "2"}) {
        Type(recall->Text1, number);
        // The type shown for the typed number must be a circle before the recall is confirmed; the
        // second confirmation completes the midpoint.
        ASSERT_EQ(recall->Text3->text().toStdString(), "CI") << "element " << number;
        Click(recall->Command1);
    }
    // The newest element sits at index 1, so the point has pushed the circles further down.
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");

    // The work origin on the midpoint (element 3), axes 1 and 2.
    OperatorSteps origin;
    origin.Then(
        "the origin window", [] { return Shown("Form7") != nullptr; },
        [&] {
            QWidget* w = Shown("Form7");
            auto* option = w->findChild<QRadioButton*>("Option15");
            ASSERT_NE(option, nullptr);
            // Clicked near the left edge, on the round mark: a click in the middle of a wide radio
            // button can miss both mark and label and do nothing.
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
            Click(w->findChild<QAbstractButton*>("Command28"));
        });
    // Posted rather than called, so that Run is already waiting when the window opens; a window
    // that blocks its caller would otherwise never get its buttons pressed.
    QTimer::singleShot(0, [&] { Main()->MenuItem("mnuSTORG")->trigger(); });
    ASSERT_TRUE(origin.Run([] { return !Shown("Form7"); })) << origin.Waiting();
    ASSERT_EQ(cycle.State().CurMeasuCode, "532");
    Click(VemmButton(Vemm(), "cmdRecall"));
    // Looked up afresh, as the pointer from the midpoint's recall may no longer be valid.
    recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    Type(recall->Text1, "3");
    Click(recall->Command1);
    coordsys::Frame f = coordsys::WorkFrame(AppReach::Kernel(*application));
    EXPECT_NEAR(f.OrgX, Mid().x, 3e-3);
    EXPECT_NEAR(f.OrgY, Mid().y, 3e-3);

    // Teaching ends from the teach panel: the save window, its Save button.
    OperatorSteps save;
    save.Then(
        "the save window", [] { return Shown("frmVEREPSV") != nullptr; },
        [&] {
            QWidget* w = Shown("frmVEREPSV");
            auto* saveButton = w->findChild<QPushButton*>("Command1");
            EXPECT_EQ(saveButton->text().toStdString(), "Save");
            Type(w->findChild<QLineEdit*>("Text1"), "ONSTAGE.REP");
            Click(saveButton);
        });
    QTimer::singleShot(
        0, [&] { QTest::mousePress(Vemm()->findChild<QWidget*>("Panel3D2"), Qt::LeftButton); });
    ASSERT_TRUE(save.Run([] { return !Shown("frmVEREPSV"); })) << save.Waiting();
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    const auto saved = SavedProgramLines(platform::files::ProgramFolder() / "ONSTAGE.REP");
    ASSERT_TRUE(saved);
    std::string all;
    for (const std::string& l : *saved)
        all += l + "\n";
    // The count is asserted first because the checks below index all eight lines. Prefix checks
    // are used where the rest of a line is not fixed here, such as the Z of the move.
    ASSERT_EQ(saved->size(), 8u) << all;
    EXPECT_EQ((*saved)[0].rfind("G01 X0100.000 Y0080.000 Z", 0), 0u) << all;
    EXPECT_EQ((*saved)[1].rfind("#141", 0), 0u) << all;
    EXPECT_EQ((*saved)[2].rfind("#141", 0), 0u) << all;
    // The recalled numbers are kept in the line: 1 and 2 for the midpoint, and 3 in the origin's
    // line below.
    EXPECT_EQ((*saved)[3], "#221R1- 2/XYZ") << all;
    EXPECT_EQ((*saved)[4].rfind("#532R3", 0), 0u) << all;
    EXPECT_EQ((*saved)[5], "1") << all;
    EXPECT_EQ((*saved)[6], "#517") << all; // the display went over to the work system
    EXPECT_EQ((*saved)[7], "#999") << all;

    // Back to the machine's axes, the stage elsewhere: the replay.
    AppReach::Kernel(*application).WcsOrgX = AppReach::Kernel(*application).WcsOrgY = 0;
    // 60 mm and 50 mm from bore 1 in X and Y, so only the replayed move can bring the stage back.
    hand->MoveOver({40, 30, 20});
    OpenFromRunButton(Vemm(), "onstage.rep");
    // A fatal failure inside a helper leaves only the helper, so the test has to stop itself.
    if (HasFatalFailure()) return;
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);

    // The move, by the controller.
    Program().Timer1_Timer();
    EXPECT_NEAR(Machine().Position().x, 100, 0.0015);
    EXPECT_NEAR(Machine().Position().y, 80, 0.0015);
    EXPECT_NEAR(Machine().Position().z, taughtZ, 0.0015);
    // Either flag at -1 lets the next step tick the program.
    auto ready = [&] {
        return cycle.State().StepReady == -1 || Program().Run().RepeatAutoStep == -1;
    };
    OperatorSteps run;
    for (const Vec3& bore : {kBore1, kBore2}) {
        // Starts at 0 and is filled by the header step once the circle has begun. The lambda
        // copies the pointer, since the step runs after this loop turn has ended.
        auto points = std::make_shared<int>(0);
        run.Then("the circle's header", ready, [&, points] {
            Program().Timer1_Timer();
            EXPECT_EQ(cycle.State().CurMeasuCode, "141");
            *points = PointsLeft();
        });
        ProbeBore(run, bore, points);
    }
    run.Then("the midpoint and the origin, unasked", ready, [&] {
        const int32_t before = cycle.Get_MeasuNo();
        Program().Timer1_Timer();
        // Exactly one more measurement from one tick, with no recall window driven: the element
        // numbers come from the program.
        EXPECT_EQ(cycle.Get_MeasuNo(), before + 1);
        const kernel::ElemRecord& m = AppReach::Kernel(*application).ElemStack[1];
        EXPECT_EQ(m.Type, "PT");
        EXPECT_NEAR(m.V1, Mid().x, 3e-3);
        EXPECT_NEAR(m.V2, Mid().y, 3e-3);
        // The remaining lines get at most five ticks, so a stuck program fails the test instead of
        // looping forever.
        for (int i = 0;
             i < 5 && AppReach::StatusBar(*application).GetRunMode() == shell::RunMode::Replaying;
             ++i)
            Program().Timer1_Timer();
    });
    ASSERT_TRUE(run.Run([&] {
        return AppReach::StatusBar(*application).GetRunMode() == shell::RunMode::Ended;
    })) << "waiting for "
        << run.Waiting();
    f = coordsys::WorkFrame(AppReach::Kernel(*application));
    EXPECT_NEAR(f.OrgX, Mid().x, 3e-3);
    EXPECT_NEAR(f.OrgY, Mid().y, 3e-3);
    // A message box during teaching or replay is a failure, reported with its text.
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}
