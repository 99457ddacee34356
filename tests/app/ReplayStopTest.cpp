// The operator stops a running part program while the box of several
// passes collects its edge-point groups, with [SYSTEM] RepeatStopMethod 1:
// from the status bar's run cell or from the taught-steps window's Stop.
// The stop calculates the pending tool once more, and the stop request
// tells that calculation what to leave out: with a group collected the
// groups are fitted and let go without a measured line; with none the
// calculation ends silently instead of saying that nothing was collected.
// Either way no element is added and no box is shown, and the request is
// spent, so the operator's next calculation measures again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "AppReach.h"
#include "ImageProgram.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "ReplayRun.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "app/ProgramLink.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kPx = 0.125;

struct ReplayStop : ImageProgramFixture {
    void SetUp() override {
        StartCalibrated(std::string("[SYSTEM]\nRepeatMode=0\nRepeatStopMethod=1\n") +
                        kQuickToolController + "[IMAGE]\nmin_ave_diffAP=8\n");
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    float edgeX = 0; // the taught line's place
    shell::MDIFormType* Main() { return application->MainWindow(); }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    int16_t Groups() { return AppReach::AutoTools(*application).GroupCount(); }
    int32_t MeasureNo() { return AppReach::Cycle(*application).Get_MeasuNo(); }
    bool LinesLeft() { return Program().RepeatLineNo() < Program().Program().Count(); }
    // The plate's left edge (x = 50) by the box of several passes: a pass
    // at y = 100 and one at y = 115, then the calculation; then bore 1 by
    // the circle tool, so that lines follow the passes' calculation.
    std::vector<std::string> TeachPassesAndBore() {
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
        QuickClick(21);
        DragOnImage({280, 100}, {360, 200});
        for (double y : {100.0, 115.0}) {
            Machine().SetPosition({50.2, y, 30});
            QuickClick(36);
        }
        EXPECT_EQ(Groups(), 2);
        QuickClick(37);
        EXPECT_EQ(Newest().Type, "LI");
        edgeX = Newest().V1;
        Machine().SetPosition({100.3, 79.8, 30});
        QuickClick(22);
        DragOnImage({220, 240}, {420, 240});
        QuickClick(37);
        EXPECT_EQ(Newest().Type, "CI");
        ui.answers.push_back(platform::vbNo); // not saved: the program stays in the list
        ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
        EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
        TakeBoxes(ui);
        return Program().Program().Lines();
    }
    // Replay ticks until `at` holds while lines are left; false when the
    // run ends first.
    template <typename At> bool TickUntil(At at) {
        for (int i = 0; i < 200 && Replaying(*application); ++i) {
            if (at() && LinesLeft()) return true;
            Program().Timer1_Timer();
        }
        return false;
    }
    void ClickRunCell() {
        auto* cell = Main()->findChild<QLabel*>("RUN");
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton);
    }
    // The taught-steps window from the measuring window's steps panel, and
    // its Stop.
    void ClickStepsStop() {
        QTest::mouseClick(VemmPanel(MeasuringWindowOf(*application), "Panel3D18"), Qt::LeftButton);
        QWidget* steps = Main()->findChild<QWidget*>("frmVELNDATA");
        ASSERT_TRUE(steps && steps->isVisibleTo(Main())) << "the steps panel shows no taught steps";
        auto* stop = steps->findChild<QPushButton*>("Command3D5");
        ASSERT_NE(stop, nullptr);
        Click(stop);
    }
};

// The same program taught on the hand-moved stage with its tools re-centred
// (RepeatMode 1): on replay each pass of the box waits, placed about its
// reference, until the operator runs it with the run key the run offers.
struct ReplayStopOnHandStage : ReplayStop {
    void SetUp() override {
        StartCalibrated("[SYSTEM]\nRepeatMode=1\nRepeatStopMethod=1\n[IMAGE]\nmin_ave_diffAP=8\n");
        AppReach::SetHandTicks(AppReach::Program(*application));
    }
    bool Enabled(int key) {
        auto* b = Main()->findChild<QPushButton*>(QStringLiteral("cmdRepeat_%1").arg(key));
        return b && b->isEnabled();
    }
    // Polling and replay ticks until `at` holds; false when the run ends
    // first.
    template <typename At> bool HandTicksUntil(At at) {
        for (int i = 0; i < 50 && Replaying(*application); ++i) {
            if (at()) return true;
            AppReach::PollOnce(*application);
            Program().Timer1_Timer();
        }
        return false;
    }
    // Ticks until the run holds on a box record with its run key offered:
    // the tool placed, then seen again with the stage at rest.
    bool TickToOfferedPass() {
        int held = 0;
        return HandTicksUntil([&] {
            if (Program().Program().Line(Program().RepeatLineNo()).rfind("[BX", 0) != 0) {
                held = 0;
                return false;
            }
            return held++ >= 2 && Enabled(36);
        });
    }
    // A pass of the box with the stage at (50.2, y): the run key offered
    // once the stage rests there, then pressed.
    void RunPassAt(double y) {
        Machine().SetPosition({50.2, y, 30});
        const int16_t groups = Groups();
        ASSERT_TRUE(TickToOfferedPass()) << "no run key at y " << y;
        QuickClick(36);
        ASSERT_EQ(Groups(), groups + 1) << "the pass at y " << y << " collected nothing";
    }
};

} // namespace

