#pragma once
// Number texts of the polling tick written into caller buffers, so that a
// running tick allocates nothing. They give the same characters as
// platform::basic::Format with a "0.000..." pattern and CStr of a 32-bit
// float (the tests compare them).
#include <cstddef>
#include <string>

namespace counters::internal {

// `v` with `places` decimals and at least one whole digit, rounded as Format
// rounds a 32-bit float (to 7 significant digits first, then halves away
// from zero); "-" for any negative value, also one that rounds to zero.
void FormatFixed(std::string& out, float v, int places, char decimalMark = '.');
// CStr of a 32-bit float: up to 7 significant digits, "0.5", "1.5E-05".
void AppendGeneral(std::string& out, float v, char decimalMark = '.');
// Decimals of a plain "0.000" pattern (blanks around allowed); -1 for any
// other pattern.
int PlainPatternPlaces(const std::string& pattern);

} // namespace counters::internal
