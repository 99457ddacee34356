// Number <-> text conversions of the old runtime: Val, IsNumeric/ToNumber,
// CInt/CLng, Int/Fix, Str/CStr, Hex.
#include "platform/basic/Basic.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace platform::basic {
namespace {

// Text to double in the C locale whatever the process locale is (Qt sets the
// user's locale at start, which would make strtod expect a comma).
double cNumber(const std::string& s, bool* overflow) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    errno = 0;
    double v = strtod_l(s.c_str(), nullptr, cLocale);
    *overflow = errno == ERANGE && std::isinf(v);
    return v;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int digitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Hexadecimal or octal digits as the runtime types them: up to 16 bits a
// 16-bit integer, up to 32 bits a 32-bit one. `any` tells whether a digit
// was there.
double radixValue(std::string_view digits, int base, bool* any) {
    uint64_t v = 0;
    *any = false;
    for (char c : digits) {
        int d = digitValue(c, base);
        if (d < 0) break;
        *any = true;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) throw OverflowError();
    }
    if (v <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(v));
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Length of the decimal number at the start of s (sign, digits, point,
// exponent with E or D), 0 when s does not begin with one. An exponent
// marker without digits is not part of the number ("1e" reads 1).
size_t decimalPrefix(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j]))
            ++j, ++expDigits;
        if (expDigits > 0) i = j;
    }
    return i;
}

// The decimal number text in a form strtod reads: exponent D as E.
double parseDecimal(std::string_view s) {
    std::string t(s);
    for (char& c : t)
        if (c == 'd' || c == 'D') c = 'e';
    bool overflow = false;
    double v = cNumber(t, &overflow);
    if (overflow) throw OverflowError();
    return v;
}

// Radix prefix "&H" / "&O" at the start of s: its base, else 0.
int radixOf(std::string_view s) {
    if (s.size() < 2 || s[0] != '&') return 0;
    if (s[1] == 'h' || s[1] == 'H') return 16;
    if (s[1] == 'o' || s[1] == 'O') return 8;
    return 0;
}

// Digits of |v| with `precision` significant digits in the %G style,
// locale-free: "1.5E-05", "123.25", "1E+15".
std::string generalText(double v, int precision) {
    char buf[64];
    auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    if (auto e = s.find('e'); e != std::string::npos) s[e] = 'E';
    return s;
}

std::string numberText(double v, int precision, bool leadingBlank, bool leadingZero,
                       char decimalMark) {
    if (std::isnan(v)) return "NaN";
    std::string body = generalText(v, precision);
    if (!leadingZero && body.size() > 1 && body[0] == '0' && body[1] == '.') body.erase(0, 1);
    if (decimalMark != '.')
        if (auto p = body.find('.'); p != std::string::npos) body[p] = decimalMark;
    // Negative zero prints as zero.
    if (v < 0) return "-" + body;
    return leadingBlank ? " " + body : body;
}

} // namespace

double Val(std::string_view text) {
    // Blanks, tabs and line feeds do not count, wherever they stand.
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == '\0') break;
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    }
    if (int base = radixOf(s)) {
        bool any = false;
        double v = radixValue(std::string_view(s).substr(2), base, &any);
        return any ? v : 0.0;
    }
    size_t n = decimalPrefix(s);
    return n == 0 ? 0.0 : parseDecimal(std::string_view(s).substr(0, n));
}

bool IsNumeric(std::string_view text, char decimalMark) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return false;
    size_t e = text.find_last_not_of(" \t");
    std::string s(text.substr(b, e - b + 1));
    if (int base = radixOf(s)) {
        if (s.size() == 2) return false;
        for (size_t i = 2; i < s.size(); ++i)
            if (digitValue(s[i], base) < 0) return false;
        return s.size() - 2 <= (base == 16 ? 8u : 11u);
    }
    if (decimalMark != '.') {
        if (s.find('.') != std::string::npos) return false;
        for (char& c : s)
            if (c == decimalMark) c = '.';
    }
    return decimalPrefix(s) == s.size();
}

double ToNumber(std::string_view text, char decimalMark) {
    if (!IsNumeric(text, decimalMark)) throw TypeMismatchError();
    size_t b = text.find_first_not_of(" \t");
    std::string s(text.substr(b));
    if (decimalMark != '.')
        for (char& c : s)
            if (c == decimalMark) c = '.';
    return Val(s);
}

double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double d = v - f; // exact for doubles: both share the exponent range
    if (d > 0.5) return f + 1.0;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

int16_t CInt(double v) {
    double r = RoundHalfEven(v);
    if (!(r >= -32768.0 && r <= 32767.0)) throw OverflowError();
    return static_cast<int16_t>(r);
}

int32_t CLng(double v) {
    double r = RoundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw OverflowError();
    return static_cast<int32_t>(r);
}

double Int(double v) {
    return std::floor(v);
}
double Fix(double v) {
    return std::trunc(v);
}

std::string Str(double v) {
    return numberText(v, 15, true, false, '.');
}
std::string Str(float v) {
    return numberText(v, 7, true, false, '.');
}
std::string CStr(double v, char decimalMark) {
    return numberText(v, 15, false, true, decimalMark);
}
std::string CStr(float v, char decimalMark) {
    return numberText(v, 7, false, true, decimalMark);
}

std::string Hex(int32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(v), 16);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace platform::basic
