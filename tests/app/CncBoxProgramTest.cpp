// The measuring machine on the serial CNC box ("W") as an operator uses it:
// the counters follow the box, the box's keypad (on the simulator window)
// arms a circle, and an alarm of the box ends a part-program run.
#include <gtest/gtest.h>

#include <tuple>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppReach.h"
#include "CncBoxSimReach.h"
#include "CncStatLine.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "ProgramFixture.h"
#include "PtyReads.h"
#include "ReplayRun.h"
#include "RunButtonFile.h"
#include "SimulatorHand.h"
#include "WindowHand.h"
#include "app/CncLink.h"
#include "app/ProgramLink.h"
#include "counters/PositionReader.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "motion/cncbox/CncFrames.h"
#include "motion/cncbox/frmCNCWindow.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/serial/Pty.h"
#include "platform/serial/SerialPort.h"
#include "platform/simdevices/CncBoxSim.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"

using platform::simdevices::CncBoxSimReach;

namespace {

using platform::sim::Vec3;
struct CncBoxProgram : ProgramFixture {
    std::unique_ptr<SimulatorHand> hand;

    // Replay ticks while the box moves in real time, until the run ends.
    void WaitForRunEnd() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                AppReach::Program(*application).Timer1_Timer();
                return !Replaying(*application);
            },
            60000))
            << "the run did not end; line " << AppReach::Program(*application).RepeatLineNo();
    }

    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "LinearCard", "W", "Tav25D.INI");
    }
    void SetUp() override {
        ProgramFixture::SetUp();
        ShowFrame();
        MeasuringWindowOf(*application)->SetPolling(true);
        application->ShowSimulatorWindow();
        counters::frmSimulator* window = SimulatorHand::Find();
        ASSERT_NE(window, nullptr);
        hand = std::make_unique<SimulatorHand>(*window, Machine());
        AppReach::Cycle(*application).State().ProbeDia = 2; // the simulated tip
        // Backing off from the last touch gives the approach point.
        AppReach::Cycle(*application).State().AutoDummy = true;
        AppReach::SetHandTicks(AppReach::Program(*application));
        ASSERT_NE(AppReach::Counters(*application).CncBox(), nullptr);
        ASSERT_TRUE(AppReach::Cnc(*application).Active());
    }
    platform::simdevices::CncBoxSim& Box() { return *AppReach::Counters(*application).CncBox(); }
    shell::MDIFormType* Main() { return application->MainWindow(); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    int PointsLeft() { return VemmPanel(Vemm(), "pnlPointCount")->text().toInt(); }
    // A key of the box's keypad, pressed on the simulator window.
    void Key(const char* code) {
        auto* key = SimulatorHand::Find()->findChild<QPushButton*>(QString("CncKey") + code);
        ASSERT_NE(key, nullptr) << code;
        ASSERT_TRUE(key->isVisible()) << "the keypad shows with the CNC box";
        Click(key);
    }
    // Over the bore, the circle key, then three touches on its wall; the box
    // backs off by its return distance after each touch, which is the
    // approach point, so the wait for it ends by itself.
    void ProbeBoreByKeys(const Vec3& bore) {
        hand->MoveOver(bore);
        CircleKeyAndThreeTouches([&](const char* toward) { hand->TouchFrom(bore, toward); });
    }
    // The circle key, then three touches toward +X, +Y and -X by `touch`,
    // each once the program has taken the one before.
    void CircleKeyAndThreeTouches(const std::function<void(const char*)>& touch) {
        Key("0304");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return AppReach::Cycle(*application).State().CurMeasuCode == "141"; }, 60000));
        ASSERT_EQ(PointsLeft(), 3);
        const int measureNo = AppReach::Cycle(*application).Get_MeasuNo();
        OperatorSteps steps;
        static const char* towards[] = {"+X", "+Y", "-X"};
        for (int i = 0; i < 3; ++i)
            steps.Then(
                std::string("touch toward ") + towards[i], [&, i] { return PointsLeft() == 3 - i; },
                [&, i] { touch(towards[i]); });
        ASSERT_TRUE(steps.Run(
            [&] {
                return !Shown("frmVEDUMMY") &&
                       AppReach::Cycle(*application).Get_MeasuNo() > measureNo;
            },
            20000))
            << "waiting for " << steps.Waiting();
    }
    // The newest element is bore 1 as the part has it (20 mm across), and
    // no box was shown. The box reports whole micrometres, so each touch is
    // off by at most half a count per axis; three such points put the
    // circle within a few micrometres of the part.
    void ExpectBore1(const Vec3& bore) {
        const auto& stack = AppReach::Kernel(*application).ElemStack;
        ASSERT_EQ(stack[1].Type, "CI");
        EXPECT_NEAR(stack[1].V1, bore.x, 2e-3);
        EXPECT_NEAR(stack[1].V2, bore.y, 2e-3);
        EXPECT_NEAR(stack[1].V7, 20, 2e-3);
        for (const auto& s : ui.shown)
            ADD_FAILURE() << "box: " << s.text;
    }
    // The counters read `at` within the box's resolution.
    bool CountersAt(const Vec3& at) {
        auto* counter = application->CounterWindow();
        return QTest::qWaitFor(
            [&] {
                return std::fabs(counter->DispX_Axis->text().toDouble() - at.x) < 1e-3 &&
                       std::fabs(counter->DispY_Axis->text().toDouble() - at.y) < 1e-3 &&
                       std::fabs(counter->DispZ_Axis->text().toDouble() - at.z) < 1e-3;
            },
            60000);
    }
    std::string Msg(int16_t n) { return application->Parts().msg(n); }
    // Boxes showing message `n` (a message that names what it is about
    // after its text counts too).
    int ShownCount(int16_t n) {
        int count = 0;
        for (const auto& s : ui.shown)
            count += s.text.rfind(Msg(n), 0) == 0;
        return count;
    }
};

} // namespace

