#pragma once
// The tests' reading of the simulated IV4 card: whether it grabs, and
// whether it shows a loaded still picture instead of the camera's frame.
#include "platform/devices/SimCaptureLibs.h"

namespace platform::devices {

struct SimIv4Reach {
    static bool Grabbing(const SimIv4& card) { return card.grabbing_; }
    static bool ShowsStill(const SimIv4& card) { return !card.still_.empty(); }
};

} // namespace platform::devices
