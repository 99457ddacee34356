#pragma once
// What the counter procedures work on: the counter state, the kernel's state
// (point buffer, work coordinate system, unit label), the compensation tables,
// the counter libraries, the user prompt and the few services of later
// subsystems that the position reader and the tick call. Built once by the
// application; tests build their own around a simulated machine.
#include "counters/CompTables.h"
#include "counters/CounterState.h"
#include "kernel/KernelState.h"
#include "platform/devices/CounterLibs.h"
#include "platform/prompt/UserPrompt.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace counters {

// The serial CNC box ("W") as the polling tick drives it: the driver's
// status read and periodic step, its latch and return reports, and the
// taught list the tick writes a touch into while teaching.
class CncTickLink {
public:
    virtual ~CncTickLink() = default;
    virtual void R_STAT() = 0;
    virtual void ReadAxis() = 0;
    virtual bool& LATFflag() = 0;
    virtual bool& Return_flag() = 0;
    virtual float ReturnDist() = 0;
    virtual int16_t& TouchPts() = 0;
    // The run state: a part program replays (message 387) or is taught (384).
    virtual bool Replaying() = 0;
    virtual bool Teaching() = 0;
    // The main window's WCNCG03 ("G03" while a circular-path point waits for its touch).
    virtual std::string& WCNCG03() = 0;
    // lstRepeatTemp.
    virtual std::vector<std::string> HeldLines() = 0;
    virtual void ReplaceLastHeld(const std::string& line) = 0;
    virtual void RemoveLastHeld() = 0;
    virtual void AppendHeld(const std::string& line) = 0;
    // Taught positions in work coordinates (ToolRecInWCS): stage values to
    // machine, then to work coordinates, in place.
    virtual bool ToolRecInWCS() = 0;
    virtual void StageToWork(float& x, float& y, float& z) = 0;
};

// Services of later subsystems the reader needs; every one has a harmless
// default so that a program without that subsystem still reads the stage.
class ReaderNeighbours {
public:
    virtual ~ReaderNeighbours() = default;
    // DXF view: -1 while measuring runs on the drawing; its centre is the stage.
    virtual bool DxfSimulate() const { return false; }
    virtual void DxfCentre(float& x, float& y, float& z) const {}
    // Image tools: kind 16 moves the reading to the cross hair.
    virtual int32_t AutoToolKind() const { return 0; }
    virtual void CrossHair(double& xPixel, double& yPixel) const { xPixel = 320, yPixel = 240; }
    virtual void ScaleLength(double& pxPerUnitX, double& pxPerUnitY) const {
        pxPerUnitX = pxPerUnitY = 1;
    }
    // Motion controller: one command, its reply text; false when none is open.
    virtual bool GalilCommand(const std::string& command, std::string& reply) { return false; }
    virtual std::array<float, 3> GalilZero() const { return {0, 0, 0}; }
    virtual std::array<float, 3> GalilMagEC() const { return {1, 1, 1}; }
    virtual int16_t ManualMoveState() const { return 0; }
    virtual int16_t MGLTSTAT() const { return 0; }
    // Serial CNC box window: counts by ReadMode (0 current, 2 retreat, other latched).
    virtual std::array<int32_t, 3> CncCounts(int16_t readMode) const { return {0, 0, 0}; }
    // The box's driver for the tick; none until the box is set up.
    virtual CncTickLink* Cnc() { return nullptr; }
    // Motion controller software zero of one axis ("X", "Y", "Z").
    virtual void ZeroGalilAxis(const std::string& axis) {}
    // The program ends through its normal exit (the word card's Abort).
    virtual void RequestProgramExit() {}
    // Interface set-up: the serial CNC box window is loaded and kept hidden
    // ("W"); the counter status dialog is shown modally (serial "U"); the
    // main window's button of box "F" is shown.
    virtual void LoadCncWindow() {}
    virtual void ShowCounterStatusDialog() {}
    virtual void ShowFBoxButton() {}
    // Motion control: stop every running move; the run state panel shows
    // teaching; end a running part program.
    virtual void SetMotionAbort() {}
    // Motorised stage ("O"): its own set-up after the second port (its menu,
    // and with GalilDMC 1 the motion controller); and the main loop's
    // probe-touch step with the controller, at the end of that branch (true
    // when it took a touch; the latched position is then the touch point).
    virtual void SetupMotionStage() {}
    // The serial motion box's set-up: the camera image window's RepeatAuto
    // (1: taught moves are absolute "G01" lines).
    virtual void SetImageRepeatAuto(int16_t value) {}
    virtual bool ControllerTouchTick() { return false; }
    // The serial motion box's test window: the bytes read from the box and
    // the main loop's own position requests, shown while it is open.
    virtual void BoxBytesIn(const std::string& bytes) {}
    virtual void BoxRequestOut(const std::string& frame) {}
    virtual bool RunStateTeaching() const { return false; }
    virtual void EndRepeatRun() {}
    // A line for the measuring window's result log (the correction grid's
    // first reading outside its range).
    virtual void TellResultLog(const std::string& line) {}
};

struct CounterContext {
    CounterState& cs;
    kernel::KernelState& ks;
    CompTables& comp;
    platform::devices::CounterLibs libs;
    platform::UserPrompt& prompt;
    ReaderNeighbours* neighbours = nullptr;
    std::string iniFile = "Tav25D.INI";
    std::string appTitle = "Tav25D    ";
    char decimalMark = '.';
    // Seconds since midnight; the program's clock unless a test sets one.
    std::function<double()> timeOfDay{};
    // Text of a message number (the catalogue); a test may give a table.
    std::function<std::string(int16_t)> msgText{};

    // Monotonic seconds bounding every wait for a box; the steady clock
    // unless a test gives one.
    std::function<double()> monotonic{};
    double Monotonic() const;
    // Run while a reading or a branch waits for a box (pending events, an
    // in-process device simulator); and once at the start of every tick.
    std::function<void()> serviceWait{};

    ReaderNeighbours& Neighbours();
    void Service() const {
        if (serviceWait) serviceWait();
    }
    double Clock() const;
    std::string Msg(int16_t number) const;
};

} // namespace counters