TEST_F(CncBoxProgram, CountersFollowTheBoxAndItsStartUpCommandsWentOnce) {
    // The box's start-up commands, one each.
    for (const char* code : {"VCMD", "REVD", "SFLS", "VACC", "HSFT"})
        EXPECT_EQ(CncBoxSimReach::Count(Box(), code), 1) << code;
    EXPECT_EQ(CncBoxSimReach::Count(Box(), "SPDP"), 3);

    // The counters show the stage as the box reports it.
    hand->SetPosition({120.5, 90.25, 20});
    auto* counter = application->CounterWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::fabs(counter->DispX_Axis->text().toDouble() - 120.5) < 1e-3; }, 60000))
        << counter->DispX_Axis->text().toStdString();
    EXPECT_NEAR(counter->DispY_Axis->text().toDouble(), 90.25, 1e-3);
    EXPECT_NEAR(counter->DispZ_Axis->text().toDouble(), 20, 1e-3);

    // The keypad's circle key arms a circle with its default three points.
    Key("0304");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppReach::Cycle(*application).State().CurMeasuCode == "141"; }, 60000));
    EXPECT_EQ(PointsLeft(), 3);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

TEST_F(CncBoxProgram, TheKeypadShowsOnTheStripWithoutScrolling) {
    auto* scroll = Main()->findChild<QScrollArea*>("SimulatorScroll");
    ASSERT_NE(scroll, nullptr);
    counters::frmSimulator* strip = SimulatorHand::Find();
    auto* keypad = strip->findChild<QGroupBox*>("CncKeypad");
    ASSERT_NE(keypad, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keypad->isVisible(); }, 60000));
    QTest::qWait(50); // the frame's layout settles
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
    // Every key whole in the strip's visible part, as the frame opens; the
    // joystick, which the box has none of, makes room for it.
    for (QPushButton* key : keypad->findChildren<QPushButton*>()) {
        const QRect shown(key->mapTo(scroll->viewport(), QPoint(0, 0)), key->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << key->objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " in "
            << scroll->viewport()->width() << "x" << scroll->viewport()->height();
    }
    EXPECT_FALSE(strip->findChild<QGroupBox*>("JoystickGroup")->isVisible());
    // The position boxes and their buttons still stand side by side.
    auto* moveTo = strip->findChild<QPushButton*>("MoveTo");
    for (const char* name : {"TargetX", "TargetY", "TargetZ"}) {
        auto* box = strip->findChild<QDoubleSpinBox*>(name);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_GE(box->width(), box->minimumSizeHint().width()) << name;
        EXPECT_LT(box->geometry().right(), moveTo->geometry().left()) << name;
    }
    // The stage's position reads on the strip as the keypad moves it.
    hand->SetPosition({120, 90, 20});
    strip->Refresh();
    const QString text = strip->findChildren<QLabel*>().front()->text();
    EXPECT_TRUE(text.contains("120.0000") && text.contains("90.0000") && text.contains("20.0000"))
        << text.toStdString();
}

