#include "kernel/MeasuSetting.h"
#include "programlines/CommandCodes.h"

#include <utility>

#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Units.h"
#include "platform/profile/Profile.h"

namespace codes = partprogram::codes;

namespace kernel {

namespace pb = platform::basic;

namespace {

struct Code {
    int box;
    const char* code;
};

// The groups in their written order.
constexpr Code kFirst[] = {{1, "X"},  {4, "Y"},  {5, "Z"},  {6, "I"},  {7, "J"},
                           {8, "K"},  {47, "H"}, {37, "U"}, {15, "D"}, {28, "G"},
                           {49, "E"}, {9, "A"},  {10, "B"}, {11, "C"}, {12, "W"},
                           {38, "Q"}, {13, "L"}, {14, "S"}, {16, "R"}, {17, "T"},
                           {18, "F"}, {19, "P"}, {39, "V"}, {40, "N"}, {48, "M"}};
constexpr Code kSecond[] = {{2, "X"},  {20, "Y"}, {21, "Z"}, {22, "I"}, {23, "J"}, {24, "K"},
                            {41, "U"}, {25, "A"}, {26, "B"}, {27, "Q"}, {29, "L"}, {30, "S"}};
constexpr Code kThird[] = {{3, "LC"},  {31, "LS"}, {32, "LL"}, {33, "SC"}, {34, "SS"}, {35, "SL"},
                           {42, "CA"}, {43, "WA"}, {44, "PA"}, {45, "VT"}, {46, "NN"}};

using platform::basic::kMmPerInch;

// A number in plain decimal digits, without the exponent form that the
// general number text uses for very small or large values.
std::string PlainNumber(double v) {
    std::string t = pb::CStr(v);
    if (t.find('E') == std::string::npos) return t;
    t = pb::Format(v, "0.000000000000000");
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// The number written after P, V, N, PA, VT, NN: always millimetres with ".".
std::string ItemNumber(const KernelState& ks, const std::string& box) {
    if (!IsStorableItemNumber(box)) return {};
    const std::string t = pb::Trim(box);
    if (!ks.IsInchDisplay()) return t;
    return PlainNumber(pb::ToNumber(t) * kMmPerInch);
}

bool IsClearedByH(int box) {
    return box == item::X || box == item::Y || box == item::Z || box == item::I || box == item::J ||
           box == item::K;
}

bool IsDigit(const std::string& c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9';
}

} // namespace

const std::string* ValueBox(const MeasuPanelState& p, int box) {
    switch (box) {
    case item::P:
        return &p.TxtP;
    case item::V:
        return &p.TxtV;
    case item::N:
        return &p.TxtN;
    case item::PA:
        return &p.TxtPA;
    case item::VT:
        return &p.TxtVT;
    case item::NN:
        return &p.TxtNN;
    default:
        return nullptr;
    }
}
std::string* ValueBox(MeasuPanelState& p, int box) {
    return const_cast<std::string*>(ValueBox(static_cast<const MeasuPanelState&>(p), box));
}

bool IsStorableItemNumber(const std::string& text) {
    const std::string t = pb::Trim(text);
    int digits = 0, points = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    return digits > 0 && points <= 1;
}

void ClearMeasuChecks(KernelState& ks, MeasuPanelState& panel) {
    ks.RecallCount = 0;
    panel.Check.fill(false);
}

std::string BuildMeasuSetting(const KernelState& ks, const MeasuPanelState& panel) {
    std::string s = "/";
    for (const auto& c : kFirst) {
        if (!panel.Check3D(c.box)) continue;
        s += c.code;
        if (const std::string* box = ValueBox(panel, c.box)) s += ItemNumber(ks, *box);
    }
    bool any = false;
    for (const auto& c : kSecond) {
        if (!panel.Check3D(c.box)) continue;
        if (!any) s += ",";
        any = true;
        s += c.code;
    }
    any = false;
    for (const auto& c : kThird) {
        if (!panel.Check3D(c.box)) continue;
        if (!any) s += ":";
        any = true;
        s += c.code;
        if (const std::string* box = ValueBox(panel, c.box)) s += ItemNumber(ks, *box);
    }
    return s == "/" ? std::string() : s;
}

void ParseMeasuSetting(KernelState& ks, MeasuPanelState& panel, const std::string& s,
                       PointCountDisplay* display) {
    ClearMeasuChecks(ks, panel);
    const long len = static_cast<long>(pb::Len(s));
    // Character(s) at 1-based position p; empty beyond the end.
    auto at = [&](long p, long n = 1) { return p >= 1 ? pb::Mid(s, p, n) : std::string(); };

    // Reads the run of digits and points from position p into the value box
    // of `box`; returns the position after the run.
    // A number beyond a double's range is damaged: the box stays empty.
    auto readNumber = [&](long p, int box) {
        std::string number;
        for (std::string c = at(p); IsDigit(c) || c == "."; c = at(++p))
            number += c;
        std::string* target = ValueBox(panel, box);
        target->clear();
        // No number: an empty box in millimetres, 0 in inches.
        if (number.empty() && !ks.IsInchDisplay()) return p;
        try {
            double v = pb::Val(number);
            if (ks.IsInchDisplay()) v = pb::Val(pb::CStr(v / kMmPerInch));
            *target = pb::Format(v, "0.0000");
        } catch (const pb::RuntimeError&) {
        }
        return p;
    };

    long p = 0;
    if (IsDigit(at(1))) {
        while (IsDigit(at(p + 1)))
            ++p;
        // A count the point buffer cannot hold is taken for a damaged text
        // (more than five digits cannot be a count at all).
        const double count = p <= 5 ? pb::Val(pb::Left(s, p)) : 0;
        if (count > ks.MeasuPtCount && count != 500 && count <= kPointBufLast) {
            ks.MeasuPtCount = static_cast<int16_t>(count);
            panel.Panel3D1 = pb::CStr(ks.MeasuPtCount);
            if (display) display->SetPointCount(ks.MeasuPtCount);
        }
    }

    while (p <= len) {
        std::string c = at(++p);
        // First group: one letter each, up to "," or ":".
        while (c != "," && c != ":" && p <= len) {
            for (const auto& code : kFirst) {
                if (c != code.code) continue;
                // While H is ticked, X, Y, Z, I, J, K are off (the panel
                // disables them), also when their letters follow the H.
                if (panel.Check3D(item::H) && IsClearedByH(code.box)) break;
                panel.Check3D(code.box) = true;
                if (code.box == item::H)
                    for (int b : {item::X, item::Y, item::Z, item::I, item::J, item::K})
                        panel.Check3D(b) = false;
                if (ValueBox(panel, code.box)) p = readNumber(p + 1, code.box) - 1;
                break;
            }
            c = at(++p);
        }
        if (c != ":") c = at(++p);
        // Second group: one letter each, up to ":".
        while (c != ":" && p <= len) {
            for (const auto& code : kSecond)
                if (c == code.code) {
                    panel.Check3D(code.box) = true;
                    break;
                }
            c = at(++p);
        }
        // Third group: pairs of letters.
        ++p;
        std::string t = at(p, 2);
        while (t != ":" && p <= len) {
            for (const auto& code : kThird) {
                if (t != code.code) continue;
                panel.Check3D(code.box) = true;
                if (ValueBox(panel, code.box)) p = readNumber(p + 2, code.box) - 2;
                break;
            }
            p += 2;
            t = at(p, 2);
        }
    }
}

void SnapMeasuChecks(const MeasuPanelState& panel, OutputFlags& f) {
    auto flag = [&](int box) -> int16_t { return panel.Check3D(box) ? -1 : 0; };
    f.OutFlagX = flag(item::X);
    f.OutFlagY = flag(item::Y);
    f.OutFlagZ = flag(item::Z);
    f.OutFlagA = flag(item::A);
    f.OutFlagB = flag(item::B);
    f.OutFlagC = flag(item::C);
    f.OutFlagAD = flag(item::AD);
    f.OutFlagBD = flag(item::BD);
    f.OutFlagXD = flag(item::XD);
    f.OutFlagYD = flag(item::YD);
    f.OutFlagL = flag(item::L);
    f.OutFlagD1 = flag(item::D1);
    f.OutFlagR = flag(item::R);
    f.OutFlagLC = flag(item::LC);
    f.OutFlagLD = flag(item::LD);
    f.OutFlagLS = flag(item::LS);
    f.OutFlagLL = flag(item::LL);
    f.OutFlagCA = flag(item::CA);
    f.OutFlagD2 = flag(item::D2);
    f.OutFlagCA2 = flag(item::CA2);
}

std::string ShippedMeasuSetting(std::string_view code) {
    // As the settings file of a new machine holds them.
    static constexpr std::pair<std::string_view, std::string_view> kShipped[] = {
        {codes::kPoint, "/XYZ"},
        {codes::kEdgePoint, "/XYZ"},
        {codes::kCircleEndPoint, "/XYZ"},
        {codes::kBallEndPoint, "/XYZ"},
        {codes::kProjectedEndPoint, "/XYZ"},
        {codes::kLine, "/CF"},
        {codes::kSpaceLine, "/CF"},
        {codes::kStepLine, "/CF"},
        {codes::kPlane, "/WF"},
        {codes::kStepPlane, "/WF"},
        {codes::kCircle, "/XYDF"},
        {codes::kSpaceCircle, "/XYZD"},
        {codes::kArc, "/XYR"},
        {codes::kArcAsCircle, "/XYD"},
        {codes::kEllipse, "/XYDG"},
        {codes::kSphere, "/XYZD"},
        {codes::kCylinder, "/DF"},
        {codes::kStepCylinder, "/DG"},
        {codes::kCone, "/RT"},
        {codes::kElemDistance, "/,XY:LC"},
        {codes::kAutoRecognition, "/XYDC"}};
    for (const auto& [key, setting] : kShipped)
        if (key == code) return std::string(setting);
    return {};
}

std::string StoredMeasuSetting(std::string_view key, const std::string& iniFile, int length) {
    return platform::profile::GetPrivateProfileString("SETMEASU", key, ShippedMeasuSetting(key),
                                                      length, iniFile);
}

} // namespace kernel
