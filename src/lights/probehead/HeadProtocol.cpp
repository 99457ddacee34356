/*
 * Converts between angle texts and the head's serial commands and replies, and reads the head's
 * settings, using free functions that keep no state between calls. PlanTurn builds the outgoing
 * command and ParseProbeHeadReply judges the whole receive buffer afresh on each call, so an
 * Incomplete result only means more characters are needed. The texts of an accepted reply are the
 * baseline, headA and headB, against which PlanTurn and PH10ParseStringManualInput leave out an
 * axis. Replies and part-program lines share PlainNumber and OnGrid as their test of an angle.
 */
#include "lights/probehead/HeadProtocol.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cmath>

namespace lights::probehead {

namespace b = platform::basic;

namespace {
constexpr char kCR = '\r';

// The whole text as a plain decimal number (no blanks, signs only in front,
// no exponent or hexadecimal forms).
std::optional<double> PlainNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone sign or point gets this far without a digit and is no number.
    if (!digits) return std::nullopt;
    // Hundreds of digits read beyond a double: no angle.
    return b::NumberChecked(text);
}

// Works in tenths so that the 7.5 step becomes the whole number 75: -172.5 gives -1725, which is
// -23 steps. The difference test refuses finer values, since 7.55 gives 75.5 and no whole number
// lies close enough.
bool OnGrid(double v) {
    const auto tenths = b::CheckedInt32(v * 10);
    return tenths && *tenths % 75 == 0 && std::fabs(*tenths - v * 10) < 1e-9;
}

// One profile read with its own buffer; NUL characters removed.
std::string ReadProbeSetting(const std::string& key, const std::string& def,
                             const std::string& iniFile) {
    std::string v = platform::profile::GetPrivateProfileString("Probe", key, def, 256, iniFile);
    v.erase(std::remove(v.begin(), v.end(), '\0'), v.end());
    return v;
}
} // namespace

std::string AngleText(double angle) {
    return b::Format(angle, "##0.0");
}

// Each entry is multiplied out from its index, so no rounding builds up; index 14 gives 105.0.
std::vector<std::string> AngleListA() {
    std::vector<std::string> list;
    for (int i = 0; i <= 14; ++i)
        list.push_back(AngleText(kStep * i));
    return list;
}

std::vector<std::string> AngleListB() {
    std::vector<std::string> list;
    for (int w = 0; w <= 48; ++w)
        list.push_back(AngleText(kStep * w - 180));
    return list;
}

std::optional<double> AngleValue(std::string_view text, bool axisA) {
    const auto v = PlainNumber(b::Trim(text));
    if (!v) return std::nullopt;
    const double lo = axisA ? kMinA : kMinB, hi = axisA ? kMaxA : kMaxB;
    if (*v < lo || *v > hi || !OnGrid(*v)) return std::nullopt;
    return *v == 0 ? 0.0 : *v; // no negative zero
}

// A refused text leaves the field at its default and is added to the refused list. ProbeType must
// be a number as a whole.
ProbeSettings ReadProbeSettings(const std::string& iniFile) {
    ProbeSettings s;
    const std::string type = b::Trim(ReadProbeSetting("ProbeType", "0", iniFile));
    const auto n = b::NumberChecked(type);
    const auto t = n ? b::CheckedInt16(b::Fix(*n)) : std::nullopt;
    if (t)
        s.ProbeType = *t;
    else
        s.refused.push_back("[Probe] ProbeType \"" + type + "\"");
    // Port and baud take the leading number of their text.
    const std::string port = ReadProbeSetting("PH10PortNo", "1", iniFile);
    if (const auto p = b::ValChecked(port); p && b::CheckedInt16(b::Fix(*p)) && *p >= 1)
        s.PH10PortNo = *b::CheckedInt16(b::Fix(*p));
    else
        s.refused.push_back("[Probe] PH10PortNo \"" + port + "\"");
    const std::string baud = ReadProbeSetting("PH10Baud", "9600", iniFile);
    if (const auto v = b::ValChecked(baud); v && b::CheckedInt32(b::Fix(*v)) && *v >= 1)
        s.PH10Baud = *b::CheckedInt32(b::Fix(*v));
    else
        s.refused.push_back("[Probe] PH10Baud \"" + baud + "\"");
    return s;
}