TEST_F(CncBoxProgram, AnAlarmOfTheBoxEndsTheRun) {
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CNCHOME.REP",
                                         {"G09", "G09", "#999"}));
    OpenFromRunButton(Vemm(), "cnchome.rep");
    if (HasFatalFailure()) return;
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    // The home search under way, the box raises its alarm.
    for (int i = 0; i < 200 && CncBoxSimReach::Count(Box(), "HOME") == 0; ++i) {
        AppReach::Program(*application).Timer1_Timer();
        QTest::qWait(5);
    }
    ASSERT_EQ(CncBoxSimReach::Count(Box(), "HOME"), 1);
    Box().alarmBits = 0x40;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCount(757) > 0; }, 60000));
    Box().alarmBits = 0;
    AppReach::Program(*application).Timer1_Timer();
    EXPECT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"), Msg(396));
    EXPECT_FALSE(AppReach::Cnc(*application).Driver().RepCMDNow);
    // The second home line never ran.
    EXPECT_EQ(CncBoxSimReach::Count(Box(), "HOME"), 1);
    EXPECT_EQ(ui.shown.front().title, "STAT MESSAGE");
}

TEST_F(CncBoxProgram, BoreByTheCircleKeyAndThreeTouchesMatchesThePart) {
    // Bore 1 of the simulated part: centre (100, 80), 20 mm across. The box
    // reports whole micrometres, so each touch is off by at most half a
    // count per axis; three such points put the circle's centre and
    // diameter within a few micrometres of the part.
    const Vec3 bore{100, 80, -5};
    ProbeBoreByKeys(bore);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(AppReach::Counters(*application).State().ApproachPointTaken);

    ExpectBore1(bore);
}

TEST_F(CncBoxProgram, BoreTouchedWhileAKeypadJogRunsMatchesThePart) {
    // The operator brings the probe into the bore with the box's own jog
    // keys and, while the last jog still runs down, arms the circle and
    // touches the wall three times from wherever the box backed off to.
    const Vec3 bore{100, 80, -9};
    hand->MoveOver({80, 80, 11});
    ASSERT_TRUE(CountersAt({80, 80, 11}));
    auto* step = SimulatorHand::Find()->findChild<QComboBox*>("Step");
    ASSERT_NE(step, nullptr);
    step->setCurrentText("10");
    auto jog = [&](const char* direction) {
        auto* key = SimulatorHand::Find()->findChild<QPushButton*>(QString("CncJog") + direction);
        ASSERT_NE(key, nullptr) << direction;
        ASSERT_TRUE(key->isVisible()) << direction;
        Click(key);
    };
    for (const char* direction : {"+X", "+X", "-Z", "-Z"}) {
        jog(direction);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Machine().Moving(); }, 60000)) << direction;
    }
    ASSERT_TRUE(CountersAt(bore));
    jog("-Z"); // 10 mm more, at 12 mm/s
    ASSERT_TRUE(Machine().Moving());
    const uint32_t touchesBefore = Machine().TouchCount();

    CircleKeyAndThreeTouches(
        [&](const char* toward) { EXPECT_TRUE(hand->Touch(toward)) << toward; });
    if (HasFatalFailure()) return;
    EXPECT_EQ(Machine().TouchCount() - touchesBefore, 3u);
    // The last back-off ran level, into the bore.
    const Vec3 at = Machine().Position();
    EXPECT_NEAR(at.z, Machine().LatchedPosition().z, 2e-3);
    EXPECT_LT(std::hypot(at.x - bore.x, at.y - bore.y), 10 - 1);
    ExpectBore1(bore);
}

