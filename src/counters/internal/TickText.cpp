/*
 * Formats 32-bit floats through std::to_chars, so the process locale plays no part and the caller
 * chooses the decimal mark. FormatFixed replaces the caller's string, while AppendGeneral adds to
 * it. PlainPatternPlaces yields the number of places FormatFixed takes; its -1 is a refusal, not a
 * count.
 */
#include "counters/internal/TickText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace counters::internal {

void FormatFixed(std::string& out, float value, int places, char decimalMark) {
    out.clear();
    const double v = value;
    if (std::isnan(v)) {
        out.append("NaN");
        return;
    }
    if (v < 0) out.push_back('-');
    const double m = std::fabs(v);
    // Digits scaled by 10^places, rounded on the 7-significant-digit text.
    char digits[80];
    int n = 0;
    if (m != 0 && std::isfinite(m)) {
        char sci[40];
        // Precision 6 gives seven significant digits, so the first rounding happens here.
        auto r = std::to_chars(sci, sci + sizeof sci, m, std::chars_format::scientific, 6);
        const char* e =
            static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(r.ptr - sci)));
        int exponent = 0;
        // from_chars does not accept a leading plus, so it is stepped over.
        std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exponent);
        char mant[16];
        int mn = 0;
        for (const char* c = sci; c < e; ++c)
            if (*c != '.') mant[mn++] = *c;
        // Digits to keep: 12.345 with 2 places has mantissa 1234500 and exponent 1, so 4 are kept;
        // the next is 5, and 1234 becomes 1235, giving "12.35".
        long keep = static_cast<long>(exponent) + places + 1;
        if (keep > 70) keep = 70;
        // With keep 0 only a carry can appear: 0.005 with 2 places gives "0.01". A negative keep
        // leaves zero.
        if (keep >= 0) {
            bool up = keep < mn && mant[keep] >= '5';
            for (long i = 0; i < keep; ++i)
                digits[n++] = i < mn ? mant[i] : '0';
            if (up) {
                int i = n;
                while (i > 0 && digits[i - 1] == '9')
                    digits[--i] = '0';
                if (i == 0) {
                    // The carry ran through every digit: 9.99 with 1 place goes from 99 to 100,
                    // giving "10.0".
                    std::memmove(digits + 1, digits, static_cast<size_t>(n));
                    digits[0] = '1';
                    ++n;
                } else {
                    ++digits[i - 1];
                }
            }
        }
    }
    // Whole part (at least "0"), then the fraction padded with zeros in front.
    const int whole = n - places;
    if (whole <= 0)
        out.push_back('0');
    else
        out.append(digits, static_cast<size_t>(whole));
    if (places > 0) {
        out.push_back(decimalMark);
        for (int i = 0; i < places; ++i) {
            int k = whole + i;
            out.push_back(k >= 0 && k < n ? digits[k] : '0');
        }
    }
}

void AppendGeneral(std::string& out, float value, char decimalMark) {
    const double v = value;
    if (std::isnan(v)) {
        out.append("NaN");
        return;
    }
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::general, 7);
    // The sign comes from the comparison, so negative zero gets none.
    if (v < 0) out.push_back('-');
    for (char* c = buf; c < r.ptr; ++c) {
        char ch = *c == 'e' ? 'E' : *c == '.' ? decimalMark : *c;
        out.push_back(ch);
    }
}

// "0.000" gives 3, "0" and "0." give 0, "00.0" gives -1.
int PlainPatternPlaces(const std::string& pattern) {
    size_t b = pattern.find_first_not_of(' ');
    size_t e = pattern.find_last_not_of(' ');
    if (b == std::string::npos) return -1;
    if (pattern[b] != '0') return -1;
    size_t i = b + 1;
    if (i > e) return 0;
    if (pattern[i] != '.') return -1;
    int places = 0;
    for (++i; i <= e; ++i) {
        if (pattern[i] != '0') return -1;
        ++places;
    }
    return places;
}

} // namespace counters::internal
