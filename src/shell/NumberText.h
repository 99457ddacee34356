#pragma once
// Setting values as 16-bit integers.
#include <cstdint>
#include <string_view>

namespace shell {

// The leading number of `text` (0 when it has none) to the nearest 16-bit
// integer, halves to even. A value that no 16-bit integer can hold (beyond
// its range or beyond a double, on which the old runtime stopped with an
// overflow) reads as `defaultText` does, the key's default, so a damaged
// settings file cannot end the program at start nor turn a setting into 0.
int16_t TextToInt16(std::string_view text, std::string_view defaultText);

} // namespace shell
