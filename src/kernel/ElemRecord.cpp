/*
 * Converts element type texts to kind numbers and back, classifies them, and rescales the lengths
 * an element record holds. The unit conversions and the stack rescale go through ScaleElemLengths,
 * which looks up a type's length fields in one table and changes each through ScaleField. Stack
 * and buffer entries are changed in place, so a second call scales them again.
 */
#include "kernel/ElemRecord.h"

#include <cfloat>
#include <cmath>

#include "kernel/KernelState.h"

namespace kernel {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Numbers (4..12) of the length fields of a type besides V1..V3; the list
// ends at the first 0.
struct LengthFields {
    const char* type;
    int fields[4];
};
// A new type needs a row here, or only its V1..V3 are scaled.
constexpr LengthFields kLengthFields[] = {
    {"PT", {4, 0, 0, 0}},   {"LI", {7, 8, 0, 0}},    {"PL", {10, 11, 12, 0}}, {"CI", {7, 8, 0, 0}},
    {"AR", {10, 12, 0, 0}}, {"EL", {10, 11, 12, 0}}, {"SP", {4, 5, 0, 0}},    {"CY", {7, 8, 9, 0}},
    {"CS", {7, 8, 9, 10}},  {"CO", {7, 9, 10, 0}}, // V8 of a cone is its angle
    {"CU", {4, 5, 6, 0}},
};

const int* LengthFieldsOf(const std::string& type) {
    for (const auto& lf : kLengthFields)
        if (type == lf.type) return lf.fields;
    return nullptr;
}

void ScaleField(float& v, double factor, bool divide) {
    const double r = divide ? static_cast<double>(v) / factor : static_cast<double>(v) * factor;
    // Computed in double so that a finite result too large for a float throws before v is written;
    // an infinite or NaN result passes through.
    if (std::isfinite(r) && std::fabs(r) > FLT_MAX)
        throw FloatError("overflow converting an element value");
    v = static_cast<float>(r);
}

} // namespace

float& ElemRecord::V(int i) {
    switch (i) {
    case 1:
        return V1;
    case 2:
        return V2;
    case 3:
        return V3;
    case 4:
        return V4;
    case 5:
        return V5;
    case 6:
        return V6;
    case 7:
        return V7;
    case 8:
        return V8;
    case 9:
        return V9;
    case 10:
        return V10;
    case 11:
        return V11;
    case 12:
        return V12;
    default:
        throw SubscriptError("element value number out of range");
    }
}

float ElemRecord::V(int i) const {
    // Keeps the numbering and range check in one place; the reference is only read.
    return const_cast<ElemRecord*>(this)->V(i);
}

int16_t ElemKindOfType(std::string_view type) {
    static constexpr const char* kTypes[] = {"PT", "LI", "PL", "CI", "SP",
                                             "CY", "CO", "EL", "CU", "AR"};
    for (int i = 0; i < 10; ++i)
        if (type == kTypes[i]) return static_cast<int16_t>(i + 1);
    // "CS" has no kind and gives 0, which ElemTypeOfKind turns into "AR".
    return 0;
}

std::string ElemTypeOfKind(int kind) {
    static constexpr const char* kTypes[] = {"PT", "LI", "PL", "CI", "SP", "CY", "CO", "EL", "CU"};
    if (kind >= 1 && kind <= 9) return kTypes[kind - 1];
    return "AR";
}

void PushElemStack(KernelState& ks) {
    // Runs from the top down so each entry is copied before it is overwritten; the last one drops
    // out and entry 0 stays, now equal to entry 1.
    for (int i = kElemStackLast - 1; i >= 0; --i)
        ks.ElemStack[i + 1] = ks.ElemStack[i];
}

int16_t IsAxisElem(std::string_view type) {
    auto t = TrimBlanks(type);
    return (t == "CY" || t == "LI" || t == "CS" || t == "CO") ? -1 : 0;
}

int16_t IsPointElem(std::string_view type) {
    auto t = TrimBlanks(type);
    return (t == "CI" || t == "PT" || t == "AR") ? -1 : 0;
}

void ScaleElemLengths(ElemRecord& rec, double factor, bool curveLengths, bool divide) {
    ScaleField(rec.V1, factor, divide);
    ScaleField(rec.V2, factor, divide);
    ScaleField(rec.V3, factor, divide);
    if (rec.Type == "CU" && !curveLengths) return;
    if (const int* f = LengthFieldsOf(rec.Type))
        for (int k = 0; k < 4 && f[k] != 0; ++k)
            ScaleField(rec.V(f[k]), factor, divide);
}

void ScaleElemStack(KernelState& ks, float factor) {
    // Entry 0 is left unscaled.
    for (int i = 1; i <= kElemStackLast; ++i) {
        ElemRecord& r = ks.ElemStack[i];
        // The display switch rescales only the sizes of the solid types and
        // the curve's extent; arcs and ellipses keep their other values.
        if (r.Type == "AR" || r.Type == "EL") {
            ScaleField(r.V1, factor, false);
            ScaleField(r.V2, factor, false);
            ScaleField(r.V3, factor, false);
        } else {
            ScaleElemLengths(r, factor, true, false);
        }
    }
}

void ElemToInch(KernelState& ks, int16_t index) {
    if (index < 0 || index > kElemStackLast) throw SubscriptError("element stack index");
    // Multiplies by 1/25.4: a "CI" with V7 = 50.8 gets 2, while its V10 is not a length field and
    // stays.
    ScaleElemLengths(ks.ElemStack[index], 0.03937007874015748, true, false);
}

void BufElemToInch(KernelState& ks, int16_t index) {
    if (index < 0 || index > kPointBufLast) throw SubscriptError("point buffer index");
    // The index is checked first, so a bad one throws even when the display is not in inches.
    if (!ks.IsInchDisplay()) return;
    ScaleElemLengths(ks.PointBuf[index], 25.4, true, true);
}

} // namespace kernel
