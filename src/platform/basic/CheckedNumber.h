#pragma once
// The one way in for numbers that come from outside the program: settings
// keys, database columns, controller and box replies, lines of files. A
// number is taken only when it is finite, fits the type it is stored in and
// lies within the range the value itself may have; otherwise the caller gets
// nothing (and refuses the row, reply or line, naming where it came from) or
// the setting's default. Narrowing to float or to an integer goes only
// through the checked conversions below, so no value from outside becomes
// infinity, wraps round or is converted with undefined behaviour.
//
// The text rules are those of Val and ToNumber in Basic.h (a text without a
// leading number reads 0, as the settings readers have always read it).
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace platform::basic {

// The largest magnitude a stage position, offset or element value may have
// in millimetres: the position displays show six whole digits.
inline constexpr double kMaxCoordinate = 999999.0;

// The size a lens scale may have, in pixels per millimetre: from a pixel a
// metre wide to a million pixels on a millimetre. Dividing by a scale in this
// range cannot overflow.
inline constexpr double kMinScaleLength = 1e-3;
inline constexpr double kMaxScaleLength = 1e6;

// An interval that a value must lie in (both ends included).
struct NumberRange {
    double lo = -std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::max();
    bool Holds(double v) const { return v >= lo && v <= hi; }
};
// Any finite value; a coordinate in millimetres; a positive length or scale
// that must not be zero or so small that dividing by it overflows.
inline constexpr NumberRange kAnyFinite{};
inline constexpr NumberRange kCoordinateRange{-kMaxCoordinate, kMaxCoordinate};
inline constexpr NumberRange kFloatRange{-std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::max()};

// A value checked to be finite and within `range`.
std::optional<double> CheckedDouble(double v, NumberRange range = kAnyFinite);
// The same, narrowed to float: also within float range and not rounded to
// infinity.
std::optional<float> CheckedFloat(double v, NumberRange range = kAnyFinite);
// The nearest 16-bit / 32-bit integer (halves to even, as CInt and CLng),
// when the value is finite, its rounding fits the type and lies in `range`.
std::optional<int16_t> CheckedInt16(double v, NumberRange range = kAnyFinite);
std::optional<int32_t> CheckedInt32(double v, NumberRange range = kAnyFinite);

// The leading number of a text (Val), checked as above: nothing when it
// overflows a double or lies outside `range`.
std::optional<double> ValChecked(std::string_view text, NumberRange range = kAnyFinite);
// The same, narrowed to float as CheckedFloat does: for typed values and
// file fields that are kept in single precision.
std::optional<float> ValCheckedFloat(std::string_view text, NumberRange range = kAnyFinite);
// The whole text as a number under `decimalMark` (ToNumber): nothing when it
// is no number, overflows or lies outside `range`.
std::optional<double> NumberChecked(std::string_view text, char decimalMark = '.',
                                    NumberRange range = kAnyFinite);
// A port or card address written in hexadecimal digits alone ("2A7", blanks
// around it dropped): its value as "&H" + text reads it, when that is a 16-bit
// whole number; nothing for an empty text, any other character ("-1E999",
// "3.5") or a value beyond 16 bits.
std::optional<int16_t> HexChecked16(std::string_view text);

// Setting values: the leading number of the text when it passes the checks
// for the target type, else `fallback` (the key's default).
double ValOr(std::string_view text, double fallback, NumberRange range = kAnyFinite);
float ValOrFloat(std::string_view text, float fallback, NumberRange range = kAnyFinite);
int16_t ValOrInt16(std::string_view text, int16_t fallback, NumberRange range = kAnyFinite);
int32_t ValOrInt32(std::string_view text, int32_t fallback, NumberRange range = kAnyFinite);

// The nearest int (halves to even) of a value that may be anything, clamped
// into [lo, hi]: for placements and sizes in pixels, where a value out of
// range is best placed at its limit. NaN gives lo.
int ClampToInt(double v, int lo, int hi);

} // namespace platform::basic
