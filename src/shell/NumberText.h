#pragma once
// Setting values as 16-bit integers.
#include <cstdint>
#include <string_view>

namespace shell {

// The leading number of `text` (0 when it has none) to the nearest 16-bit
// integer, halves to even. A value outside the 16-bit range, on which the old
// runtime stopped with an overflow, reads as 0 like any other unusable value,
// so a damaged settings file cannot end the program at start.
int16_t TextToInt16(std::string_view text);

} // namespace shell
