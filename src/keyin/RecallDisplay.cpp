/*
 * Turns the twelve stored values of an element into what a dialog shows: work coordinates, the
 * display unit and a caption for each value. One table by type code drives both the captions and
 * the choice of values that are scaled as lengths, so the two must be edited together.
 * RecallDisplayValues() does the arithmetic and marks the lengths it divided, and
 * RecallDisplayTexts() picks the text form with the help of those marks. The kernel state is not
 * const because one conversion rescales the work origin for a moment and then puts it back.
 */
#include "keyin/RecallDisplay.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "kernel/ElemNames.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "kernel/NumberText.h"
#include "kernel/Transforms.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace keyin {
namespace b = platform::basic;

namespace {

// The numbers in inchFields count from 1, like DD1..DD12: for CO, {7, 9, 10} means D, H and F,
// while the angle T at 8 is left out. Fields 1 to 3 do not belong in the list, since the position
// is converted together with the work origin and would otherwise be divided twice.
struct TypeCaptions {
    const char* type;
    const char* literalName; // where the catalogue has no name for the type
    std::vector<const char*> labels;
    std::vector<int> inchFields; // DD numbers divided by 25.4 in inches
};

const std::vector<TypeCaptions>& Table() {
    static const std::vector<TypeCaptions> t = {
        {"PT", "", {"X", "Y", "Z", "F"}, {4}},
        {"LI", "", {"X", "Y", "Z", "L", "M", "N", "H", "F"}, {7, 8}},
        {"PL",
         "",
         {"X", "Y", "Z", "L1", "M1", "N1", "L2", "M2", "N2", "H1", "H2", "F"},
         {10, 11, 12}},
        {"CI", "", {"X", "Y", "Z", "L", "M", "N", "D", "F"}, {7, 8}},
        {"AR", "", {"X", "Y", "Z", "L", "M", "N", "L2", "M2", "N2", "D", "A", "F"}, {10, 12}},
        // The ellipse's diameters and form are lengths like the plane's.
        {"EL",
         "",
         {"X", "Y", "Z", "L1", "M1", "N1", "L2", "M2", "N2", "H1", "H2", "F"},
         {10, 11, 12}},
        {"SP", "", {"X", "Y", "Z", "D", "F"}, {4, 5}},
        {"CY", "", {"X", "Y", "Z", "L", "M", "N", "D", "F", "H"}, {7, 8, 9}},
        {"CS", "", {"X", "Y", "Z", "L", "M", "N", "D1", "D2", "F", "H"}, {7, 8, 9, 10}},
        {"CO", "", {"X", "Y", "Z", "L", "M", "N", "D", "T", "H", "F"}, {7, 9, 10}},
        {"CU",
         "Curve",
         {"MaxX", "MaxY", "MaxZ", "MinX", "MinY", "MinZ", "PtNum", "Type"},
         {4, 5, 6}},
    };
    return t;
}

const TypeCaptions* Find(std::string_view type) {
    for (const TypeCaptions& t : Table())
        if (type == t.type) return &t;
    return nullptr;
}

} // namespace

bool FillRecallValueLabels(std::string_view type, const std::function<std::string(int16_t)>& msg,
                           std::string& elementName, RecallValueLabels& labels) {
    if (type.empty()) {
        elementName.clear();
        for (FieldCaption& c : labels)
            c.shown = false;
        return true;
    }
    const TypeCaptions* t = Find(type);
    if (!t) return false;
    // A type without a catalogue message takes its literal name, as the curve can. With a message
    // number but no `msg` function the name comes out empty.
    const int16_t nameMsg = kernel::ElemTypeNameMessage(type);
    elementName = nameMsg ? (msg ? msg(nameMsg) : std::string()) : t->literalName;
    // Captions past the end of the type's list are hidden but keep their old text, so a caller has
    // to test `shown` before using a label.
    for (size_t k = 0; k < labels.size(); ++k) {
        labels[k].shown = k < t->labels.size();
        if (labels[k].shown) labels[k].label = t->labels[k];
    }
    return true;
}

bool RecallHasDirection(std::string_view type) {
    for (const char* t : {"LI", "PL", "CI", "AR", "EL", "CY", "CS", "CO"})
        if (type == t) return true;
    return false;
}

std::vector<int> RecallLengthFields(std::string_view type, bool ellipseInMm) {
    // With the ellipse kept in millimetres no field is left to scale. Display and read-back must
    // pass the same flag, or an edited ellipse would change size by a factor of 25.4.
    if (ellipseInMm && type == "EL") return {};
    const TypeCaptions* t = Find(type);
    return t ? t->inchFields : std::vector<int>{};
}

