#pragma once
// A recalled element as the recall dialog shows it: the element's name, a
// caption per value by type, and the twelve values in the work system and
// the display unit. The stored values are not touched. Also the reading of
// the number typed into the dialog.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {
struct KernelState;
struct ElemRecord;
} // namespace kernel

namespace keyin {

// One caption of a value field: its label and whether the field is shown.
struct FieldCaption {
    std::string label;
    bool shown = false;
};
using RecallValueLabels = std::array<FieldCaption, 12>;

// Fills the name and the captions for a type code. An empty type hides all
// twelve fields and empties the name; a type code the table does not know
// leaves both as they were (false).
bool FillRecallValueLabels(std::string_view type, const std::function<std::string(int16_t)>& msg,
                           std::string& elementName, RecallValueLabels& labels);

// Where the shown values come from.
enum class RecallSource : uint8_t {
    Memory, // element memory: millimetres, machine coordinates
    Stack   // the element stack: machine coordinates in the unit the stack holds
};

struct RecallFormat {
    std::string DecimalFmt = "   0.0000   "; // the result values' pattern
    char DecimalSeparator = '.';
};

// The values of the display fields DD1..DD12 as numbers: each with whether
// it came out of a division in double precision (15 significant digits
// carry meaning) or is a single-precision value. The editor shows an
// ellipse's sizes in millimetres (`ellipseInMm`), the recall dialog in the
// display unit.
struct RecallShownValues {
    std::array<double, 12> value{};
    std::array<bool, 12> divided{};
};
RecallShownValues RecallDisplayValues(kernel::KernelState& ks, RecallSource source,
                                      std::string_view type, const std::array<float, 12>& values,
                                      bool ellipseInMm = false);
// Types whose V4..V6 are a direction (turned between machine and work axes);
// for the others V4..V6 are sizes or a corner and keep their values.
bool RecallHasDirection(std::string_view type);
// The fields (numbers 4..12) that hold lengths of a type, in the unit step.
std::vector<int> RecallLengthFields(std::string_view type, bool ellipseInMm);

// The texts of the display fields DD1..DD12 for values V1..V12 of type
// `type`: the position turned into work coordinates, the direction of the
// types that have one in V4..V6 turned into work axes, lengths in the display
// unit (divided by 25.4 when the display reads inches and the source holds
// millimetres), directions and angles as they are.
std::array<std::string, 12> RecallDisplayTexts(kernel::KernelState& ks, RecallSource source,
                                               std::string_view type,
                                               const std::array<float, 12>& values,
                                               const RecallFormat& format);

// A stored value as text that reads back as the same single-precision
// number ("." as the decimal mark).
std::string ExactFloatText(float v);

// The twelve values V1..V12 of a record of the element stack.
std::array<float, 12> StackRecordValues(const kernel::ElemRecord& record);

// The element-memory number `by` rows from the one on view (`shown`; the
// first or the last number when none is on view); nullopt past either end.
std::optional<int16_t> SteppedMemoryNumber(std::string_view shown, int by);

// The number typed into the recall dialog, for a lookup: a whole number
// (blanks around it allowed) within `first`..`last`; nullopt for anything
// else, such as a fraction, a sign or trailing text.
std::optional<int16_t> ParseRecallNumber(std::string_view text, int first, int last);

// The digit keys lock once the typed number is above the largest one the
// option takes (1000 element memory, 100 stack).
bool RecallDigitsLock(std::string_view text, bool stack);

} // namespace keyin
