#pragma once
// The tests' reading of the simulated FlashPoint card: whether its video is
// live.
#include "platform/devices/SimCaptureLibs.h"

namespace platform::devices {

struct SimFlashPointReach {
    static bool Live(const SimFlashPoint& card) { return card.live_; }
};

} // namespace platform::devices
