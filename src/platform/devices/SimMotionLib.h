#pragma once
// The simulated motion controller on the simulated machine. It takes the
// command texts of the controller's language that the program sends
// (";"-joined), keeps the variables of its program, and moves the stage:
//
//  - variables: NAME=value, NAME=_TPX (operands _TPX.._TPW, _SCX.._SCZ,
//    _RLX.._RLZ), NAME=? answers " 1.0000" CR LF;
//  - TP/RL + axes: positions / latched positions in counts; TI: the input
//    byte; SP/AC/DC/JG: per axis, an empty field keeps; VS/VA/VD/IT/VT, BP,
//    BL/FL kept; BG/ST + axes: jog begin / stop (ST alone stops the program
//    too); AM, WT: the host waits nothing here; XQ#LABEL: runs a label of the
//    downloaded program.
//  - the program's routines, by label: #AAA moves X, Y, Z to the absolute
//    counts M1..M3 at the SP speeds (a stepper program) or, in a program with
//    a #CORRECT routine (servo), by the relative counts ERROR..ERROR3 at the
//    vector speed; #CORRECT the relative move; #WW the fourth axis to M4;
//    #BBB idles; #FIND3I, #FINDXI, #FINDYI, #FINDZI go from where the axes
//    stand (on a limit switch) at the jog speeds to the index mark, 2 mm
//    inside the nearer travel end, and set INDEXX..INDEXZ to 1 there. Done
//    flags GOTOXOK.. are cleared when a move starts and read 1 at arrival.
//  - switches: TSXYZW answers each axis's status (bit 7 moving, bit 3 clear
//    on the forward limit, bit 2 clear on the reverse limit; W: bit 7 clear
//    at its home, bit 1 its limit switch, never on); the limit switches sit
//    at the travel ends. BL/FL soft limits (counts) stop jogs and moves.
//    MT?,?,?,? answers the motor types; CN/BN are taken. While LFLAG is 1 a probe touch sets it
//    to 2; LTSTAT (the latch status) reads 1 while LFLAG is 1.
//  - motors: MO/SH + axes switch them off and on (_MOX.._MOW: 1 off); a
//    motor that is off does not move its axis. Servo gains KPX=.. KIX=..
//    KDX=.. (operands _KPX.._KDZ) kept; BN burns them.
//  - the gear test of a stepper: DE zeroes the encoders' reading, PR + BG
//    moves each axis by its step pulses times the stage's own gear ratio
//    (StepGear: encoder counts per step) at the JG speeds; the GEARX1..GEARZ1
//    lines of the downloaded program file are its variables.
//  - "NAME=" with nothing after it answers as "NAME=?". A relative routine takes its distances once
//  the host's next command text is in.
//
// Counts are encoder counts at the scales' resolution, counting along the
// axes; speeds are counts per second, accelerations counts per second squared.
#include "platform/devices/MotionLib.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::sim {
class SimMachine;
}

namespace platform::devices {

class SimMotionLib final : public MotionLib {
public:
    explicit SimMotionLib(sim::SimMachine& machine);

    int32_t DMCOpen(int32_t controller, int32_t window, int32_t& handle) override;
    int32_t DMCVersion(int32_t handle, std::string& text) override;
    int32_t DMCCommand(int32_t handle, const std::string& command, std::string& reply,
                       int32_t replyLength) override;
    int32_t DMCGetAdditionalResponseLen(int32_t handle, int32_t& length) override;
    int32_t DMCGetAdditionalResponse(int32_t handle, std::string& buffer, int32_t length) override;
    int32_t DMCDownloadFile(int32_t handle, const std::string& path,
                            const std::string& label) override;
    int32_t DMCClose(int32_t handle) override;

