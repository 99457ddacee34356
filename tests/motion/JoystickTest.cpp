// The joystick jog on the simulated controller: deflection to jog commands,
// dead zones and the stick's hysteresis, the buttons, no stick, and the
// probe backing off along its path after a touch.
#include "motion/controller/Joystick.h"
#include "MotionFixture.h"
#include "SimMotionLibReach.h"

#include <cmath>

using namespace motiontest;
using platform::devices::SimMotionLibReach;
using platform::sim::Vec3;

namespace {

// The position 0..65535 that gives deflection `j`.
uint32_t W(int j) {
    return static_cast<uint32_t>((j + 128) * 256 > 65535 ? 65535 : (j + 128) * 256);
}

struct JoystickTest : MotionFixture {
    JoystickTest() {
        Open();
        ms.MaxJoyStickSpeedX = ms.MaxJoyStickSpeedY = 2500, ms.MaxJoyStickSpeedZ = 1500;
        ms.LowJoyStickSpeedX = ms.LowJoyStickSpeedY = ms.LowJoyStickSpeedZ = 10;
        ms.JoStickZeroZoneX = ms.JoStickZeroZoneY = 10, ms.JoStickZeroZoneZ = 3;
    }
    // One tick with the stick at deflections (jx, jy, jz) and `buttons`;
    // the commands it sent, its latch query left out.
    std::vector<std::string> Tick(int jx, int jy, int jz, uint32_t buttons = 0) {
        host.joy = {W(jx), W(jy), W(jz), buttons};
        SimMotionLibReach::ClearReceived(lib);
        motion::JoyControl(mc);
        std::vector<std::string> out;
        for (const auto& c : SimMotionLibReach::Received(lib))
            if (c != "LTSTAT=?" && c != "TPXYZW") out.push_back(c); // queries left out
        return out;
    }
    // Time passes and the main loop reads the stage (and the touch).
    void Pass(double seconds) {
        clock.Advance(seconds);
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(ctx, x, y, z, 0, 0);
        motion::ControllerTouchStep(mc);
    }
    using Cmds = std::vector<std::string>;
};

} // namespace

TEST_F(JoystickTest, DeflectionRoundsHalvesToEvenAboutTheCentre) {
    EXPECT_EQ(motion::JoyDeflection(65535), 128);
    EXPECT_EQ(motion::JoyDeflection(0), -128);
    EXPECT_EQ(motion::JoyDeflection(32768), 0);
    EXPECT_EQ(motion::JoyDeflection(32768 + 128), 0); // 0.5 to the even 0
    EXPECT_EQ(motion::JoyDeflection(32768 + 384), 2); // 1.5 to 2
}

TEST_F(JoystickTest, StickToJogCommandsWithZonesHysteresisAndCentreCrossing) {
    struct Step {
        const char* what;
        int jx, jz;
        uint32_t buttons;
        Cmds sent;
    } steps[] = {
        {"full right from rest", 128, 0, 0, {"JG147500", "BGX"}},
        {"full left crosses the centre", -128, 0, 0, {"JG-147500", "BGX"}},
        {"slow (button 3), full right", 128, 0, 4, {"JG590", "BGX"}},
        {"back in the zone", 3, 0, 0, {"STX"}},
        {"+60 from rest", 60, 0, 0, {"JG62500", "BGX"}}, // (60 - 10) / 2 * 2500
        {"+60 to +62 while it stands: begin again", 62, 0, 0, {"BGX"}},
        {"+60 to -60", -60, 0, 0, {"JG-62500", "BGX"}},
        {"Z fully up, no halving", -60, 128, 0, {"BGX", "JG,,187500", "BGZ"}},
    };
    for (const Step& s : steps) {
        cs.PosiHistoryNo = 7;
        const Cmds sent = Tick(s.jx, 0, s.jz, s.buttons);
        EXPECT_EQ(sent, s.sent) << s.what;
        // Each jog begun from rest or across the centre restarts the history
        // (and the read that restarts it is its first entry).
        const bool begun = s.sent.back().rfind("BG", 0) == 0 && s.sent.size() > 1 &&
                           s.sent[s.sent.size() - 2].rfind("JG", 0) == 0;
        EXPECT_EQ(cs.PosiHistoryNo, begun ? 1 : 7) << s.what;
    }
    EXPECT_EQ(host.stops, 0);
}

TEST_F(JoystickTest, AStickHeldStillSendsNothingWhileTheAxisMoves) {
    EXPECT_EQ(Tick(60, 0, 0), (Cmds{"JG62500", "BGX"}));
    Pass(0.05); // the stage has moved: the position read differs
    EXPECT_EQ(Tick(62, 0, 0), Cmds{});
    const double x = machine.Position().x;
    Pass(0.05);
    EXPECT_GT(machine.Position().x, x); // it jogs on at 62.5 mm/s
    EXPECT_EQ(Tick(0, 0, 0), (Cmds{"STX"}));
    Pass(0.5);
    const double stopped = machine.Position().x;
    Pass(0.1);
    EXPECT_DOUBLE_EQ(machine.Position().x, stopped);
}

