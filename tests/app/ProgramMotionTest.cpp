// Replayed motion, device and image-tool lines on the motorised stage with
// the motion controller: programs opened from the measuring window's run
// button and run by the replay tick, the stage's moves and probe touches
// checked against the simulated machine's true positions and part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "AppReach.h"
#include "MotorisedStage.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ReplayRun.h"
#include "RerunFile.h"
#include "SimMotionLibReach.h"
#include "WindowHand.h"
#include "app/ProgramLink.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "platform/profile/Profile.h"
#include "programlines/ProgramFile.h"
#include "programlines/StepChecks.h"
#include "shell/MDIFormType.h"

using platform::devices::SimMotionLibReach;

namespace {

using platform::sim::Vec3;

struct ReplayOnControllerStage : MotorisedStageFixture {
    void BeforeStart() override {
        QuickController();
        Set("CNC", "MeasureSP", "100000");
        Set("CNC", "ReturnSP", "200000");
        // A slow coarse focus jog: dense frames from the live picture even
        // when the machine is busy.
        Set("CNC", "FocusSpeed", "1000");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
        AppReach::Cycle(*application).State().ProbeDia = 2; // the simulated tip
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    }
    app::ProgramLink& Program() { return AppReach::Program(*application); }
    // Saves `lines` (and "#999") and opens them from the run button.
    void Open(const std::vector<std::string>& lines) { OpenSaved(*application, lines, "CASE.REP"); }
    bool RunToEnd() { return TickToEnd(*application, 200); }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& b : ui.shown)
            texts.push_back(b.text);
        ui.shown.clear();
        return texts;
    }
    // The stage's true position (the tip's centre).
    Vec3 Stage() { return Machine().Position(); }
};

std::string Fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 0 ? "%09.3f" : "%08.3f", v);
    return buf;
}
std::string MoveLine(const char* code, Vec3 p) {
    return std::string(code) + " X" + Fixed(p.x) + " Y" + Fixed(p.y) + " Z" + Fixed(p.z);
}
// A probe touch in the serial CNC box's form: approach point, then the point
// the touch is expected at.
std::string TouchLine(Vec3 from, Vec3 to) {
    auto field = [](const char* axis, double v) {
        return std::string(axis) + (v >= 0 ? "+" : "") + Fixed(v);
    };
    auto point = [&](Vec3 p) {
        return field("X", p.x) + ", " + field("Y", p.y) + ", " + field("Z", p.z);
    };
    return "G03 " + point(from) + " " + point(to);
}

} // namespace

// Absolute moves of the motion dialog's form and the controller's plain
// move take the stage to the line's work position; the run goes on after
// each move by itself.
TEST_F(ReplayOnControllerStage, MovesTakeTheStageToTheLinesPosition) {
    const Vec3 a{160.5, 110, 20}, b{40, 30.25, 12.5};
    Open({MoveLine("G01", a), MoveLine("G13", b)});
    Program().Timer1_Timer();
    EXPECT_NEAR(Stage().x, a.x, 0.0015);
    EXPECT_NEAR(Stage().y, a.y, 0.0015);
    EXPECT_NEAR(Stage().z, a.z, 0.0015);
    EXPECT_EQ(Program().RepeatLineNo(), 1);
    EXPECT_EQ(Program().Run().RepeatAutoStep, -1);
    Program().Timer1_Timer();
    EXPECT_NEAR(Stage().x, b.x, 0.0015);
    EXPECT_NEAR(Stage().y, b.y, 0.0015);
    EXPECT_NEAR(Stage().z, b.z, 0.0015);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Boxes().empty());
}

