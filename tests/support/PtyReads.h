#pragma once
// Reading a simulated device's end of a pseudo-terminal line until enough has
// come: what the program sent, at least `count` bytes in all, or whatever
// came by the deadline (`timeoutMs`, monotonic) when less did.
#include "platform/serial/Pty.h"

#include <chrono>
#include <string>

inline std::string ReadAtLeast(platform::serial::PtyPair& line, size_t count, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out = line.Read();
    while (out.size() < count) {
        const std::string more = line.Read(end);
        if (more.empty()) break; // the deadline passed
        out += more;
    }
    return out;
}
