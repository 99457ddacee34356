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
// The shortest text without exponent that reads back as the very same
// double, with at least one digit after the point (3 -> "3.0", 12.5 ->
// "12.5", 1e-7 -> "0.0000001", -0.0 -> "0.0").
std::string FixedText(double v);
// A 32-bit value as the windows show it: its seven significant digits, from
// which every window rounds to the decimals it shows, written without
// exponent (11.9999f -> "11.9999", 0.70710678f -> "0.7071068", 3 -> "3.0",
// 1.1920929e-07f -> "0.0000001192093"). A reader gets the value shown.
std::string ShownDigits(float v);
// Half of the value shown, exactly: a radius written from the diameter the
// windows show (11.9999f -> "5.99995", where the radius held as a 32-bit
// value would show 5.99995 as 5.999950 and four decimals as 5.9999).
std::string HalfOfShown(float v);
// `text` with a blank in front when it is not negative and one blank after
// it ("12.5" -> " 12.5 ", "-0.5" -> "-0.5 ").
std::string Padded(const std::string& text);
// The shortest text of a 32-bit float with at most 7 significant digits:
// 100, 0.5, -0.7071068, 1.192093E-07; -0 is "0".
std::string PlainSingle(float v);
// The value taken to the nearest 0.0001 as "####0.0###" does, back to a
// 32-bit float, then written plain (12.345678 -> 12.3457, 2.00004 -> 2).
std::string FourDecimal(float v);

} // namespace drawfiles