TEST_F(CncBoxProgram, TaughtProbingStepsReplayToTheirOverTravelPointsAndTheirTouchesMakeTheCircle) {
    const Vec3 bore{100, 80, -5};
    Main()->show();
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    ProbeBoreByKeys(bore);
    if (HasFatalFailure()) return;
    ui.answers.push_back(platform::vbNo); // teaching ends unsaved
    ChooseMenuItem(*Main(), Main()->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Ended);
    std::vector<std::string> lines = AppReach::Program(*application).Program().Lines();
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    // Each touch taught as a probing line: the approach where the box
    // backed off to, then the touch.
    std::vector<std::string> probing;
    for (const std::string& l : lines)
        if (l.rfind("G03 ", 0) == 0) probing.push_back(l);
    ASSERT_EQ(probing.size(), 3u) << all;
    for (const std::string& l : probing)
        EXPECT_EQ(l.size(), 73u) << l;
    lines.push_back("#999");
    ui.shown.clear();

    // Replayed from the bore's middle, the box drives each probing step.
    hand->MoveOver(bore);
    const int measureNo = AppReach::Cycle(*application).Get_MeasuNo();
    const int sentBefore = CncBoxSimReach::Count(Box(), "ABSS");
    OpenSaved(*application, lines, "CNCBORE.REP");
    if (HasFatalFailure()) return;
    WaitForRunEnd();
    if (HasFatalFailure()) return;
    // Approach and over-travel point of each step.
    EXPECT_EQ(CncBoxSimReach::Count(Box(), "ABSS") - sentBefore, 6);
    EXPECT_EQ(AppReach::Cnc(*application).Driver().TouchPts, 0);
    std::string sent;
    for (const auto& l : CncBoxSimReach::Lines(Box()))
        if (l.compare(1, 4, "STAT") != 0) sent += l + "\n";
    ASSERT_GT(AppReach::Cycle(*application).Get_MeasuNo(), measureNo) << all << sent;
    ExpectBore1(bore);
}

TEST_F(CncBoxProgram, AProbingLineWithoutADirectionIsSaidAndTheRunGoesOn) {
    // Approach and touch in one point: no line to probe along. The line is
    // named and left out, and the home search after it still runs.
    std::string probe = "G03 ";
    counters::FormatPosText(probe, "0000.000", 100, 80, -5);
    probe += " ";
    counters::FormatPosText(probe, "0000.000", 100, 80, -5);
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CNCNODIR.REP",
                                         {probe, "G09", "#999"}));
    const int homes = CncBoxSimReach::Count(Box(), "HOME");
    const int moves = CncBoxSimReach::Count(Box(), "ABSS");
    OpenFromRunButton(Vemm(), "cncnodir.rep");
    if (HasFatalFailure()) return;
    WaitForRunEnd();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown.front().text, Msg(1833) + "\r\n\"" + probe + "\"");
    EXPECT_EQ(CncBoxSimReach::Count(Box(), "ABSS"), moves);
    EXPECT_EQ(CncBoxSimReach::Count(Box(), "HOME"), homes + 1);
    EXPECT_EQ(AppReach::Cnc(*application).Driver().TouchPts, 0);
}