    // --- for tests and the simulator window ---
    int32_t openCode = kDmcOk; // what DMCOpen answers
    uint8_t inputs = 255;      // the digital input byte ("TI"); bit 4 is the stop input
    bool IsOpen() const { return open_; }
    double Variable(const std::string& name) const;
    const std::set<std::string>& Labels() const { return labels_; }
    // Where the index mark of an axis lies (mm), 2 mm inside the travel end.
    static constexpr double kIndexInset = 2.0;
    double WPosition();
    // The zoom axis: "BGW" jogs it at the fourth JG speed; its home switch
    // (W 0) stops a jog that reaches it. _LRW reads the W position latched
    // at the last stop (0 at home). Faults: a home switch that never closes,
    // a latch that always reads 0.
    bool wHomeBroken = false;
    bool wLatchLost = false;
    // Told of the W position whenever the zoom axis comes to rest.
    std::function<void(double w)> wStopped;
    // Encoder counts per step pulse of X, Y, Z: the stage's true gear ratios.
    std::array<double, 3> StepGear{0.5, 0.5, 0.25};

private:
    // The tests' hand on the received commands, the routine running and the
    // motors switched off.
    friend struct SimMotionLibReach;

    // One command; false with `reply` holding "?" when the controller refuses it.
    bool Execute(const std::string& command, std::string& reply);
    // The commands of Execute that take more than a line.
    bool Assign(const std::string& name, const std::string& value, std::string& reply);
    bool RunRoutine(const std::string& rest);
    bool StopAxes(bool all, const std::array<bool, 4>& axes);
    bool SwitchMotors(bool off, const std::array<bool, 4>& axes);
    bool DefineEncoders(const std::string& rest);
    bool Begin(const std::array<bool, 4>& axes);
    bool TellAxes(bool told, const std::array<bool, 4>& axes, std::string& reply);
    void Update(); // routines and the touch watch at this instant
    void StartRoutine(const std::string& label);
    void StartRelative();
    void ApplyJog();
    void StopAll(bool program);
    double Operand(const std::string& name, bool& ok);
    double CountToMm(int axis, double counts) const;
    double ReadingToMm(int axis, double counts) const;
    double Encoder(int axis);
    double Latched(int axis);

    sim::SimMachine& m_;
    bool open_ = false;
    std::set<std::string> labels_;
    bool servo_ = false; // the program has a #CORRECT routine
    std::map<std::string, double> vars_;
    std::array<double, 4> sp_{25000, 25000, 25000, 25000};
    std::array<double, 4> ac_{256000, 256000, 256000, 256000};
    std::array<double, 4> dc_{256000, 256000, 256000, 256000};
    std::array<double, 4> jg_{};
    std::array<bool, 3> jogging_{};
    std::array<int, 3> stopCode_{1, 1, 1};
    double vs_ = 10000, va_ = 256000, vd_ = 256000;
    std::map<std::string, std::string> kept_; // VA VD IT VT BL FL ... as sent
    std::string running_;                     // label of the routine, "" none
    bool moveRunning_ = false;                // a routine's move has not arrived
    uint32_t touchesAtMove_ = 0;              // the machine's touches when it started
    uint32_t touchesSeen_ = 0;                // touches the LFLAG watch has seen
    uint32_t jogTouches_ = 0;                 // the machine's touches when the jog began
    bool relativePending_ = false;            // a relative routine waits for the next text
    uint64_t textNo_ = 0, relativeText_ = 0;
    // Fourth axis (the zoom): not on the stage, moved here.
    double wFrom_ = 0, wTo_ = 0, wT0_ = 0, wDur_ = 0;
    bool wMoving_ = false;
    std::string additional_;
    std::array<double, 4> bl_{-2147483647.0, -2147483647.0, -2147483647.0, -2147483647.0};
    std::array<double, 4> fl_{2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0};
    // The travel of an axis inside its soft limits (mm).
    double LowEnd(int axis) const;
    double HighEnd(int axis) const;
    std::string SwitchStatus();
    void StartIndexSearch(const std::string& label);
    // Every command received, one entry per ";"-separated command.
    std::vector<std::string> received_;
    std::array<bool, 4> motorOff_{};
    std::array<double, 3> encoderZero_{}; // counts DE took away from the reading
    std::array<double, 3> pr_{};          // PR pulses waiting for their BG
    bool prPending_ = false;
    void StartPulses(const std::array<bool, 4>& axes);
};

} // namespace platform::devices
