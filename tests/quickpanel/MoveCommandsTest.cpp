// The controller texts of the program buttons' set-up, the jogs and the
// single steps of the move page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quickpanel/logic/MoveCommands.h"

using namespace quickpanel;

namespace {

// Records every call in order, as one text each.
struct RecordingPort : MovePort {
    std::vector<std::string> seen;
    std::array<float, 2> at{10.0f, 20.0f};
    bool timers = true;
    void Send(const std::string& c) override { seen.push_back(c); }
    void SetTimers(bool on) override {
        timers = on;
        seen.push_back(on ? "<timers on>" : "<timers off>");
    }
    void StopMotion() override { seen.push_back("<stop>"); }
    void SetManualMoveState(int16_t v) override {
        seen.push_back("<manual " + std::to_string(v) + ">");
    }
    std::array<float, 2> StagePosition() override { return at; }
    // Doubling makes the conversion visible in the recorded move, and shows whether it came before
    // or after the pitch was applied.
    void ToStage(float& x, float& y, float&) override { x *= 2, y *= 2; }
    // Coordinates are recorded times 1000 as whole numbers, so a step of 0.005 shows and float
    // noise does not.
    void MoveXY(float x, float y) override {
        seen.push_back("<move " + WholeText(x * 1000) + " " + WholeText(y * 1000) + ">");
    }
    void MoveXYCorrected(float x, float y) override {
        seen.push_back("<corrected " + WholeText(x * 1000) + " " + WholeText(y * 1000) + ">");
    }
};

using Lines = std::vector<std::string>;

} // namespace

TEST(ProgramStart, StepperHoldsTheAxesServoDoesNot) {
    const std::array<double, 3> ac{256000, 256000, 128000.5}, dc{1000, 2000, 3000},
        sp{25000, 24999.5, 1.5};
    // Motor type 1 gets two extra commands after "ST"; the rest is the same for both types. Values
    // are rounded to whole numbers with halves to even: 128000.5 gives 128000, while 24999.5 gives
    // 25000 and 1.5 gives 2.
    EXPECT_EQ(ProgramStartCommands(1, ac, dc, sp),
              (Lines{"ST", "M1=_TPX;M2=_TPY;M3=_TPZ", "XQ#AAA", "AC256000,256000,128000",
                     "DC1000,2000,3000", "SP25000,25000,2"}));
    EXPECT_EQ(ProgramStartCommands(2, ac, dc, sp),
              (Lines{"ST", "AC256000,256000,128000", "DC1000,2000,3000", "SP25000,25000,2"}));
}

TEST(Jog, SpeedIsTheNearestWholeNumberHalvesToEven) {
    // The leading number counts and the rest is ignored, so "12abc" gives 12. Text without a
    // number, and a value too large for the 32-bit result such as 1e20, give 0, so no wrapped
    // speed can come out.
    const std::pair<const char*, int32_t> cases[] = {
        {"499.6", 500}, {"500.5", 500}, {"501.5", 502}, {"12abc", 12},
        {"abc", 0},     {"", 0},        {"-3.5", -4},   {"1e20", 0},
    };
    for (const auto& [text, v] : cases)
        EXPECT_EQ(JogSpeed(text), v) << text;
}

TEST(Jog, DirectionSignsFollowTheMachine) {
    // Y counted the other way round: button 2 jogs +500, button 3 -500.
    EXPECT_EQ(JogCommand(0, 500, 1, -1), "JG500;BGX");
    EXPECT_EQ(JogCommand(1, 500, 1, -1), "JG-500;BGX");
    EXPECT_EQ(JogCommand(2, 500, 1, -1), "JG,500;BGY");
    EXPECT_EQ(JogCommand(3, 500, 1, -1), "JG,-500;BGY");
    // Turning the X direction flips button 0 from 500 to -500. An index that is no jog button, as
    // below, gives an empty text.
    EXPECT_EQ(JogCommand(0, 500, -1, 1), "JG-500;BGX");
    EXPECT_EQ(JogCommand(4, 500, 1, 1), "");
}

TEST(Step, ControllerStepSendsItsFramesAroundTheMove) {
    RecordingPort port;
    MoveSettings s;
    s.controller = true;
    s.motorType = 1;
    s.speeds = {25000, 25000, 10000};
    // The order matters here: timers go off first and on last, and the manual state is set before
    // the move and cleared after it. The move is 10 + 0.005 in X, recorded as 10005, and the
    // configured speeds are sent again before the timers return.
    EXPECT_EQ(ClickMove(port, s, false, 0, "0.005"), MoveOutcome::Stepped);
    EXPECT_EQ(port.seen, (Lines{"<timers off>", "<manual 1>", "ST", "XQ#BBB;ST", "XQ#AAA", "WT10",
                                "<move 10005 20000>", "WT10", "<manual 0>", "AMXYZ", "ST", "XQ#BBB",
                                "SP25000,25000,10000", "<timers on>"}));
}

TEST(Step, DirectionsMotorTypesAndWorkCoordinates) {
    struct Case {
        int index;
        int16_t motorType;
        bool wcs;
        const char* move; // the move made, "" none
        MoveOutcome out;
    } cases[] = {
        {1, 1, false, "<move 9500 20000>", MoveOutcome::Stepped},
        {2, 2, false, "<corrected 10000 20500>", MoveOutcome::Stepped},
        {3, 1, true, "<move 20000 39000>", MoveOutcome::Stepped},
        {0, 3, false, "", MoveOutcome::NoMove},
    };
    for (const Case& c : cases) {
        RecordingPort port;
        MoveSettings s;
        s.motorType = c.motorType;
        s.toolRecInWCS = c.wcs;
        s.decimalMark = ',';
        EXPECT_EQ(ClickMove(port, s, false, c.index, "0,5"), c.out) << c.index;
        // Without the controller only the waits go out, around the move.
        Lines want{"<timers off>", "WT10"};
        if (*c.move) want.push_back(c.move);
        want.insert(want.end(), {"WT10", "<timers on>"});
        EXPECT_EQ(port.seen, want) << c.index;
    }
}

TEST(Step, PitchThatIsNoNumberMovesNothingAndTimersRunAgain) {
    // Stricter than the jog speed: trailing text refuses the whole pitch, so "0.5mm" does not step
    // by 0.5. Not even a wait or a stop is sent.
    for (const char* pitch : {"", "abc", "0.5mm", "nan"}) {
        RecordingPort port;
        MoveSettings s;
        s.controller = true;
        EXPECT_EQ(ClickMove(port, s, false, 0, pitch), MoveOutcome::BadPitch) << pitch;
        EXPECT_EQ(port.seen, (Lines{"<timers off>", "<timers on>"})) << pitch;
        EXPECT_TRUE(port.timers);
    }
}

TEST(Step, ContinuousJogsAndStop) {
    RecordingPort port;
    MoveSettings s;
    s.controller = true;
    s.yDirection = -1;
    // The speed text is rounded to 500, and the Y direction of -1 makes button 2 jog positive.
    EXPECT_EQ(ClickMove(port, s, true, 2, "499.6"), MoveOutcome::Jogging);
    EXPECT_EQ(ClickMove(port, s, true, 4, "499.6"), MoveOutcome::Stopped);
    EXPECT_EQ(ClickMove(port, s, true, 7, "499.6"), MoveOutcome::Nothing);
    // One port records all three clicks. Each has its own timer pair, even index 7, which does
    // nothing else.
    EXPECT_EQ(port.seen, (Lines{"<timers off>", "JG,500;BGY", "<timers on>", "<timers off>",
                                "<stop>", "<timers on>", "<timers off>", "<timers on>"}));
}