// A circle of four probe touches on bore 1: each touch line moves to its
// approach point in the bore's middle, probes towards the wall, takes the
// touch as the circle's next point and returns; the circle comes out at the
// bore's true centre and diameter.
TEST_F(ReplayOnControllerStage, ProbeTouchLinesMeasureTheBore) {
    const Vec3 centre{100, 80, -5};
    const double wall = 10 - 1; // the tip's centre at the bore's wall
    // Over the bore, down into it, then the step and its touches.
    std::vector<std::string> lines = {MoveLine("G01", {centre.x, centre.y, 10}),
                                      MoveLine("G01", centre), "#141.4/XYD"};
    const double dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& d : dirs)
        lines.push_back(
            TouchLine(centre, {centre.x + d[0] * wall, centre.y + d[1] * wall, centre.z}));
    Open(lines);
    ASSERT_TRUE(RunToEnd());
    for (const std::string& box : Boxes())
        ADD_FAILURE() << box;
    const auto& e = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(e.Type, "CI");
    // The controller's scales read the stage's own positions.
    EXPECT_NEAR(e.V1, centre.x, 3e-3);
    EXPECT_NEAR(e.V2, centre.y, 3e-3);
    EXPECT_NEAR(e.V7, 20, 3e-3);
    // Back at the last approach point.
    EXPECT_NEAR(Stage().x, centre.x, 0.0015);
    EXPECT_NEAR(Stage().y, centre.y, 0.0015);
}

// Lines of devices this program does not drive end the run with one box
// naming the file, the line and why, the stage where it was; lines whose
// fields are no numbers or of no code, and a home search the stage's own
// controller cannot run, are refused before the run the same way (message
// 379); a light line without a light controller passes on to
// the move after it. A reference position of relative tool lines with no
// tool record after it is refused before the run; typed alone it sets the
// reference.
TEST_F(ReplayOnControllerStage, LinesTheRunCannotDriveEndItAndTheOthersPass) {
    enum class Ends { Passes, AtTheLine, BeforeTheRun };
    struct Case {
        const char* what;
        std::string line;
        Ends ends;
    };
    const Case cases[] = {
        {"a home search on the stage's own controller", "G09", Ends::BeforeTheRun},
        {"probe head", "G10 A0 B0", Ends::AtTheLine},
        {"a code of no line", "G77 X1", Ends::BeforeTheRun},
        {"a command in a coordinate", "G01 X12;XQ#AAA Y1 Z1", Ends::BeforeTheRun},
        {"a probe touch without its end point", "G03 X+0100.000, Y+0080.000, Z+0005.000",
         Ends::BeforeTheRun},
        {"an image-tool record before any reference position", "[CI 1 2 3]", Ends::Passes},
        {"a zoom line on a machine without a zoom", "G05 012", Ends::Passes},
        {"lights without a light controller", "R02 7 100 100 100", Ends::Passes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 before = Stage();
        // A relative or light line lets the move after it run at once.
        const Vec3 up{before.x, before.y, before.z + 1};
        const std::vector<std::string> lines = {c.line, MoveLine("G01", up)};
        if (c.ends == Ends::BeforeTheRun) {
            ASSERT_TRUE(
                partprogram::SaveProgram(platform::files::ProgramFolder() / "CASE.REP", lines));
            OpenFromRunButton(MeasuringWindowOf(*application), "case.rep");
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_FALSE(Replaying(*application));
        } else {
            Open(lines);
            ASSERT_TRUE(RunToEnd());
        }
        const std::vector<std::string> boxes = Boxes();
        const bool refused = c.ends != Ends::Passes;
        if (refused) {
            ASSERT_EQ(boxes.size(), 1u);
            const int opens = c.ends == Ends::AtTheLine ? 1389 : 379;
            EXPECT_EQ(boxes[0].rfind(shell::GetMsgText(static_cast<int16_t>(opens)), 0), 0u)
                << boxes[0];
            EXPECT_NE(boxes[0].find("CASE.REP"), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("line 1: \"" + c.line + "\""), std::string::npos) << boxes[0];
            EXPECT_EQ(Program().RepeatLineNo(), 0);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
        EXPECT_NEAR(Stage().x, before.x, 0.0015);
        EXPECT_NEAR(Stage().z, refused ? before.z : up.z, 0.0015);
    }
    // A reference position with no tool record after it places nothing: a
    // file of it is refused before its run, naming the line.
    const std::string reference = "R01 X0010.000 Y0005.000 R0002.500";
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "CASE.REP",
                                         {reference, MoveLine("G01", Stage())}));
    OpenFromRunButton(MeasuringWindowOf(*application), "case.rep");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(Replaying(*application));
    const std::vector<std::string> said = Boxes();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind(shell::GetMsgText(379), 0), 0u) << said[0];
    EXPECT_NE(said[0].find("line 1: \"" + reference + "\""), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(shell::GetMsgText(partprogram::kMsgReferencePlacesNoTool)),
              std::string::npos)
        << said[0];
    // Typed into the measuring window's command entry, it sets the reference
    // position of the relative tool lines after it.
    Program().RunRepeatLine(reference);
    EXPECT_TRUE(Boxes().empty());
    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_NE(image, nullptr);
    // The image window records tools in work coordinates; no alignment here.
    const auto start = image->ReplayStart();
    ASSERT_TRUE(start.has_value());
    EXPECT_FLOAT_EQ(start->x, 10);
    EXPECT_FLOAT_EQ(start->y, 5);
    EXPECT_FLOAT_EQ(start->r, 2.5f);
}