TEST_F(JoystickTest, ButtonsStopSlowAndRecordAPosition) {
    // Button 2 alone stops through the main window's stop.
    EXPECT_EQ(Tick(128, 0, 0, 2), (Cmds{"ST", "XQ#BBB"}));
    EXPECT_EQ(host.stops, 1);
    // With joystick type 0 button 2 together with button 1 does the same.
    ms.MotionAbort = 0;
    Tick(128, 0, 0, 3);
    EXPECT_EQ(host.stops, 2);
    // Button 4: waits for the release, then records the position; the speed
    // level goes to high (and the return point is dropped) only from low.
    int waits = 0;
    host.events = [&] {
        if (++waits == 3) host.joy.Buttons = 0;
    };
    ms.QAP_Speed = 0;
    ms.ReturnPointX = 5;
    Tick(0, 0, 0, 8);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(host.records, 1);
    EXPECT_EQ(ms.QAP_Speed, 1);
    EXPECT_EQ(ms.ReturnPointX, 0);
    EXPECT_EQ(host.speedHigh, 1);
    waits = 0;
    Tick(0, 0, 0, 8);
    EXPECT_EQ(host.records, 2);
    EXPECT_EQ(host.speedHigh, 1);
    // A button never let go ends its wait on the bound, as a stop.
    host.events = nullptr;
    ms.WaitBound = 0.05;
    Tick(0, 0, 0, 8);
    EXPECT_EQ(host.records, 2);
    EXPECT_EQ(host.warnings, std::vector<int16_t>{1504});
    // Joystick type 1: buttons 3 and 2 turn the Z wheel down and up.
    ms.JoyStickType = 1;
    Tick(0, 0, 0, 4);
    EXPECT_EQ(ms.JoyWheelZ, 32012);
    Tick(0, 0, 0, 4);
    EXPECT_EQ(ms.JoyWheelZ, 31512);
    const Cmds up = Tick(0, 0, 0, 3); // button 2 with 1: the wheel up, all axes stopped
    EXPECT_EQ(ms.JoyWheelZ, 32012);
    EXPECT_EQ(up, Cmds{"STXYZ"});
    Tick(0, 0, 0, 0);
    Tick(0, 0, 0, 0);
    EXPECT_EQ(ms.JoyWheelZ, 32512); // let go, the wheel springs back
}

TEST_F(JoystickTest, NoJoystickStopsTheControllerOnceWith1547) {
    host.joystick = false;
    EXPECT_EQ(Tick(0, 0, 0), (Cmds{"ST", "XQ#BBB"}));
    EXPECT_EQ(host.informs, std::vector<int16_t>{1547});
    EXPECT_EQ(ms.ManualMoveState, 3);
    EXPECT_FALSE(host.timer2On);
    // Back again, the stick jogs nothing until a stop resets the state.
    host.joystick = true;
    EXPECT_EQ(Tick(128, 0, 0), Cmds{});
}

TEST_F(JoystickTest, NoJogWhileAProgramRuns) {
    host.replaying = true;
    EXPECT_EQ(Tick(128, 128, 128), Cmds{});
}

TEST_F(JoystickTest, TimerTickJogsOnlyWithInputFourOn) {
    host.joy = {W(128), W(0), W(0), 0};
    lib.inputs = 0; // the stop input off: a stop, no jog
    motion::JoystickTimerTick(mc);
    EXPECT_FALSE(WasSent("JG147500"));
    lib.inputs = 255;
    SimMotionLibReach::ClearReceived(lib);
    motion::JoystickTimerTick(mc);
    EXPECT_TRUE(WasSent("JG147500"));
}

TEST_F(JoystickTest, AfterATouchTheProbeBacksOffAlongItsPathOnly) {
    Place({100, 80, -5}); // bore1's centre; its wall 10 mm to +X
    ms.ReturnDist = 3;
    // Jog +X into the wall: the history records the way there.
    ASSERT_EQ(Tick(128, 0, 0), (Cmds{"JG147500", "BGX"}));
    for (int i = 0; i < 40; ++i) {
        Pass(0.005);
        if (ms.ProbeReturnMode != 0) break;
        Tick(128, 0, 0);
    }
    ASSERT_EQ(ms.ProbeReturnMode, 2);
    EXPECT_EQ(ms.ManualMoveState, 0);
    EXPECT_NEAR(ms.LatchedX, 109, 0.001); // the tip one radius inside the wall
    // Further into the wall, or 30 degrees off the way back: stopped.
    EXPECT_EQ(Tick(128, 0, 0), (Cmds{"ST", "XQ#BBB", "STXYZ"}));
    EXPECT_NEAR(ms.ProbeReturnDir[0], -1, 1e-4);
    EXPECT_EQ(Tick(-111, 64, 0), Cmds{"STXYZ"});
    // Straight back: it jogs, until it is ReturnDist from the touch.
    const Cmds back = Tick(-128, 0, 0);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0], "JG-147500");
    for (int i = 0; i < 20 && ms.ProbeReturnMode == 2; ++i) {
        Pass(0.005);
        Tick(-128, 0, 0);
    }
    EXPECT_EQ(ms.ProbeReturnMode, 0);
    EXPECT_LT(machine.Position().x, 109 - 3);
    EXPECT_FALSE(machine.ProbeDeflected());
    // Free again: any direction jogs.
    Tick(0, 0, 0);
    EXPECT_EQ(Tick(0, 128, 0), (Cmds{"JG,147500", "BGY"}));
}
