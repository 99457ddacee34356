// Format with user number patterns and FormatDate with date patterns, as the
// old runtime wrote them.
#include "platform/basic/Basic.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

namespace platform::basic {
namespace {

// Writes numbers and dates as text under patterns. For a number, formatNumber picks one of the
// pattern's sections by sign, parseSection turns it into token lists on either side of the decimal
// point, and render fills their places with digits that scaledDigits has already rounded. Dates
// take a separate path: FormatDate scans its pattern once from left to right and writes the fields
// of a DateTime, which LocalDateTime can supply. Nothing is kept between calls.
struct Token {
    enum Kind { Zero, Hash, Point, Literal } kind;
    std::string text; // Literal only
};

struct Section {
    std::vector<Token> whole;    // tokens before the decimal point
    std::vector<Token> fraction; // tokens after it
    bool hasPoint = false;
    bool grouping = false;
    bool percent = false;
    // Counts of Zero and Hash tokens in each list, literals left out; render relies on them
    // matching the lists.
    int wholePlaces = 0, fractionPlaces = 0;
    bool HasPlaces() const { return wholePlaces + fractionPlaces > 0; }
};

// Splits at ';' outside quotes and escapes.
std::vector<std::string_view> splitSections(std::string_view pattern) {
    std::vector<std::string_view> out;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && !quoted)
            ++i;
        else if (c == ';' && !quoted) {
            out.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is added even when empty, so the result has at least one section and
    // formatNumber may read sections[0] unasked.
    out.push_back(pattern.substr(start));
    return out;
}

// Quoted and escaped characters become literals before the other tests see them, so a quoted "%"
// does not scale the number.
Section parseSection(std::string_view p) {
    Section s;
    // Adjacent literal text is joined into one token, on the side of the point reached so far.
    auto literal = [&](std::string text) {
        auto& list = s.hasPoint ? s.fraction : s.whole;
        if (!list.empty() && list.back().kind == Token::Literal)
            list.back().text += text;
        else
            list.push_back({Token::Literal, std::move(text)});
    };
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') {
            size_t end = p.find('"', i + 1);
            // An unclosed quote runs to the end of the section.
            if (end == std::string_view::npos) end = p.size();
            literal(std::string(p.substr(i + 1, end - i - 1)));
            i = end;
        } else if (c == '\\') {
            if (i + 1 < p.size()) literal(std::string(1, p[++i]));
        } else if (c == '0' || c == '#') {
            Token t{c == '0' ? Token::Zero : Token::Hash, {}};
            if (s.hasPoint) {
                s.fraction.push_back(t);
                ++s.fractionPlaces;
            } else {
                s.whole.push_back(t);
                ++s.wholePlaces;
            }
        } else if (c == '.' && !s.hasPoint) {
            s.hasPoint = true;
        } else if (c == ',' && !s.hasPoint && s.wholePlaces > 0) {
            // A comma counts as grouping only after a whole place and before the point; elsewhere
            // it is written as it stands.
            s.grouping = true;
        } else {
            // The percent sign both sets the scaling and stays in the text.
            if (c == '%') s.percent = true;
            literal(std::string(1, c));
        }
    }
    return s;
}

// |v| times 10^places, rounded to a whole number with halves away from zero,
// as decimal digits without leading zeros ("" for 0). The value is first
// taken to `significant` decimal digits, so binary neighbours of a decimal
// half (1.005) round as the decimal they print as.
std::string scaledDigits(double magnitude, int significant, int places) {
    if (magnitude == 0.0 || !std::isfinite(magnitude)) return {};
    char buf[64];
    // 1.005 at 15 digits and 2 places prints as 1.00500000000000e+00. Three digits are kept, the
    // next is 5, and "100" becomes "101", which render writes as 1.01.
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           significant - 1);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    size_t e = text.find('e');
    int exponent = 0;
    // from_chars accepts no leading plus, so it is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                    exponent);
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    // Digit k of `digits` weighs 10^(exponent - k); keep those down to 10^-places.
    long keep = static_cast<long>(exponent) + places + 1;
    // Here the value is below a tenth of the last place and rounds to 0. With keep at 0 the first
    // digit still decides: 0.5 at no places gives "1".
    if (keep < 0) return {};
    bool up = keep < static_cast<long>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
    if (keep < static_cast<long>(digits.size()))
        digits.resize(static_cast<size_t>(keep));
    else
        digits.append(static_cast<size_t>(keep) - digits.size(), '0');
    if (up) {
        size_t i = digits.size();
        // The carry runs left through nines: 9.995 at 2 places keeps "999", turns it into "000"
        // and gains a leading 1, giving "1000".
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    size_t nz = digits.find_first_not_of('0');
    return nz == std::string::npos ? std::string() : digits.substr(nz);
}

