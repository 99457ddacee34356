#pragma once
// The tests' hand on the simulated lens changer's line: its next reply
// replaced or split, bytes sent unasked; and everything the program sent.
#include "platform/simdevices/LensChangerSim.h"

#include <string>

namespace platform::simdevices {

struct LensChangerSimReach {
    static const std::string& Received(const LensChangerSim& changer) { return changer.received_; }
    // The next reply is `bytes` instead of the right one.
    static void ReplyNext(LensChangerSim& changer, std::string bytes) {
        changer.replace_ = std::move(bytes);
    }
    // The next reply goes out in two rounds, split before byte `at`.
    static void SplitNext(LensChangerSim& changer, size_t at) { changer.split_ = at; }
    // Bytes sent at once, unasked (a late reply left on the line).
    static void SendNow(LensChangerSim& changer, const std::string& bytes) {
        changer.line_->Write(bytes);
    }
};

} // namespace platform::simdevices
