#pragma once
// The tests' reading of the simulated type 2 light boxes: whether each was
// started and not stopped, and everything the second box received.
#include "platform/simdevices/LightSim.h"

#include <string>

namespace platform::simdevices {

struct LightSimReach {
    // `box` 1 or 2.
    static bool BoxOn(const LightSim& sim, int box) {
        return sim.boxOn_[static_cast<size_t>(box == 2)];
    }
    static const std::string& Received2(const LightSim& sim) { return sim.received2_; }
};

} // namespace platform::simdevices