TEST_F(ReplayStop, StopWhilePassesAreCollectedMeasuresNothingAndSaysNothing) {
    const std::vector<std::string> lines = TeachPassesAndBore();
    struct Case {
        const char* way;
        bool runCell;  // else the steps window's Stop
        bool oneGroup; // else after the passes' calculation, none collected
    } cases[] = {
        {"run cell, a group", true, true},
        {"run cell, no group", true, false},
        {"steps window's Stop, a group", false, true},
        {"steps window's Stop, no group", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Machine().SetPosition({20, 20, 30});
        OpenSaved(*application, lines, "STOP.REP");
        if (HasFatalFailure()) return;
        const int32_t started = MeasureNo();
        if (c.oneGroup)
            ASSERT_TRUE(TickUntil([&] { return Groups() == 1; })) << "the first pass never ran";
        else
            ASSERT_TRUE(TickUntil([&] { return MeasureNo() == started + 1 && Groups() == 0; }))
                << "the passes were never calculated";
        if (!c.oneGroup) {
            ASSERT_EQ(Newest().Type, "LI");
        }
        const int32_t before = MeasureNo();
        if (c.runCell)
            ClickRunCell();
        else
            ClickStepsStop();
        EXPECT_FALSE(Replaying(*application));
        EXPECT_FALSE(LinesLeft());
        EXPECT_EQ(TakeBoxes(ui), "");
        EXPECT_EQ(MeasureNo(), before); // no line from the collected pass
        EXPECT_EQ(Groups(), 0);
        EXPECT_EQ(AppReach::AutoTools(*application).RepeatStopFlag(), 0)
            << "the request outlived the stop";

        // The operator's next calculation measures: the box tool on the
        // edge, whose fit reads the request too.
        Machine().SetPosition({50.2, 100, 30});
        QuickClick(20);
        DragOnImage({280, 160}, {360, 320});
        QuickClick(37);
        EXPECT_EQ(TakeBoxes(ui), "");
        ASSERT_EQ(MeasureNo(), before + 1);
        ASSERT_EQ(Newest().Type, "LI");
        EXPECT_NEAR(Newest().V1, edgeX, 0.2 * kPx);
    }
}

// A stop while a pass of the box waits for its run key, with no group
// collected yet or with the first one, from the run cell or from the steps
// window: the operator can start again both ways. The program run again
// offers the run key at each pass and measures the edge; the operator's own
// box of several passes, armed from its tool key, offers its run key and
// measures the edge too.
TEST_F(ReplayStopOnHandStage, AfterAStopThePassesRunAgain) {
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    QuickClick(21);
    DragOnImage({280, 100}, {360, 200});
    for (double y : {100.0, 115.0}) {
        Machine().SetPosition({50.2, y, 30});
        AppReach::PollOnce(*application);
        QuickClick(36);
    }
    QuickClick(37);
    ASSERT_EQ(Newest().Type, "LI");
    edgeX = Newest().V1;
    ui.answers.push_back(platform::vbNo); // not saved: the program stays in the list
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    TakeBoxes(ui);
    const std::vector<std::string> lines = Program().Program().Lines();

    struct Case {
        const char* way;
        bool runCell;  // else the steps window's Stop
        bool oneGroup; // else before the first pass
    } cases[] = {
        {"run cell, a group", true, true},
        {"run cell, no group", true, false},
        {"steps window's Stop, a group", false, true},
        {"steps window's Stop, no group", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Machine().SetPosition({50.2, 100, 30});
        OpenSaved(*application, lines, "HAND.REP");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TickToOfferedPass()) << "the first pass is not offered";
        if (c.oneGroup) {
            QuickClick(36);
            ASSERT_EQ(Groups(), 1);
        }
        if (c.runCell)
            ClickRunCell();
        else
            ClickStepsStop();
        ASSERT_FALSE(Replaying(*application));
        EXPECT_EQ(TakeBoxes(ui), "");
        EXPECT_EQ(Groups(), 0);
        EXPECT_EQ(AppReach::AutoTools(*application).RepeatStopFlag(), 0)
            << "the request outlived the stop";

        // The program again: each pass offered and taken, the edge measured.
        const int32_t before = MeasureNo();
        OpenSaved(*application, lines, "HAND.REP");
        if (HasFatalFailure()) return;
        RunPassAt(100);
        RunPassAt(115);
        if (HasFatalFailure()) return;
        HandTicksUntil([] { return false; });
        EXPECT_FALSE(Replaying(*application));
        EXPECT_EQ(TakeBoxes(ui), "");
        ASSERT_EQ(MeasureNo(), before + 1);
        ASSERT_EQ(Newest().Type, "LI");
        EXPECT_NEAR(Newest().V1, edgeX, 0.2 * kPx);

        // The operator's own box of several passes: its tool key offers the
        // run key of its page.
        Machine().SetPosition({50.2, 100, 30});
        AppReach::PollOnce(*application);
        QuickClick(21);
        DragOnImage({280, 100}, {360, 200});
        for (double y : {100.0, 115.0}) {
            Machine().SetPosition({50.2, y, 30});
            AppReach::PollOnce(*application);
            QuickClick(28);
        }
        ASSERT_EQ(Groups(), 2);
        QuickClick(37);
        EXPECT_EQ(TakeBoxes(ui), "");
        ASSERT_EQ(MeasureNo(), before + 2);
        ASSERT_EQ(Newest().Type, "LI");
        EXPECT_NEAR(Newest().V1, edgeX, 0.2 * kPx);
    }
}
