#pragma once
// The number texts of the drawing files, always with "." as decimal mark
// whatever the system's number settings, and without the sign of a negative
// value that rounds to zero.
#include <string>

namespace drawfiles {

// "####0.0###": at least one digit before and one to four after the point
// (3 -> "3.0", 0.70710678 -> "0.7071", -0.00001 -> "0.0").
std::string Fixed4(double v);
std::string Fixed4(float v);
// The general number text of a 32-bit float with a blank in front of a value
// that is not negative and one blank after it (12.5 -> " 12.5 ", -0.5 ->
// "-.5 ", 0 -> " 0 ").
std::string PaddedSingle(float v);
// The shortest text of a 32-bit float with at most 7 significant digits:
// 100, 0.5, -0.7071068, 1.192093E-07; -0 is "0".
std::string PlainSingle(float v);
// The value taken to the nearest 0.0001 as "####0.0###" does, back to a
// 32-bit float, then written plain (12.345678 -> 12.3457, 2.00004 -> 2).
std::string FourDecimal(float v);

} // namespace drawfiles
