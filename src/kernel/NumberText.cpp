#include "kernel/NumberText.h"

#include <cmath>

#include "platform/basic/Basic.h"

namespace kernel {

namespace pb = platform::basic;

namespace {

// The negative text: the formatted value centred in 9 characters; `pad` is
// the number of blanks put on each side (0 when it is 9 or longer).
std::string PaddedNegative(double v, const std::string& pattern, char sep, long& pad) {
    const std::string g = pb::Trim(pb::Format(v, pattern, sep));
    const long k = 9 - static_cast<long>(pb::Len(g));
    pad = k >= 1 ? k : 0;
    return pb::Space(pad) + g + pb::Space(pad);
}

} // namespace

std::string DecimalFmtFor(int decimals) {
    switch (decimals) {
    case 2:
        return "   0.00     ";
    case 3:
        return "   0.000    ";
    case 5:
        return "   0.00000  ";
    default:
        return "   0.0000   ";
    }
}

std::string PadNumText(const std::string& valueText, const std::string& pattern, char sep) {
    const double v = pb::Val(valueText);
    if (v < 0) {
        long pad = 0;
        return " " + PaddedNegative(v, pattern, sep, pad);
    }
    // The band is chosen on the value before it is rounded by the pattern.
    if (v < 10) return pb::Format(v, "  " + pattern, sep);
    if (v < 100) return pb::Format(v, " " + pattern, sep);
    return pb::Format(v, pattern, sep);
}

std::string PadNumText2(const std::string& valueText, const std::string& pattern, char sep) {
    const double v = pb::Val(valueText);
    if (v >= 0) {
        if (v < 100) return pb::Format(v, " " + pattern, sep);
        return pb::Format(v, pattern, sep);
    }
    long pad = 0;
    std::string n = PaddedNegative(v, pattern, sep, pad);
    // Only blanks that the centring added are taken away, never a sign or digit.
    const double a = std::fabs(v);
    if (pad >= 1) {
        n.erase(0, 1);
        if (a < 10) n.pop_back();
    }
    if (a >= 100) n += " ";
    return n;
}

std::string FormatAngleText(const float& angle, const NumberTextSettings& settings) {
    if (settings.DecimalDegrees)
        return PadNumText(pb::CStr(angle), settings.DecimalFmt, settings.DecimalSeparator);

    // Rounded to the whole second shown: a 32-bit angle lies up to a few
    // thousandths of a second off its true value (90 degrees computed as
    // 89.9999924), and cutting would show the second below (89:59:59).
    const double total = std::floor(std::fabs(static_cast<double>(angle)) * 3600 + 0.5);
    const double d = pb::Fix(total / 3600);
    const double s = total - 3600 * d; // 0..3599
    const double minutes = pb::Fix(s / 60);
    const double seconds = s - 60 * minutes;

    std::string deg = pb::CStr(d);
    if (angle < 0) deg = "-" + deg;
    do {
        deg = " " + deg;
    } while (pb::Len(deg) < 6);
    return deg + ":" + pb::Format(minutes, "00") + ":" + pb::Format(seconds, "00") + "   ";
}

} // namespace kernel
