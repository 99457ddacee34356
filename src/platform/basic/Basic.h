#pragma once
// The conversions of the old forms runtime that the program's texts, settings
// and files depend on, each written once here so every subsystem gets the
// same digits, the same rounding and the same cut:
//
//  - numbers from text: Val (leading number, blanks anywhere skipped, &H/&O),
//    ToNumber/IsNumeric (the whole text under a given decimal mark);
//  - numbers to integers: CInt/CLng (nearest, halves to even, overflow is an
//    error), RoundHalfEven, Int (floor), Fix (toward zero);
//  - numbers to text: Str (leading blank for 0 and above), CStr, Hex, Format
//    with user patterns ("0.000", "#0.##", "##,##0.0", "   0.0000   ") and
//    FormatDate ("yyyy.mm.dd", "yymmdd.hhmmss");
//  - text: 1-based Mid/Left/Right/InStr/Len counting characters (UTF-8
//    sequences; the ...B forms count bytes), Trim/LTrim/RTrim (blanks only),
//    UCase/LCase (ASCII letters), Space, RepeatChar, LSet/RSet (fixed-width
//    fields), Replace.
//
// No Qt: the decimal mark of the system's number settings is passed in by the
// caller (platform/forms offers SystemDecimalSeparator()).
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::basic {

// ---------------------------------------------------------------- errors

// A run-time error with the old runtime's number, so that an error trap can
// report "The error message for error number " + Number() + " is:" + what().
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

enum : int { errInvalidCall = 5, errOverflow = 6, errTypeMismatch = 13 };

struct OverflowError : RuntimeError {
    OverflowError() : RuntimeError(errOverflow, "Overflow") {}
};
struct TypeMismatchError : RuntimeError {
    TypeMismatchError() : RuntimeError(errTypeMismatch, "Type mismatch") {}
};
struct InvalidCallError : RuntimeError {
    InvalidCallError() : RuntimeError(errInvalidCall, "Invalid procedure call or argument") {}
};

// ---------------------------------------------------------------- numbers from text

// The leading number of a text. Blanks, tabs and line feeds are skipped
// wherever they stand ("3 4" reads 34, " - 3.5e2" reads -350); then an
// optional sign, digits, an optional "." with digits and an optional exponent
// (E or D, optional sign, digits) are taken; "&H" and "&O" introduce
// hexadecimal and octal digits (a value up to FFFF is a 16-bit integer, so
// "&HFFFF" reads -1; up to FFFFFFFF a 32-bit one). Reading stops at the first
// other character (a NUL, a comma, a letter); a text without a leading number
// reads 0. "." is the decimal mark whatever the locale.
// Throws OverflowError beyond the range of a double or of 32-bit hex/octal.
double Val(std::string_view text);

// The whole text as a number with `decimalMark` as decimal mark: surrounding
// blanks allowed, an optional sign, digits with at most one decimal mark (at
// least one digit), an optional exponent; or "&H"/"&O" digits. Anything else,
// an empty text included, is not a number (false / TypeMismatchError).
bool IsNumeric(std::string_view text, char decimalMark = '.');
double ToNumber(std::string_view text, char decimalMark = '.');

// ---------------------------------------------------------------- numbers to integers

// Nearest whole number, an exact half going to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0, -2.5 -> -2).
double RoundHalfEven(double v);

// Nearest 16-bit / 32-bit integer, halves to even; OverflowError outside the
// range after rounding (32767.5 rounds to 32768 and overflows; NaN overflows).
int16_t CInt(double v);
int32_t CLng(double v);

// Largest whole number not above v (Int(-2.5) = -3); whole part toward zero
// (Fix(-2.5) = -2).
double Int(double v);
double Fix(double v);

// ---------------------------------------------------------------- numbers to text

// The runtime's number text: a leading blank for 0 and above ("-" for
// negatives), "." as decimal point, no digit before the point of a magnitude
// below 1 (" .5", "-.25"), up to 15 significant digits for a 64-bit value and
// 7 for a 32-bit one, trailing zeros dropped, exponent form outside
// 1E-04 .. 1E+15 (1E+07 for 32-bit values) as in " 1.5E-05".
std::string Str(double v);
std::string Str(float v);
template <std::integral T> std::string Str(T v) {
    return Str(static_cast<double>(v));
}

// The general number text of the system: as Str without the leading blank,
// with a 0 before the point below 1 ("0.5", "-0.7071068") and `decimalMark`.
std::string CStr(double v, char decimalMark = '.');
std::string CStr(float v, char decimalMark = '.');
template <std::integral T> std::string CStr(T v, char decimalMark = '.') {
    return CStr(static_cast<double>(v), decimalMark);
}

// Upper-case hexadecimal digits of the value as a 32-bit integer
// (Hex(255) = "FF", Hex(-1) = "FFFFFFFF").
std::string Hex(int32_t v);

// A number through a user pattern:
//   "0"  a digit always shown (leading zeros kept: 12.5 with "0000.000" is
//        "0012.500");
//   "#"  a digit shown only where significant (0 with "###" is "", 0.5 with
//        "###.00" is ".50", 12 with "#0.##" is "12.", the point is kept);
//   "."  the decimal point, written as `decimalMark`;
//   ","  between digit places of the whole part: groups of three, written as
//        `groupMark`;
//   "%"  the value times 100; "\x" and "text in quotes" are literal, and so is
//        any other character (blanks included);
//   ";"  separates the sections for positive;negative;zero values (a
//        negative section gets the magnitude, without a sign).
// All digits of the whole part are written (more than the pattern has go in
// front). The value is rounded to the pattern's decimals with halves away
// from zero, on its 15 (64-bit) or 7 (32-bit) significant decimal digits, so
// 1.005 with "0.00" gives 1.01. A negative value gets "-" right before its
// first digit, after the pattern's leading literals ("   0.00" of -1.5 is
// "   -1.50"), also when it rounds to zero (-0.0004 with "0.000" is
// "-0.000"). An empty pattern gives CStr. No exponent patterns.
std::string Format(double v, std::string_view pattern, char decimalMark = '.',
                   char groupMark = ',');
std::string Format(float v, std::string_view pattern, char decimalMark = '.', char groupMark = ',');
template <std::integral T>
std::string Format(T v, std::string_view pattern, char decimalMark = '.', char groupMark = ',') {
    return Format(static_cast<double>(v), pattern, decimalMark, groupMark);
}

// A calendar time for FormatDate.
struct DateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};
// The local time of a POSIX time (seconds since 1970).
DateTime LocalDateTime(long long posixSeconds);
// Date and time patterns: yyyy (4-digit year), yy, mm / m (month; minutes
// right after an hour), dd / d, hh / h, nn / n (minutes), ss / s; "\x" and
// quoted text literal, other characters as they stand. "yymmdd.hhmmss" of
// 1999-04-21 15:00:00 gives "990421.150000".
std::string FormatDate(const DateTime& t, std::string_view pattern);