// The replay tick that arrives while a move is under way (the move's wait
// lets window events run) hands over nothing: the next line runs only
// after the move has ended.
TEST_F(ReplayOnControllerStage, TickDuringAMoveHandsOverNothing) {
    AppReach::Motion(*application).State().DMC_SPEED = 20000; // long enough to tick inside
    const Vec3 a{140, 95, 25};
    Open({MoveLine("G01", a), MoveLine("G01", {a.x, a.y, 20})});
    int16_t lineInside = -1;
    int16_t busyInside = 0;
    bool ticked = false;
    QTimer::singleShot(30, [&] {
        busyInside = AppReach::Motion(*application).State().MotionBusy;
        Program().Timer1_Timer(); // the timer's tick, nested in the move
        lineInside = Program().RepeatLineNo();
        ticked = true;
    });
    Program().Timer1_Timer();
    ASSERT_TRUE(ticked) << "the move ended before the nested tick";
    EXPECT_EQ(busyInside, -1);
    EXPECT_EQ(lineInside, 0); // the move's line had not passed, nothing else ran
    EXPECT_EQ(Program().RepeatLineNo(), 1);
    EXPECT_NEAR(Stage().x, a.x, 0.0015);
    EXPECT_NEAR(Stage().y, a.y, 0.0015);
    ASSERT_TRUE(RunToEnd());
}

// The main window's Re-run command: the file chosen in its file dialog (a
// new drawing once it is chosen), the controller is made ready (stopped, held where it stands, the
// run's accelerations and speeds, the idle routine watching the probe, with the start question of
// the settings); the run's end stops it and leaves it watching the probe again.
TEST_F(ReplayOnControllerStage, RerunPreparesTheControllerAndTheEndLeavesItIdle) {
    Set("SYSTEM", "RepeatAsk", "1");
    Set("SYSTEM", "ProgStartClear", "1");
    ASSERT_TRUE(partprogram::SaveProgram(platform::files::ProgramFolder() / "PREP.REP",
                                         {MoveLine("G01", {120, 90, 20})}));
    ImageWindowOf(*application)->CrossAngle = 0.25f;
    AppReach::Cycle(*application).Set_MeasuNo(9);
    auto& controller = AppReach::Motion(*application).Controller();
    SimMotionLibReach::ClearReceived(controller);
    // Cancelled: no run, nothing sent.
    RerunFile(*application->MainWindow(), "");
    EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    for (const std::string& c : SimMotionLibReach::Received(controller))
        EXPECT_NE(c, "XQ#AAA");
    // The new drawing comes with a chosen program: a cancelled choice keeps
    // the drawing and its measure number.
    EXPECT_EQ(ImageWindowOf(*application)->CrossAngle, 0.25f);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 9);

    RerunFile(*application->MainWindow(), "PREP.REP");
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Replaying);
    EXPECT_EQ(ImageWindowOf(*application)->CrossAngle, 0);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Start Running Repeat ?");
    const std::vector<std::string> expected = {"ST",
                                               "M1=_TPX",
                                               "M2=_TPY",
                                               "M3=_TPZ",
                                               "XQ#AAA",
                                               "AC20000000,20000000,20000000",
                                               "DC256000,256000,256000",
                                               "SP25000,25000,25000",
                                               "XQ#BBB"};
    // After the position polls of the file dialog's wait.
    const auto& all = SimMotionLibReach::Received(controller);
    const auto first = std::find(all.begin(), all.end(), "ST");
    ASSERT_GE(all.end() - first, static_cast<long>(expected.size()));
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(AppReach::Motion(*application).State().ManualMoveState, 1);
    EXPECT_EQ(SimMotionLibReach::Running(controller), "BBB");

    SimMotionLibReach::ClearReceived(controller);
    AppReach::Motion(*application).State().QAP_Speed = 0; // the slow jog chosen meanwhile
    ASSERT_TRUE(RunToEnd());
    EXPECT_NEAR(Stage().x, 120, 0.0015);
    const auto& end = SimMotionLibReach::Received(controller);
    ASSERT_GE(end.size(), 2u);
    EXPECT_EQ(end[end.size() - 2], "ST");
    EXPECT_EQ(end.back(), "XQ#BBB");
    EXPECT_EQ(SimMotionLibReach::Running(controller), "BBB");
    EXPECT_EQ(AppReach::Motion(*application).State().ManualMoveState, 0);
    EXPECT_EQ(AppReach::Motion(*application).State().QAP_Speed, 1);
    EXPECT_TRUE(Boxes().empty());
}

