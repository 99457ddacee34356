#pragma once
// The one-byte checksum of the serial boxes' binary frames: every byte of
// the frame combined by exclusive or.
#include <cstdint>
#include <string_view>

namespace platform::basic {

inline uint8_t XorChecksum(std::string_view bytes) {
    uint8_t x = 0;
    for (char c : bytes)
        x ^= static_cast<uint8_t>(c);
    return x;
}

} // namespace platform::basic