TEST_F(CncBoxProgram, ConsoleFromTheMachineMenuDrivesTheBox) {
    QAction* item = Main()->MenuItem("mnuCNCConsole");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    ChooseMenuItem(*Main(), item);
    auto* console = qobject_cast<motion::cncbox::frmCNCWindow*>(Shown("frmCNC"));
    ASSERT_NE(console, nullptr) << "the console did not open";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(console));

    // An absolute move typed in the box's own millimetres: its scales
    // count the other way from the stage's axes (the program's factor turns
    // them round for the counters).
    const Vec3 from = Machine().Position();
    const Vec3 to{from.x + 5.25, from.y - 3.5, from.z + 2};
    const double v[3] = {-to.x, -to.y, -to.z};
    for (int a = 0; a < 3; ++a) {
        console->txtABSMove[a]->selectAll();
        QTest::keyClicks(console->txtABSMove[a], QString::number(v[a], 'f', 3));
    }
    QTest::mouseClick(console->cmdABSMove, Qt::LeftButton);
    EXPECT_EQ(console->txtSend->text().left(7), "@ABSS00");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Vec3 p = Machine().Position();
            return !Machine().Moving() && std::fabs(p.x - to.x) < 1e-3 &&
                   std::fabs(p.y - to.y) < 1e-3 && std::fabs(p.z - to.z) < 1e-3;
        },
        60000));
    auto* counter = application->CounterWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::fabs(counter->DispX_Axis->text().toDouble() - to.x) < 1e-3; }, 60000));

    // The raw send goes out as typed, without a checksum, and the box's
    // answer comes back into the receive box. The polling's status requests
    // while the operator types leave the typed text alone.
    // The box's speed as the program last set it ("": the fast speed it
    // starts with).
    auto speedCode = [&] {
        const auto& lines = CncBoxSimReach::Lines(Box());
        for (auto l = lines.rbegin(); l != lines.rend(); ++l)
            if (l->compare(0, 5, "@SPDH") == 0 || l->compare(0, 5, "@SPDL") == 0)
                return l->substr(1, 4);
        return std::string();
    };
    ASSERT_NE(speedCode(), "SPDL");
    console->txtSend->selectAll();
    QTest::keyClicks(console->txtSend, "@SPDL004B");
    ASSERT_TRUE(WaitForTicks(MeasuringWindowOf(*application)->findChild<QTimer*>("Timer1")));
    EXPECT_EQ(console->txtSend->text(), "@SPDL004B");
    QTest::mouseClick(console->CmdSend, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& lines = CncBoxSimReach::Lines(Box());
            return std::find(lines.begin(), lines.end(), "@SPDL004B") != lines.end();
        },
        60000));
    EXPECT_EQ(speedCode(), "SPDL");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return console->txtReceive->toPlainText().contains("@SPDL00OK"); }, 60000))
        << console->txtReceive->toPlainText().toStdString();

    // "Exit" asks as the program's own exit does; answered No, all stays.
    QTest::mouseClick(console->CmdExit, Qt::LeftButton);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown.front().text, Msg(1380));
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_TRUE(AppReach::Cnc(*application).Active());
}

