#pragma once
// The tests' hand on the simulated counter cards: the cards the counter
// runtime reads, the simulated serial box it started, whether the LSI card's
// latch is armed, the hard homing mode its axes were set to, and whether the
// CA220 card clears X or Y as it passes the index mark.
#include "counters/CounterRuntime.h"
#include "platform/devices/SimCounterLibs.h"

#include <cstddef>
#include <cstdint>

namespace counters {

struct CounterRuntimeReach {
    static platform::devices::SimCounterLibs& SimLibs(CounterRuntime& runtime) {
        return runtime.libs_;
    }
    // The simulated serial box, when one runs.
    static platform::simdevices::SerialBoxSim* Box(CounterRuntime& runtime) {
        return runtime.box_.get();
    }
};

} // namespace counters

namespace platform::devices {

struct SimLsi3113Reach {
    static bool Armed(const SimLsi3113& card) { return card.armed_; }
    static int16_t HardHoming(const SimLsi3113& card, int axis) {
        return card.hardHoming_[static_cast<size_t>(axis)];
    }
};

struct SimCa220Reach {
    static bool ZeroPassArmed(const SimCa220& card, int axis) {
        return card.armedZero_[static_cast<size_t>(axis)];
    }
    // Opened by the program and not closed since.
    static bool Open(const SimCa220& card) { return card.open_; }
};

} // namespace platform::devices
