// Checked numbers from outside: parse, check finite and in range, narrow.
#include "platform/basic/CheckedNumber.h"

#include "platform/basic/Basic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace platform::basic {

// Numbers pass a finite test and a range test and come back as an empty optional when either
// fails. The text functions read a number with Val or ToNumber, turn a RuntimeError into an empty
// result and hand the number to the conversion for the target type. The ValOr forms put the
// caller's fallback in place of an empty result.
std::optional<double> CheckedDouble(double v, NumberRange range) {
    if (!std::isfinite(v) || !range.Holds(v)) return std::nullopt;
    return v;
}

std::optional<float> CheckedFloat(double v, NumberRange range) {
    // Converting a double beyond float range is undefined, so the limits are tested before the
    // cast.
    if (!std::isfinite(v) || !range.Holds(v) || !kFloatRange.Holds(v)) return std::nullopt;
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<int16_t> CheckedInt16(double v, NumberRange range) {
    const double r = RoundHalfEven(v);
    // The negated test also refuses NaN, which fails both comparisons. 32767.4 rounds to 32767 and
    // fits; 32767.5 rounds to 32768 and is refused.
    if (!(r >= -32768.0 && r <= 32767.0) || !range.Holds(r)) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> CheckedInt32(double v, NumberRange range) {
    const double r = RoundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0) || !range.Holds(r)) return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<double> ValChecked(std::string_view text, NumberRange range) {
    try {
        return CheckedDouble(Val(text), range);
    } catch (const RuntimeError&) {
        return std::nullopt; // beyond a double, or hex digits beyond 32 bits
    }
}

std::optional<float> ValCheckedFloat(std::string_view text, NumberRange range) {
    const auto v = ValChecked(text, range);
    return v ? CheckedFloat(*v) : std::nullopt;
}

std::optional<double> NumberChecked(std::string_view text, char decimalMark, NumberRange range) {
    if (!IsNumeric(text, decimalMark)) return std::nullopt;
    try {
        // A text can pass IsNumeric and still overflow, as "1E999" does.
        return CheckedDouble(ToNumber(text, decimalMark), range);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

double ValOr(std::string_view text, double fallback, NumberRange range) {
    return ValChecked(text, range).value_or(fallback);
}

float ValOrFloat(std::string_view text, float fallback, NumberRange range) {
    const auto v = ValChecked(text, range);
    return v ? CheckedFloat(*v).value_or(fallback) : fallback;
}

int16_t ValOrInt16(std::string_view text, int16_t fallback, NumberRange range) {
    // No range is given here, so that it applies to the rounded number: with an upper limit of 10,
    // "10.4" becomes 10 and is taken.
    const auto v = ValChecked(text);
    return v ? CheckedInt16(*v, range).value_or(fallback) : fallback;
}

std::optional<int16_t> HexChecked16(std::string_view text) {
    const std::string digits = Trim(std::string(text));
    // Val stops at the first character that is no hex digit, so without this test "3.5" would read
    // as 3.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return std::nullopt;
    // Four digits read as a signed 16-bit number, so "FFFF" gives -1; "10000" gives 65536, which
    // CheckedInt16 refuses.
    const auto v = ValChecked("&H" + digits);
    return v ? CheckedInt16(*v) : std::nullopt;
}

int32_t ValOrInt32(std::string_view text, int32_t fallback, NumberRange range) {
    const auto v = ValChecked(text);
    return v ? CheckedInt32(*v, range).value_or(fallback) : fallback;
}

int ClampToInt(double v, int lo, int hi) {
    // NaN would fail both limit tests below and reach the cast.
    if (std::isnan(v)) return lo;
    const double r = RoundHalfEven(v);
    if (r <= lo) return lo;
    if (r >= hi) return hi;
    return static_cast<int>(r);
}

} // namespace platform::basic
