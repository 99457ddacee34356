#include "drawfiles/NumberForms.h"

#include "platform/basic/Basic.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace drawfiles {

namespace pb = platform::basic;

namespace {
// "-0.0", "-0", "-.0" and the like lose their sign.
std::string Unsigned0(std::string s) {
    if (s.empty() || s[0] != '-') return s;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] != '0' && s[i] != '.') return s;
    return s.substr(1);
}
} // namespace

std::string Fixed4(double v) {
    return Unsigned0(pb::Format(v, "####0.0###", '.'));
}

std::string Fixed4(float v) {
    return Unsigned0(pb::Format(v, "####0.0###", '.'));
}

std::string FixedText(double v) {
    if (v == 0) return "0.0"; // no "-0"
    char text[400];           // a double's longest fixed text is below 330 characters
    const auto r = std::to_chars(std::begin(text), std::end(text), v, std::chars_format::fixed);
    std::string s(text, r.ec == std::errc() ? r.ptr : text);
    if (s.find_first_not_of("-0123456789") == std::string::npos) s += ".0";
    return s;
}

std::string ShownDigits(float v) {
    // The double nearest the seven digits prints back as those digits.
    if (!std::isfinite(v)) return FixedText(v);
    return FixedText(pb::Val(pb::Str(v)));
}

std::string HalfOfShown(float v) {
    // Halving the double of the digits is exact, and so is its text.
    if (!std::isfinite(v)) return FixedText(v);
    return FixedText(pb::Val(pb::Str(v)) / 2);
}

std::string Padded(const std::string& text) {
    return (text.empty() || text[0] != '-' ? " " + text : text) + " ";
}

std::string PlainSingle(float v) {
    if (v == 0) return "0";
    return Unsigned0(pb::CStr(v, '.'));
}

std::string FourDecimal(float v) {
    return PlainSingle(static_cast<float>(pb::Val(Fixed4(v))));
}

} // namespace drawfiles
