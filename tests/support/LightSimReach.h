#pragma once
// The tests' reading of the simulated light controllers: the level of each
// channel, everything the main line and the second type 2 box received, and
// whether each type 2 box was started and not stopped.
#include "platform/simdevices/LightSim.h"

#include <array>
#include <string>

namespace platform::simdevices {

struct LightSimReach {
    // Level of channel n at [n-1] as the controller holds it.
    static const std::array<int, 6>& Levels(const LightSim& sim) { return sim.levels_; }
    static const std::string& Received(const LightSim& sim) { return sim.received_; }
    // `box` 1 or 2.
    static bool BoxOn(const LightSim& sim, int box) {
        return sim.boxOn_[static_cast<size_t>(box == 2)];
    }
    static const std::string& Received2(const LightSim& sim) { return sim.received2_; }
};

} // namespace platform::simdevices