RecallShownValues RecallDisplayValues(kernel::KernelState& ks, RecallSource source,
                                      std::string_view type, const std::array<float, 12>& values,
                                      bool ellipseInMm) {
    const bool inch = ks.IsInchDisplay();
    // An empty LinearCard gives an empty substring here and counts as not motorised.
    const bool motorised = ks.LinearCard.substr(0, 1) == "O";
    RecallShownValues shown;
    for (size_t i = 0; i < 12; ++i)
        shown.value[i] = values[i];

    // The position in work coordinates.
    float x = values[0], y = values[1], z = values[2];
    if (source == RecallSource::Memory) {
        // The point must be in the same unit as the work origin before it is turned, so the
        // division comes first here, unlike in the stack branch below.
        if (inch) {
            x = static_cast<float>(x / 25.4), y = static_cast<float>(y / 25.4),
            z = static_cast<float>(z / 25.4);
        }
        if (inch && motorised) {
            // The origin is held in millimetres on the motorised stage.
            const float ox = ks.WcsOrgX, oy = ks.WcsOrgY, oz = ks.WcsOrgZ;
            // The origin is scaled to inches only for this one call. It is restored from the saved
            // copies instead of being multiplied back, so repeated recalls cannot make it drift by
            // rounding.
            ks.WcsOrgX = static_cast<float>(ox / 25.4), ks.WcsOrgY = static_cast<float>(oy / 25.4),
            ks.WcsOrgZ = static_cast<float>(oz / 25.4);
            kernel::MachToWorkPoint(ks, x, y, z);
            ks.WcsOrgX = ox, ks.WcsOrgY = oy, ks.WcsOrgZ = oz;
        } else {
            kernel::MachToWorkPoint(ks, x, y, z);
        }
    } else {
        // A stack point already shares the unit of the origin, so it is turned as it stands and
        // divided afterwards, and only where that unit is millimetres.
        kernel::MachToWorkPoint(ks, x, y, z);
        if (inch && motorised) {
            x = static_cast<float>(x / 25.4), y = static_cast<float>(y / 25.4),
            z = static_cast<float>(z / 25.4);
        }
    }
    shown.value[0] = x, shown.value[1] = y, shown.value[2] = z;

    const bool direction = RecallHasDirection(type);
    if (direction) {
        float l = values[3], m = values[4], n = values[5];
        kernel::MachToWorkDir(ks, l, m, n);
        shown.value[3] = l, shown.value[4] = m, shown.value[5] = n;
    }
    // Lengths follow the display unit where the source holds millimetres (a
    // stack already in inches is shown as it is).
    const bool toInch = inch && (source == RecallSource::Memory || motorised);
    if (toInch)
        for (int f : RecallLengthFields(type, ellipseInMm)) {
            // Field numbers start at 1 and the array at 0. For a sphere from memory with 254 in
            // V4, f is 4, k is 3, and the inch display gets 10 with divided[3] set. The position
            // is never marked, because it has been rounded to single precision.
            const auto k = static_cast<size_t>(f - 1);
            if (direction && f <= 6) continue;
            shown.value[k] /= 25.4;
            shown.divided[k] = true;
        }
    return shown;
}

// Texts are made for all twelve places, including those whose caption is hidden for the type. The
// ellipse flag keeps its default here, so an ellipse's sizes follow the display unit, unlike in
// the editor.
std::array<std::string, 12> RecallDisplayTexts(kernel::KernelState& ks, RecallSource source,
                                               std::string_view type,
                                               const std::array<float, 12>& values,
                                               const RecallFormat& format) {
    auto padded = [&format](double v) {
        return kernel::PadNumText(b::CStr(v), format.DecimalFmt, format.DecimalSeparator);
    };
    auto plain = [&format](double v) {
        return b::Format(v, b::Trim(format.DecimalFmt), format.DecimalSeparator);
    };
    const RecallShownValues shown = RecallDisplayValues(ks, source, type, values);
    const bool direction = RecallHasDirection(type);
    std::array<std::string, 12> dd;
    for (size_t k = 0; k < 12; ++k) {
        const double v = shown.value[k];
        if (direction && k >= 3 && k <= 5)
            dd[k] = plain(v);
        else if (shown.divided[k] && type == "PT" && k == 3)
            dd[k] = plain(v); // a point's spread in inches keeps the plain form
        else
            dd[k] = padded(v);
    }
    return dd;
}

// Nine significant digits are enough to tell any two single-precision values apart; 0.1 comes out
// as "0.100000001". The longest such text, with sign and exponent, is well within the buffer.
std::string ExactFloatText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::array<float, 12> StackRecordValues(const kernel::ElemRecord& record) {
    std::array<float, 12> v{};
    for (int i = 0; i < 12; ++i)
        v[static_cast<size_t>(i)] = record.V(i + 1);
    return v;
}

// Text that holds no valid number starts at an end: the first number for a positive `by`, the last
// one otherwise. The sum is kept as an int and tested against both ends before it is narrowed, so
// a step past an end gives nullopt and does not wrap round.
std::optional<int16_t> SteppedMemoryNumber(std::string_view shown, int by) {
    const auto n = ParseRecallNumber(shown, kernel::kElemMemoFirst, kernel::kElemMemoLast);
    const int next = n ? *n + by : (by > 0 ? kernel::kElemMemoFirst : kernel::kElemMemoLast);
    if (next < kernel::kElemMemoFirst || next > kernel::kElemMemoLast) return std::nullopt;
    return static_cast<int16_t>(next);
}

std::optional<int16_t> ParseRecallNumber(std::string_view text, int first, int last) {
    const std::string t = b::Trim(text);
    // The limit of five characters keeps std::stoi within the range of an int, so it cannot throw.
    // It counts leading zeros: "00012" reads as 12, "000012" is refused. As the result is narrowed
    // to 16 bits, `last` must not be above 32767.
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(t);
    if (n < first || n > last) return std::nullopt;
    return static_cast<int16_t>(n);
}

// The limit itself does not lock: on the stack "100" leaves the keys open and "101" locks them.
bool RecallDigitsLock(std::string_view text, bool stack) {
    const auto v = b::ValChecked(text);
    return !v || *v > (stack ? 100 : 1000); // none: beyond every number
}

} // namespace keyin