TurnCommand PlanTurn(std::string_view a, std::string_view bText, std::string_view headA,
                     std::string_view headB) {
    TurnCommand t;
    // The wanted axes are bits, 1 for A and 2 for B, so the two tests add up to 3 when both
    // differ.
    if (!a.empty() && a != headA) t.want = 1;
    if (!bText.empty() && bText != headB) t.want += 2;
    // An axis whose text is no angle within the head's reach is not sent.
    const auto va = b::ValChecked(a, {kMinA, kMaxA}), vb = b::ValChecked(bText, {kMinB, kMaxB});
    // Clearing the bit here also keeps the lines below from reading a value that does not exist.
    if (!va) t.want &= ~1;
    if (!vb) t.want &= ~2;
    const std::string ta = t.want & 1 ? "A" + AngleText(*va) : "";
    const std::string tb = t.want & 2 ? "B" + AngleText(*vb) : "";
    // One CR ends the angles and "U" with its own CR follows. With the head at "0.0" and "0.0", a
    // "7.5" and an empty B give "A7.5", CR, "U", CR.
    if (t.want != 0) t.text = ta + tb + kCR + "U" + kCR;
    return t;
}

HeadReply ParseProbeHeadReply(std::string_view buffer) {
    HeadReply r;
    const size_t q = buffer.find('?');
    // Tested before the angles, because a refusal may hold neither letter and would otherwise stay
    // Incomplete.
    if (q != std::string_view::npos && buffer.find(kCR, q) != std::string_view::npos) {
        r.kind = HeadReply::Rejected;
        return r;
    }
    const size_t pa = buffer.find('A'), pb = buffer.find('B');
    if (pa == std::string_view::npos || pb == std::string_view::npos) return r;
    // The search starts at "B", so a CR left over from earlier characters does not end the reply.
    const size_t cr = buffer.find(kCR, pb);
    if (cr == std::string_view::npos) return r;
    // A "?" still found here stands after the closing CR, as one with a CR behind it has already
    // returned.
    if (q != std::string_view::npos || pa > pb) {
        r.kind = HeadReply::Rejected;
        return r;
    }
    r.a = std::string(buffer.substr(pa + 1, pb - pa - 1));
    r.b = std::string(buffer.substr(pb + 1, cr - pb - 1));
    if (AngleValue(r.a, true) && AngleValue(r.b, false)) {
        r.kind = HeadReply::Accepted;
    } else {
        // Clears both texts, so a rejected reply carries no angles.
        r = {};
        r.kind = HeadReply::Rejected;
    }
    return r;
}

// Refuses "07.5" and "00.0" but passes "0.0"; an empty text passes here and fails the length
// check.
bool CheckAngleLead(std::string_view text) {
    if (!text.empty() && text[0] == '+') return false;
    if (!text.empty() && text[0] == '0' && text.substr(0, 2) != "0.") return false;
    return true;
}

bool CheckAngleDigits(std::string_view text, size_t minLength, size_t maxLength) {
    return text.size() >= minLength && text.size() <= maxLength && text.size() >= 2 &&
           text[text.size() - 2] == '.';
}

// The upper bound comes first in the parameters. Blanks are not trimmed, unlike in AngleValue.
bool CheckAngleRange(std::string_view text, double max, double min) {
    const auto v = PlainNumber(text);
    return v && *v >= min && *v <= max && OnGrid(*v);
}

bool PH10ParseStringManualInput(std::string_view text, std::string_view headA,
                                std::string_view headB, std::string& a, std::string& bOut) {
    const std::string s = b::UCase(b::Trim(text));
    if (s.substr(0, 5) != "G10 A") return false;
    const size_t pa = s.find('A'), pb = s.find('B');
    if (pa == std::string::npos || pb == std::string::npos || pa >= pb) return false;
    // If the A value has no point, both searches find B's point and the equal positions refuse the
    // line, as with "G10 A90 B7.5".
    const size_t da = s.find('.', pa), db = s.find('.', pb);
    if (da == std::string::npos || db == std::string::npos || da >= db) return false;
    // This still includes the blank before "B": "G10 A7.5 B-90.0" gives "7.5 " here.
    std::string ta = s.substr(pa + 1, pb - pa - 1);
    const std::string tb = s.substr(pb + 1);
    // One blank between the A value and "B", no other.
    if (ta.empty() || ta.find(' ') != ta.size() - 1) return false;
    ta.pop_back();
    if (tb.find(' ') != std::string::npos) return false;
    // Minus zero equals 0 and would pass the range check, so signed zeros are stopped by their
    // text. This also catches "-07.5", whose sign hides the leading zero from CheckAngleLead.
    if (ta.substr(0, 1) == "-" || tb.substr(0, 2) == "-0") return false;
    if (!CheckAngleLead(ta) || !CheckAngleLead(tb)) return false;
    // The longest texts are "105.0" for A and "-180.0" for B.
    if (!CheckAngleDigits(ta, 3, 5) || !CheckAngleDigits(tb, 3, 6)) return false;
    if (!CheckAngleRange(ta, kMaxA, kMinA) || !CheckAngleRange(tb, kMaxB, kMinB)) return false;
    // Written only after every check has passed. Two empty results with true mean a valid line
    // that needs no turn.
    a = ta == headA ? std::string() : ta;
    bOut = tb == headB ? std::string() : tb;
    return true;
}

} // namespace lights::probehead
