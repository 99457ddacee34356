// A command abandoned while teaching on the motorised stage: the moves
// recorded between its points and the probe-head turn made meanwhile stay in
// the taught program (the stage and the head stand where they were taken),
// and the replay makes them; the command's other held lines go.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "ProbeHeadSimReach.h"
#include "ReplayRun.h"
#include "app/ProbeHeadLink.h"
#include "lights/frmPHD10.h"
#include "platform/simdevices/ProbeHeadSim.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

using platform::sim::Vec3;

struct HeldLinesOnTheStage : MotorisedStageFixture {
    void BeforeStart() override {
        QuickController();
        Set("Probe", "ProbeType", "1");
        Set("SETMEASU", "141", "4");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        application->ShowSimulatorWindow();
        // The joystick timer runs at the controller's set-up; the test fires it.
        MeasuringWindowOf(*application)->findChild<QTimer*>("Timer2")->stop();
    }
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    const std::vector<std::string>& Taught() {
        return AppReach::Program(*application).Program().Lines();
    }
    const std::vector<std::string>& Held() {
        return AppReach::Program(*application).Program().Pending();
    }
    platform::simdevices::ProbeHeadSim& Head() {
        return *AppReach::Sim(AppReach::ProbeHead(*application));
    }
    // The stage driven by hand to `at`, and the joystick's button 4 pressed
    // and let go there: the position is taught as a move.
    void RecordPosition(const Vec3& at) {
        Machine().SetPosition(at);
        AppReach::PollOnce(*application);
        QPushButton* four = SimulatorWindowOf(*application)->findChild<QPushButton*>("JoyButton4");
        ASSERT_NE(four, nullptr);
        QTest::mousePress(four, Qt::LeftButton);
        // The tick waits for the button's release.
        QTimer::singleShot(0, four, [four] { QTest::mouseRelease(four, Qt::LeftButton); });
        AppReach::Motion(*application).Timer2_Timer();
        ASSERT_FALSE(four->isDown());
    }
    // Machine > Probe Head...: the head turned to (a, b) from its lists,
    // then OK.
    void TurnHead(const char* a, const char* b) {
        bool seen = false;
        auto hand = AnswerShown<lights::frmPHD10>([&](lights::frmPHD10& w) {
            if (seen) return;
            seen = true;
            for (auto [list, text] : {std::pair{w.comboSetting[1], b}, {w.comboSetting[0], a}}) {
                const int at = list->findText(text);
                ASSERT_GE(at, 0) << text;
                list->showPopup();
                QAbstractItemView* view = list->view();
                view->scrollTo(view->model()->index(at, 0));
                const QRect r = view->visualRect(view->model()->index(at, 0));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                ASSERT_TRUE(QTest::qWaitFor([&] { return w.mainFrame->isEnabled(); }, 60000));
            }
            QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        });
        ChooseMenuItem(Main(), Main().MenuItem("mnuProbeHead"));
        ASSERT_TRUE(seen);
    }
};

} // namespace

TEST_F(HeldLinesOnTheStage, AnAbandonedCommandKeepsItsMovesAndHeadTurnAndTheReplayMakesThem) {
    ChooseMenuItem(Main(), Main().MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    const size_t before = Taught().size();

    // A circle armed, its first point taken where the stage stands; a move
    // to another place and a head turn wait with the circle's points.
    Main().MenuItem("mPRG141")->trigger();
    const Vec3 start = Machine().Position();
    VemmButton(MeasuringWindowOf(*application), "cmdPointInput")->click();
    const Vec3 moved{start.x + 30, start.y + 20, start.z - 5};
    const double startA = platform::simdevices::ProbeHeadSimReach::A(Head()),
                 startB = platform::simdevices::ProbeHeadSimReach::B(Head());
    RecordPosition(moved);
    TurnHead("15.0", "30.0");
    ASSERT_EQ(platform::simdevices::ProbeHeadSimReach::A(Head()), 15);
    ASSERT_EQ(platform::simdevices::ProbeHeadSimReach::B(Head()), 30);
    ASSERT_EQ(Held().size(), 2u);
    const std::string move = Held()[0], turn = Held()[1];
    EXPECT_EQ(move.rfind("G01 ", 0), 0u) << move;
    EXPECT_EQ(turn.rfind("G10 ", 0), 0u) << turn;

    // The circle abandoned: both held lines go into the program, in order.
    VemmButton(MeasuringWindowOf(*application), "cmdQuit")->click();
    EXPECT_TRUE(Held().empty());
    ASSERT_EQ(Taught().size(), before + 2);
    EXPECT_EQ(Taught()[before], move);
    EXPECT_EQ(Taught()[before + 1], turn);
    std::vector<std::string> program = Taught();
    ui.answers.push_back(platform::vbNo);
    ChooseMenuItem(Main(), Main().MenuItem("learn"));
    ui.shown.clear();
    if (program.empty() || program.back() != "#999") program.push_back("#999");

    // Replayed with the stage and the head elsewhere: the stage goes to the
    // recorded place and the head turns as taught.
    Machine().SetPosition(start);
    TurnHead("0.0", "0.0");
    ASSERT_EQ(platform::simdevices::ProbeHeadSimReach::A(Head()), 0);
    ui.shown.clear();
    OpenSaved(*application, program, "HELD.REP");
    AppReach::SetHandTicks(AppReach::Program(*application));
    // The head's reply comes through its window's timer: the run ticks
    // until it has ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            AppReach::Program(*application).Timer1_Timer();
            return !Replaying(*application);
        },
        60000));
    EXPECT_TRUE(ui.shown.empty()) << TakeBoxes(ui);
    // The move takes the carriage where it stood when the move was taught,
    // the turn then the tip about the head: the tip stands as it did after
    // the turn while teaching.
    const Vec3 at = Machine().Position();
    const Vec3 headAt = Head().TipOffset(startA, startB), after = Head().TipOffset(15, 30);
    EXPECT_NEAR(at.x, moved.x - headAt.x + after.x, 0.0015);
    EXPECT_NEAR(at.y, moved.y - headAt.y + after.y, 0.0015);
    EXPECT_NEAR(at.z, moved.z - headAt.z + after.z, 0.0015);
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::A(Head()), 15);
    EXPECT_EQ(platform::simdevices::ProbeHeadSimReach::B(Head()), 30);
}