// ---------------------------------------------------------------- text

enum CompareMethod : int { vbBinaryCompare = 0, vbTextCompare = 1 };

// Characters are UTF-8 sequences: every byte that is not a continuation byte
// (10xxxxxx) begins one. All positions are 1-based.
size_t Len(std::string_view s);
// `length` characters from character `start` (the rest of the text when
// length is omitted or runs past the end; "" when start lies past the end).
// InvalidCallError for start < 1 or length < 0.
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
std::string Left(std::string_view s, long length);
std::string Right(std::string_view s, long length);
// Position of the first `find` in `s` at or after character `start`, 0 when
// none; an empty `find` gives `start` (0 when start lies past the end + 1), an
// empty `s` gives 0. vbTextCompare ignores the case of ASCII letters.
// InvalidCallError for start < 1.
long InStr(std::string_view s, std::string_view find, CompareMethod compare = vbBinaryCompare);
long InStr(long start, std::string_view s, std::string_view find,
           CompareMethod compare = vbBinaryCompare);

// Blanks (character 32 only; tabs stay) removed at both ends / the left / the
// right.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// ASCII letters changed; other characters as they are.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);

std::string Space(long count);
std::string RepeatChar(long count, char c);

// A fixed-width field of `width` characters: LSet left-aligns (blanks after),
// RSet right-aligns (blanks before); a longer text keeps its first `width`
// characters in both.
std::string LSet(std::string_view s, long width);
std::string RSet(std::string_view s, long width);

// Length of the well-formed UTF-8 sequence at the start of `s` (1 to 4), or
// 0 when `s` is empty or does not begin with one (a stray continuation byte,
// an overlong form, a surrogate, a value beyond U+10FFFF, a cut sequence).
size_t Utf8SequenceLength(std::string_view s);
// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);
// The text with every byte that begins no well-formed sequence replaced by
// U+FFFD, the replacement character.
std::string ToValidUtf8(std::string_view s);

// Every occurrence of `find` replaced, left to right, without rescanning the
// replacement; an empty `find` changes nothing.
std::string Replace(std::string_view s, std::string_view find, std::string_view with);

} // namespace platform::basic
