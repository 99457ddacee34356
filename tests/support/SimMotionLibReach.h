#pragma once
// The tests' hand on the simulated motion controller's list of the commands
// it received: cleared, so that a step's commands can be read alone.
#include "platform/devices/SimMotionLib.h"

namespace platform::devices {

struct SimMotionLibReach {
    static void ClearReceived(SimMotionLib& lib) { lib.received_.clear(); }
};

} // namespace platform::devices