std::string group(const std::string& digits, char groupMark) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A mark goes in wherever the digits still to come are a multiple of three: "1234567"
        // becomes 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += groupMark;
        out += digits[i];
    }
    return out;
}

std::string render(const Section& s, double magnitude, bool negative, int significant,
                   char decimalMark, char groupMark) {
    if (s.percent) magnitude *= 100.0;
    // A section without places writes only its literals, with the sign in front; no digits and no
    // decimal mark appear.
    if (!s.HasPlaces()) {
        std::string out = negative ? "-" : "";
        for (const Token& t : s.whole)
            out += t.text;
        for (const Token& t : s.fraction)
            out += t.text;
        return out;
    }
    // The last fractionPlaces digits are the fraction. 0.05 under "0.00" gives "5", which is
    // filled up on the left to "05" and leaves the whole part empty.
    std::string all = scaledDigits(magnitude, significant, s.fractionPlaces);
    std::string whole, fraction;
    if (all.size() > static_cast<size_t>(s.fractionPlaces)) {
        whole = all.substr(0, all.size() - static_cast<size_t>(s.fractionPlaces));
        fraction = all.substr(whole.size());
    } else {
        fraction = std::string(static_cast<size_t>(s.fractionPlaces) - all.size(), '0') + all;
    }

    // Whole part: every place from the leftmost "0" on shows a digit.
    int required = 0;
    for (size_t i = 0, place = 0; i < s.whole.size(); ++i) {
        if (s.whole[i].kind == Token::Literal) continue;
        if (s.whole[i].kind == Token::Zero) {
            // For "#00" the first "0" is the second of three places, so two digits are required
            // and 5 shows as 05.
            required = s.wholePlaces - static_cast<int>(place);
            break;
        }
        ++place;
    }
    std::string out;
    size_t signAt = std::string::npos;
    int placeFromRight = s.wholePlaces; // place index counted from the right, +1
    bool firstPlace = true;
    for (const Token& t : s.whole) {
        if (t.kind == Token::Literal) {
            out += t.text;
            continue;
        }
        --placeFromRight;
        std::string text;
        // With grouping the first place writes the entire number and the later places nothing. 5
        // under "0,000" is filled to "0005" and shows as 0,005.
        if (s.grouping) {
            // All digits at the leftmost place, grouped by threes.
            if (firstPlace) {
                std::string d = whole;
                if (static_cast<int>(d.size()) < required)
                    d.insert(0, static_cast<size_t>(required) - d.size(), '0');
                text = group(d, groupMark);
            }
        } else {
            size_t n = whole.size();
            size_t p = static_cast<size_t>(placeFromRight);
            // Digits beyond the pattern's places go out at the first place, so none are lost:
            // 12345 under "00-00" gives 123-45.
            if (firstPlace && n > static_cast<size_t>(s.wholePlaces))
                text = whole.substr(0, n - static_cast<size_t>(s.wholePlaces)); // extra digits
            if (p < n)
                text += whole[n - 1 - p];
            else if (placeFromRight < required)
                text += '0';
        }
        firstPlace = false;
        // The sign belongs before the first digit, after any leading literal: -5 under "$0" gives
        // $-5.
        if (!text.empty() && signAt == std::string::npos) signAt = out.size();
        out += text;
    }
    // With no whole digit the sign goes before the decimal mark: -0.5 under "#.00" gives -.50.
    if (signAt == std::string::npos) signAt = out.size();

    // The mark follows from the pattern alone, so 2 under "0.##" gives "2.".
    if (s.hasPoint) out += decimalMark;
    int lastZero = 0;
    for (int i = 0, place = 0; i < static_cast<int>(s.fraction.size()); ++i) {
        if (s.fraction[static_cast<size_t>(i)].kind == Token::Literal) continue;
        ++place;
        if (s.fraction[static_cast<size_t>(i)].kind == Token::Zero) lastZero = place;
    }
    // Trailing zeros are dropped back to the last "0" place. Under "0.0##", 1.25 has the fraction
    // "250" and shows 1.25, while 2 shows 2.0.
    size_t shown = fraction.find_last_not_of('0');
    shown = shown == std::string::npos ? 0 : shown + 1;
    if (shown < static_cast<size_t>(lastZero)) shown = static_cast<size_t>(lastZero);
    size_t place = 0;
    for (const Token& t : s.fraction) {
        if (t.kind == Token::Literal)
            out += t.text;
        else if (place++ < shown)
            out += fraction[place - 1];
    }
    // The sign is inserted last; text added after signAt has not moved that position.
    if (negative) out.insert(signAt, 1, '-');
    return out;
}