TEST_F(CncBoxProgram, ASilentOrLateBoxAtTheEndOfARunIsSaidAloudAndTheProgramGoesOn) {
    struct Case {
        const char* what;
        bool silent;
        double delay;  // seconds before each answer
        int vcmdSends; // manual control handed back at the run's end
        int shown1832; // the operator told that the box did not answer
    };
    // The answer is awaited 0.3 s; a command is sent again only after that,
    // four sends at most, each followed by up to 2 s for the box to be idle.
    // An unanswered hand-back is said once and not tried a second time.
    const Case cases[] = {
        {"a silent box", true, 0, 4, 1},
        {"an answer after 0.15 s", false, 0.15, 2, 0},
    };
    ASSERT_TRUE(
        partprogram::SaveProgram(platform::files::ProgramFolder() / "CNCEMPTY.REP", {"#999"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.shown.clear();
        Box().silent = c.silent;
        Box().answerDelay = c.delay;
        const int before = CncBoxSimReach::Count(Box(), "VCMD");
        OpenFromRunButton(Vemm(), "cncempty.rep");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(TickToEnd(*application, 20));
        EXPECT_EQ(CncBoxSimReach::Count(Box(), "VCMD") - before, c.vcmdSends);
        EXPECT_EQ(ShownCount(1832), c.shown1832);
        if (c.shown1832) {
            EXPECT_NE(ui.shown.back().text.find("VCMD"), std::string::npos);
        }

        // The box talks again: the counters follow it and its keys act.
        Box().silent = false;
        Box().answerDelay = 0;
        const Vec3 at{110 + c.delay * 10, 85, 10};
        hand->SetPosition(at);
        auto* counter = application->CounterWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::fabs(counter->DispX_Axis->text().toDouble() - at.x) < 1e-3; }, 60000))
            << counter->DispX_Axis->text().toStdString();
        Key("0304");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return AppReach::Cycle(*application).State().CurMeasuCode == "141"; }, 60000));
        QTest::mouseClick(VemmButton(Vemm(), "cmdQuit"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return AppReach::Cycle(*application).State().CurMeasuCode != "141"; }, 60000));
    }
}

TEST_F(CncBoxProgram, AFrameWithABadChecksumIsDroppedAloneAndTheCountersGoOnFollowing) {
    const Vec3 a{120.5, 90.25, 20};
    hand->SetPosition(a);
    ASSERT_TRUE(CountersAt(a));

    // One of the box's own status answers garbled on the line: the next
    // answers still move the counters.
    CncBoxSimReach::BadChecksumNext(Box());
    const Vec3 b{80.125, 60.5, 15};
    hand->SetPosition(b);
    ASSERT_TRUE(CountersAt(b));

    // Two frames in one read, the first with a bad checksum: had it been
    // taken, it would have moved the counters 50 mm, armed an edge (key
    // "0004") and raised the box's alarm. The second, its circle key, acts.
    std::array<int32_t, 3> far{};
    for (int axis = 0; axis < 3; ++axis)
        far[static_cast<size_t>(axis)] = static_cast<int32_t>(Machine().Counts(axis)) + 50000;
    motion::cncbox::StatFrame bad, good;
    bad.counts = far, bad.key = "0004", bad.status = 0x80;
    for (int axis = 0; axis < 3; ++axis)
        good.counts[static_cast<size_t>(axis)] = static_cast<int32_t>(Machine().Counts(axis));
    good.key = "0304";
    std::string badLine = StatLine(bad);
    const size_t sum = badLine.size() - 3; // last checksum digit, before CR LF
    badLine[sum] = badLine[sum] == '0' ? '1' : '0';
    CncBoxSimReach::SendRaw(Box(), badLine + StatLine(good));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return AppReach::Cycle(*application).State().CurMeasuCode == "141"; }, 60000))
        << AppReach::Cycle(*application).State().CurMeasuCode;
    EXPECT_EQ(PointsLeft(), 3);
    EXPECT_TRUE(CountersAt(b));
    EXPECT_EQ(AppReach::Cnc(*application).Driver().LastStatus, 0);
    for (const auto& s : ui.shown)
        ADD_FAILURE() << "box: " << s.text;
}

namespace {

// Box settings that no count or field of the box can hold.
struct CncBoxDamagedSettings : CncBoxProgram {
    void BeforeStart() override {
        CncBoxProgram::BeforeStart();
        using platform::profile::WritePrivateProfileString;
        for (auto [key, value] : {std::pair{"JosSpeed", "1E999"},
                                  {"ACCTime", "-5"},
                                  {"LimitXp", "1E300"},
                                  {"ReturnDist", "1E999"}})
            WritePrivateProfileString("CNC", key, value, "Tav25D.INI");
    }
};

} // namespace

