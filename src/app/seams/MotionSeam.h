#pragma once
// What the other links ask of the motorised stage's controller. The
// controller is opened and closed while the program runs: ControllerOpen
// says whether one is there.
#include <cstdint>
#include <functional>
#include <string>

#include "motion/controller/Channel.h"

namespace motion {
class frmEdgeIndex;
}

namespace app {

class MotionSeam {
public:
    virtual ~MotionSeam() = default;
    virtual motion::MotionState& State() = 0;
    virtual motion::MotionContext& Context() = 0;
    // True while a motion controller is open.
    virtual bool ControllerOpen() const = 0;
    // The stage made ready after the controller opened.
    virtual void SetupStage() = 0;
    // One controller command and its reply; false when none is open.
    virtual bool GalilCommand(const std::string& command, std::string& reply) = 0;
    // One tick of the controller's touch watch.
    virtual bool ControllerTouchTick() = 0;
    // A move to a position in stage units: the controller's pair of moves,
    // or the serial box's move awaited until the stage arrives.
    virtual void MoveXY(float x, float y) = 0;
    virtual void MoveXYZ(float x, float y, float z) = 0;
    // A frame written to the serial box's port; false when that failed.
    virtual bool WriteBox(const std::string& frame) = 0;
    // The home search window.
    virtual motion::frmEdgeIndex& HomeWindow() = 0;
    // The replay's step flag.
    virtual void SetRepeatAutoStep(int16_t value) = 0;
    // The polling timers.
    virtual void SetTimers(bool enabled) = 0;
    virtual void SetTimer1(bool enabled) = 0;
    // Seconds on a clock that never goes back.
    virtual double Monotonic() = 0;
    // Lets the window events and the polling loop run during a long wait.
    virtual void ProcessEvents() = 0;
    virtual void MainLoopTick() = 0;
    virtual void JoystickTick() = 0;
    // Called when the quick panel should load again.
    virtual void SetQuickPanelLoad(std::function<void()> load) = 0;
    // The controller's moves at the high speed.
    virtual void SetSpeedHigh() = 0;
};

} // namespace app
