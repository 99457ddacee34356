#pragma once
// The tests' reading of the simulated probe head: the angles it has reached
// and everything it received.
#include "platform/simdevices/ProbeHeadSim.h"

#include <string>

namespace platform::simdevices {

struct ProbeHeadSimReach {
    static double A(const ProbeHeadSim& head) { return head.a_; }
    static double B(const ProbeHeadSim& head) { return head.b_; }
    static const std::string& Received(const ProbeHeadSim& head) { return head.received_; }
};

} // namespace platform::simdevices