std::string formatNumber(double v, int significant, std::string_view pattern, char decimalMark,
                         char groupMark) {
    // The float overload passes 7 significant digits, so that value picks the single-precision
    // CStr.
    if (pattern.empty() || !std::isfinite(v))
        return significant == 7 ? CStr(static_cast<float>(v), decimalMark) : CStr(v, decimalMark);
    auto sections = splitSections(pattern);
    bool negative = v < 0;
    double magnitude = std::fabs(v);
    std::string_view chosen = sections[0];
    // An empty second section falls back to the first and keeps the minus sign: -5 under "0.0;"
    // gives -5.0.
    if (negative && sections.size() > 1 && !sections[1].empty()) {
        chosen = sections[1];
        negative = false; // the negative section writes its own sign, if any
    } else if (v == 0 && sections.size() > 2 && !sections[2].empty()) {
        chosen = sections[2];
    }
    return render(parseSection(chosen), magnitude, negative, significant, decimalMark, groupMark);
}

std::string padded(int v, size_t width) {
    std::string s = std::to_string(v);
    // The width is a minimum; longer numbers are not cut.
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

} // namespace

std::string Format(double v, std::string_view pattern, char decimalMark, char groupMark) {
    return formatNumber(v, 15, pattern, decimalMark, groupMark);
}

std::string Format(float v, std::string_view pattern, char decimalMark, char groupMark) {
    // Seven digits hide the tail that widening adds: 0.1f becomes about 0.10000000149 as a double
    // but is still taken as 0.1.
    return formatNumber(v, 7, pattern, decimalMark, groupMark);
}

DateTime LocalDateTime(long long posixSeconds) {
    std::time_t t = static_cast<std::time_t>(posixSeconds);
    std::tm tm{};
    // localtime_r fills the caller's own struct, so no static buffer is shared between threads. It
    // counts years from 1900 and months from 0, hence the additions below.
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatDate(const DateTime& t, std::string_view pattern) {
    std::string out;
    bool afterHour = false; // an "m" right after an hour means minutes
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (c == '"') {
            size_t end = pattern.find('"', i + 1);
            if (end == std::string_view::npos) end = pattern.size();
            out += pattern.substr(i + 1, end - i - 1);
            // After an unclosed quote this moves past the end and stops the loop.
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < pattern.size()) out += pattern[i + 1];
            i += 2;
            continue;
        }
        size_t run = 1;
        if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 'n' || lc == 's') {
            while (i + run < pattern.size() &&
                   (pattern[i + run] == c || pattern[i + run] == (c ^ 0x20)))
                ++run;
        }
        // Apart from years, runs longer than two letters are written like two.
        size_t w = run >= 2 ? 2 : 1;
        switch (lc) {
        case 'y':
            if (run >= 4)
                out += padded(t.year, 4);
            else if (run >= 2)
                out += padded(t.year % 100, 2);
            else {
                // A single "y" is the day of the year. mktime works out tm_yday from the date, 31
                // for 1 February, which is written as 32. Noon keeps an hour's daylight saving
                // shift from changing the day.
                std::tm tm{};
                tm.tm_year = t.year - 1900;
                tm.tm_mon = t.month - 1;
                tm.tm_mday = t.day;
                tm.tm_hour = 12;
                std::mktime(&tm);
                out += std::to_string(tm.tm_yday + 1);
            }
            break;
        case 'm':
            // In "yyyy-mm-dd hh:mm" the first "mm" is the month and the second the minutes.
            out += padded(afterHour ? t.minute : t.month, w);
            break;
        case 'd':
            out += padded(t.day, w);
            break;
        case 'h':
            out += padded(t.hour, w);
            break;
        case 'n':
            out += padded(t.minute, w);
            break;
        case 's':
            out += padded(t.second, w);
            break;
        default:
            out += c;
            break;
        }
        // Other characters leave the flag alone, so the colon in "h:m" does not break the link;
        // the next date or time letter other than "h" clears it.
        if (lc == 'h')
            afterHour = true;
        else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'n' || lc == 's')
            afterHour = false;
        i += run;
    }
    return out;
}

} // namespace platform::basic
