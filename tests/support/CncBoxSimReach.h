#pragma once
// The tests' hand on the simulated CNC box's line: a spoiled checksum on its
// next frame, and bytes written on the line as they stand (noise, a frame
// written by hand).
#include "platform/simdevices/CncBoxSim.h"

#include <string>

namespace platform::simdevices {

struct CncBoxSimReach {
    static void BadChecksumNext(CncBoxSim& box) { box.badSum_ = true; }
    static void SendRaw(CncBoxSim& box, const std::string& bytes) { box.line_->Write(bytes); }
};

} // namespace platform::simdevices
