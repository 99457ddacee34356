#pragma once
// The tests' hand on the simulated motion controller: the commands it
// received (one entry per ";"-separated command; cleared, so that a step's
// commands can be read alone), the routine it runs and its motors switched
// off.
#include "platform/devices/SimMotionLib.h"

#include <string>
#include <vector>

namespace platform::devices {

struct SimMotionLibReach {
    static void ClearReceived(SimMotionLib& lib) { lib.received_.clear(); }
    static const std::vector<std::string>& Received(const SimMotionLib& lib) {
        return lib.received_;
    }
    // The label of the routine running, "" none.
    static const std::string& Running(const SimMotionLib& lib) { return lib.running_; }
    static bool MotorOff(const SimMotionLib& lib, int axis) {
        return lib.motorOff_[static_cast<size_t>(axis)];
    }
};

} // namespace platform::devices