// The box starts on the keys' defaults; the keys replaced are told once, in
// the start's one list of replaced settings with the settings file, and the
// box's start-up commands still go out.
TEST_F(CncBoxDamagedSettings, KeysKeepTheirDefaultsAndAreToldOnceWithTheFile) {
    int told = 0;
    std::string box;
    for (const auto& s : ui.shown)
        if (s.text.rfind(Msg(1956), 0) == 0) ++told, box = s.text;
    ASSERT_EQ(told, 1) << TakeBoxes(ui);
    EXPECT_EQ(ui.shown.size(), 1u) << TakeBoxes(ui);
    const std::string file = platform::profile::ResolveProfilePath("Tav25D.INI").string();
    for (auto [key, found, used] : {std::tuple{"JosSpeed", "1E999", "150"},
                                    {"ACCTime", "-5", "100"},
                                    {"LimitXp", "1E300", "999999"},
                                    {"ReturnDist", "1E999", "3"}}) {
        const std::string line =
            file + " [CNC] " + key + " = \"" + found + "\" " + Msg(1957) + " " + used + "\n";
        EXPECT_NE((box + "\n").find(line), std::string::npos) << line << box;
    }
    for (const auto& s : ui.shown)
        EXPECT_EQ(s.text.find("Overflow"), std::string::npos) << s.text;
    const motion::cncbox::frmCNC& d = AppReach::Cnc(*application).Driver();
    EXPECT_EQ(d.JosSpeed, 150);
    EXPECT_EQ(d.ACCTime, 100);
    EXPECT_EQ(d.LimitXp, 999999);
    EXPECT_EQ(d.ReturnDist, 3);
    for (const char* code : {"VCMD", "REVD", "SFLS", "VACC", "HSFT"})
        EXPECT_EQ(CncBoxSimReach::Count(Box(), code), 1) << code;
}

namespace {

// Another program holds the box's line when this one starts.
struct CncBoxLineHeld : ProgramFixture {
    std::unique_ptr<platform::serial::PtyPair> line;
    platform::serial::SerialPort holder;

    void BeforeStart() override {
        line = std::make_unique<platform::serial::PtyPair>();
        using platform::profile::WritePrivateProfileString;
        WritePrivateProfileString("SYSTEM", "LinearCard", "W", "Tav25D.INI");
        WritePrivateProfileString("SYSTEM", "PortNo", "1", "Tav25D.INI");
        WritePrivateProfileString("SERIAL", "SimulatedBox", "0", "Tav25D.INI");
        WritePrivateProfileString("SERIAL", "COM1", line->SlaveName(), "Tav25D.INI");
        holder.SetDeviceOverride(line->SlaveName());
        holder.binaryInput = true;
        holder.SetPortOpen(true);
    }
};

} // namespace

TEST_F(CncBoxLineHeld, TheLineHeldElsewhereIsSaidOnceAndLeftAlone) {
    ShowFrame();
    MeasuringWindowOf(*application)->SetPolling(true);
    ASSERT_TRUE(WaitForTicks(MeasuringWindowOf(*application)
                                 ->findChild<QTimer*>("Timer1"))); // on a box that never opened
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown.front().text, "Error 8005 = Port already open");
    EXPECT_FALSE(AppReach::Cnc(*application).Active());
    QAction* console = application->MainWindow()->MenuItem("mnuCNCConsole");
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->isEnabled());

    // Not one byte went out on the holder's line, and what comes in is
    // still the holder's.
    EXPECT_EQ(ReadAtLeast(*line, 1, 300), "");
    line->Write("@STAT\r\n");
    ASSERT_TRUE(holder.WaitForInput(7, 2000));
    EXPECT_EQ(holder.Input(), "@STAT\r\n");
    EXPECT_TRUE(holder.PortOpen());
}
