#pragma once
// The status line a CNC box sends, for the tests that play the box.
#include <string>

#include "motion/cncbox/CncFrames.h"

// The STAT frame text of `f`, with its checksum and CR LF.
inline std::string StatLine(const motion::cncbox::StatFrame& f) {
    using motion::cncbox::HexField;
    std::string t = "@STAT";
    for (int32_t c : f.counts)
        t += HexField(c, 8);
    t += f.latched ? "OK" : "NG";
    std::string key = f.key.empty() ? "0600" : f.key;
    key.resize(4, '0');
    t += key;
    t += f.returned ? "OK" : "NG";
    t += HexField(f.status & 0xFF, 2);
    std::string sum = motion::cncbox::CheckSumX(t);
    if (sum.size() < 2) sum.insert(0, "0");
    return t + sum + "\r\n";
}
