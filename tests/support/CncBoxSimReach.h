#pragma once
// The tests' hand on the simulated CNC box's line: a spoiled checksum on its
// next frame, and bytes written on the line as they stand (noise, a frame
// written by hand); and the lines the program sent.
#include "platform/simdevices/CncBoxSim.h"

#include <string>
#include <vector>

namespace platform::simdevices {

struct CncBoxSimReach {
    static void BadChecksumNext(CncBoxSim& box) { box.badSum_ = true; }
    static void SendRaw(CncBoxSim& box, const std::string& bytes) { box.line_->Write(bytes); }
    // Every line the program sent, without CR LF.
    static const std::vector<std::string>& Lines(const CncBoxSim& box) { return box.lines_; }
    // How many of them carry command `code`.
    static int Count(const CncBoxSim& box, const std::string& code) {
        int n = 0;
        for (const std::string& l : box.lines_)
            if (l.size() >= 5 && l.compare(1, 4, code) == 0) ++n;
        return n;
    }
};

} // namespace platform::simdevices
