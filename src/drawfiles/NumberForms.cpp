#include "drawfiles/NumberForms.h"

#include "platform/basic/Basic.h"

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

std::string PaddedSingle(float v) {
    if (v == 0) v = 0; // no "-0"
    std::string s = pb::Str(v);
    if (s.size() > 1 && s[0] == '-' && Unsigned0(s) != s) s = " " + Unsigned0(s);
    return s + " ";
}

std::string PlainSingle(float v) {
    if (v == 0) return "0";
    return Unsigned0(pb::CStr(v, '.'));
}

std::string FourDecimal(float v) {
    return PlainSingle(static_cast<float>(pb::Val(Fixed4(v))));
}

} // namespace drawfiles