// The auto-focus line sweeps Z through the controller and leaves the stage
// where the part's top is sharp, then the run goes on.
TEST_F(ReplayOnControllerStage, AutoFocusLineLeavesZOnTheSharpPlane) {
    const double sharp = AppReach::Image(*application).Camera().focusZ;
    // Over bore 1's rim, 0.7 mm above the sharp plane.
    Machine().SetPosition({110, 80, sharp + 0.7});
    Open({"R03", "#517"});
    Program().Timer1_Timer();
    for (const std::string& box : Boxes())
        ADD_FAILURE() << box;
    EXPECT_NEAR(Stage().z, sharp, 0.05);
    EXPECT_EQ(Program().RepeatLineNo(), 1);
    ASSERT_TRUE(RunToEnd());
}

// One probe-touch step on bore 1 as the replay runs it: the controller's
// latched point lies on the bore's true wall, offset by the tip's radius,
// within one count, and the stage goes back to the approach point. With the
// part taken away the probe meets nothing: message 1482 and the run ends.
TEST_F(ReplayOnControllerStage, ProbeTouchStepLatchesTheTrueWallAndReturns) {
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    const double count = Machine().Axis(0).resolution;
    const double tip = Machine().Probe().tipDiameter / 2;
    const Vec3 centre{bore.cx, bore.cy, -5};
    const double wall = bore.diameter / 2 - tip;
    const Vec3 expected{centre.x + wall * 0.6, centre.y - wall * 0.8, centre.z};
    const auto& ms = AppReach::Motion(*application).State();
    const uint32_t touches = ms.ControllerTouches;
    Open({MoveLine("G01", {centre.x, centre.y, 10}), MoveLine("G01", centre),
          TouchLine(centre, expected)});
    ASSERT_TRUE(RunToEnd());
    for (const std::string& box : Boxes())
        ADD_FAILURE() << box;
    EXPECT_EQ(ms.ControllerTouches, touches + 1);
    EXPECT_NEAR(ms.LatchedX, expected.x, count);
    EXPECT_NEAR(ms.LatchedY, expected.y, count);
    EXPECT_NEAR(ms.LatchedZ, expected.z, count);
    EXPECT_EQ(ms.G03return, -1);
    EXPECT_NEAR(Stage().x, centre.x, count);
    EXPECT_NEAR(Stage().y, centre.y, count);
    EXPECT_NEAR(Stage().z, centre.z, count);

    Machine().Workpiece() = platform::sim::Part{};
    Open({TouchLine(centre, expected), MoveLine("G01", {centre.x, centre.y, 10})});
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Boxes(), std::vector<std::string>{shell::GetMsgText(1482)});
    EXPECT_EQ(ms.ControllerTouches, touches + 1);
    EXPECT_EQ(Program().RepeatLineNo(), 0);
    EXPECT_LT(Stage().z, 0); // the move after the step never ran
}
