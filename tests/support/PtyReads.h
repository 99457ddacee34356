#pragma once
// Reading a simulated device's end of a pseudo-terminal line until enough has
// come: what the program sent, at least `count` bytes in all, or whatever
// came by the deadline (`timeoutMs`, monotonic) when less did.
#include "platform/serial/Pty.h"

#include <chrono>
#include <string>
#include <thread>

inline std::string ReadAtLeast(platform::serial::PtyPair& line, size_t count, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out = line.Read();
    while (out.size() < count && clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        out += line.Read();
    }
    return out;
}
