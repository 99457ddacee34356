#pragma once
// The command channel to the motion controller: the one sender of command
// texts, the reply rule, the controller's inputs, the stop check and the
// software zero of one axis. The state of the motorised stage (the
// controller's reply buffer, the stop and busy flags, the settings the moves
// read) lives in MotionState; the windows and the main loop that the waits
// run are reached through MotionHost.
#include <array>
#include <cstdint>
#include <string>

#include "counters/CounterContext.h"
#include "platform/devices/MotionLib.h"

namespace motion {

struct JoyInfo {
    uint32_t X = 0, Y = 0, Z = 0; // 0..65535, centre 32768
    uint32_t Buttons = 0;         // bit 0 button 1 ...
};

struct MotionState {
    // --- channel ---
    int32_t GalilHandle = -1;
    std::string GalilReply = std::string(256, ' ');
    int32_t GalilReplyLen = 256;
    int32_t GalilRC = 0;
    bool DigitalIn4 = false;
    int16_t MotionStopped = 0;
    int16_t MotionAbort = 0;
    int16_t ManualMoveState = 0;
    float GalilZeroX = 0, GalilZeroY = 0, GalilZeroZ = 0;
    JoyInfo Joy;
    // --- moves ---
    int16_t MotionBusy = 0;
    int16_t RepeatAutoStep = 0; // -1: the part-program replay may take its next line
    int16_t G03return = 0;      // -1 once a touch was taken and the return move ran
    float ReturnPointX = 0, ReturnPointY = 0, ReturnPointZ = 0;
    bool TouchBeingHandled = false;
    float LatchedX = 0, LatchedY = 0, LatchedZ = 0; // reading form of the last controller touch
    uint32_t ControllerTouches = 0;                 // touches the main loop took
    // --- set-up and settings ---
    int16_t MotorType = 1; // 1 stepper (TAVP.DMC), 2 servo (TAVV.DMC)
    int16_t InitialGoHome = 0;
    int32_t VectorSP = 10000;
    float XMagEC = 1, YMagEC = 1, ZMagEC = 1;
    int32_t MoveACX = 256000, MoveACY = 256000;
    double MoveACZ = 256000;
    int32_t MoveDCX = 256000, MoveDCY = 256000;
    double MoveDCZ = 256000;
    int32_t MoveSPX = 25000, MoveSPY = 25000, MoveSPZ = 25000, MoveSPW = 25000;
    int32_t MaxJoyStickSpeedX = 2500, MaxJoyStickSpeedY = 2500, MaxJoyStickSpeedZ = 1500;
    int32_t LowJoyStickSpeedX = 10, LowJoyStickSpeedY = 10, LowJoyStickSpeedZ = 10;
    int32_t JoStickZeroZoneX = 10, JoStickZeroZoneY = 10, JoStickZeroZoneZ = 3;
    int32_t FocusSpeed = 10000, FocusSpeedFinesearch = 500;
    int16_t Xdirection = 1, Ydirection = 1, Zdirection = 1;
    int32_t DMC_SPEED = 30000;
    float GearRatioX = 0.1f, GearRatioY = 0.1f, GearRatioZ = 0.1f;
    int32_t MoveACW = 30000, MoveDCW = 30000;
    float AutoFocusDist = 2, AutoFocusDistFinesearch = 0.2f;
    std::array<int16_t, 3> MouseMoveDirect{1, 1, 1};
    int16_t AutoZoom = 0;
    // The probing fields of the machine settings, as typed.
    std::string ReturnSpeedText = "10000", ReturnDistText = "3", MeasureSpeedText = "10000";
    // --- serial motion box ([SYSTEM], mirrored from the measuring window) ---
    int16_t ReceiveOK = 0;     // 1: wait for the box's acknowledgement, resending
    float ReceiveTime = 0.1f;  // seconds between resends
    int16_t WaitGoToOK = 1;    // 1: wait for the arrival reply, else compare positions
    float Dev_dist = 0.03f;    // stage units that end a move without the arrival reply
    int16_t Rs232TestOpen = 0; // -1 while the box test window is open
    // --- home search and switches (X, Y, Z, W at 0..3) ---
    std::array<int16_t, 4> HomeDirection{1, 1, 1, 1}; // 1 normal, -1 reverse
    std::array<int32_t, 4> HomeSP{1, 1, 1, 1};        // home jog speeds
    std::array<int16_t, 3> AxisInMotion{};            // switch states: 1 the status bit set
    std::array<int16_t, 4> ForwardLimit{}, ReverseLimit{};
    int16_t WHomeSwitch = 0, WLimitSwitch = 0;
    // --- joystick jog ---
    int16_t JoyStickType = 0;          // 0: Z from the third axis; 1: a wheel on buttons 2 and 3
    int16_t MGLTSTAT = 0;              // the controller's latch status, from each "LTSTAT=?"
    int16_t QAP_Speed = 1;             // speed level of manual motion: 1 high, 0 low
    float ReturnDist = 3;              // mm the probe backs off along its path before free jogging
    std::array<int32_t, 3> JoyLast{};  // deflection at which each axis was last commanded
    std::array<float, 3> JoyLastPos{}; // each axis's controller position then
    uint8_t ProbeReturnMode = 0;       // 0 jog; 1 wait for the stick centred; 2 back off
    std::array<float, 3> ProbeTouch{}; // the touch point (mm)
    std::array<float, 3> ProbeReturnDir{}; // unit direction back along the path; 0 unset
    double JoyWheelZ = 32512;              // the virtual Z wheel of joystick type 1
    int16_t JoyWheelDownHeld = 0, JoyWheelUpHeld = 0;
    float JogStartX = 0, JogStartY = 0, JogStartZ = 0;
    bool JoyBusy = false; // a tick is running (the button-4 wait lets events run)
    // --- waits ---
    // A move, a box wait or the home wait that runs longer than this ends as
    // if stopped (seconds of the monotonic clock).
    double WaitBound = 300;
    bool StopWarningOpen = false; // one stop warning at a time
};

// What the channel and the moves need of the program around them.
class MotionHost {
public:
    virtual ~MotionHost() = default;
    virtual platform::devices::MotionLib* Lib() = 0; // nullptr: no controller library
    virtual double Monotonic() = 0;                  // seconds, never backwards
    virtual void ProcessEvents() {}                  // let window events run
    virtual void MainLoopTick() {}                   // the measuring window's Timer1 tick
    virtual void JoystickTick() {}                   // its Timer2 tick
    virtual void SetTimers(bool enabled) {}          // Timer1 and Timer2
    virtual void SetTimer1(bool enabled) {}
    virtual void SetTimer2(bool enabled) {}
    // The joystick; false when none answers (all positions then 0).
    virtual bool ReadJoystick(JoyInfo& joy) {
        joy = {};
        return false;
    }
    // The serial motion box on the first port: one frame written; false when
    // the port is closed or the write failed.
    virtual bool WriteBox(const std::string& frame) { return false; }
    // The box test window's echo of a frame sent (while it is open).
    virtual void EchoBoxFrame(const std::string& frame) {}
    virtual bool Comm2Waiting() { return false; } // a byte on the second serial port
    virtual void ClearComm2() {}
    virtual void StopHandler() = 0;           // the main window's stop command
    virtual void Warn(int16_t message) = 0;   // exclamation box, OK
    virtual void Inform(int16_t message) = 0; // OK box
    virtual void InformText(const std::string& text) = 0;
    virtual void SetRepeatAutoStep(int16_t value) {}
    virtual void EndRepeatRun() {}
    virtual void Beep() {}
    // A part program is being replayed (the run panel shows 387).
    virtual bool ReplayRunning() { return false; }
    // The main window's taught position line (joystick button 4).
    virtual void RecordPositionLine() {}
    // The speed panel shows "High".
    virtual void SetSpeedHigh() {}
};

struct MotionContext {
    MotionState& ms;
    counters::CounterContext& cc;
    MotionHost& host;
};

// --- numbers in command texts: the only writer ---
// Nearest whole number, halves to the even neighbour ("12346", "-2").
std::string CmdInt(double value);
// Shortest decimal text of a 32-bit float, at most seven significant digits,
// "." as decimal point ("300000", "0.5").
std::string CmdNumber(float value);

// The reply rule: the value ends at the first CR; read (leading number) only
// when that CR stands at position 2 or later. False: keep the old value.
bool ReplyValue(const std::string& reply, double& value);

void SendGalilCmd(MotionContext& mc, const std::string& command);
// "name=?" and the reply rule; `value` keeps its value when the reply is unusable.
void QueryVariable(MotionContext& mc, const std::string& name, double& value);
void ReadGalilInputs(MotionContext& mc);
void CheckMotionStop(MotionContext& mc);
void ZeroGalilAxis(MotionContext& mc, const std::string& axis);
// The stop warning (1504): one at a time.
void StopWarning(MotionContext& mc);
// A short pause of the monotonic clock, with or without window events.
void WaitSeconds(MotionContext& mc, double seconds, bool events);
// True when a wait begun at `start` ran past WaitBound; it then ends as a
// stop does (the stop command, "ST", MotionAbort, timers on, 1504).
bool WaitPastBound(MotionContext& mc, double start);

} // namespace motion
