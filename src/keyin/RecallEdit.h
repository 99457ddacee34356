#pragma once
// Editing a stored element: its values shown in the work system and the
// display unit for the operator to change, the edit turned back into the
// stored form (machine coordinates, millimetres) and written to the element
// table, the element's 3-D record and, for OK, the element stack; the
// re-edit step that a part program keeps of it and its replay. Free of
// widgets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyin/RecallDisplay.h"
#include "programlines/ReEditLine.h"

namespace kernel {
struct KernelState;
class ElementMemory;
} // namespace kernel

namespace keyin {

// Messages of the editor (numbers of the message catalogue).
constexpr int16_t kMsgEditNoNumber = 1638;   // number box: no element number 1..1000
constexpr int16_t kMsgEditNoPosition = 1639; // number box: no stack position 0..100
constexpr int16_t kMsgEditNothingStored = 1640;
constexpr int16_t kMsgEditStackNotWritten = 1641;
constexpr int16_t kMsgEditFieldNoNumber = 1642;
constexpr int16_t kMsgEditNotWritten = 1643;

// A number typed into a value field: the whole text (blanks around it
// allowed) with "." or "," as the decimal mark. Nullopt for anything else,
// an empty field included.
std::optional<double> ReadEditNumber(std::string_view text);
// A value as the fields show it: the general number form with the system's
// decimal mark, 15 significant digits for the results of a division (`wide`)
// and 7 for single-precision values.
std::string EditNumberText(double v, bool wide, char decimalMark);
// The twelve field texts of an element (values V1..V12 from `source`).
std::array<std::string, 12> EditDisplayTexts(kernel::KernelState& ks, RecallSource source,
                                             std::string_view type,
                                             const std::array<float, 12>& values, char decimalMark);

// The reverse key on a direction field: a text that begins with "-" loses
// that sign, any other text gets one; blanks at both ends go. Points and
// spheres have no direction to reverse.
std::string ReverseSignText(std::string_view text);
bool EditReversesDirection(std::string_view type);

// The edited fields (work system, display unit) in millimetres, still in the
// work system: the position and the type's length fields times 25.4 when the
// display reads inches. Directions, angles and counts as they are.
std::array<double, 12> EditFieldsInMm(const kernel::KernelState& ks, std::string_view type,
                                      const std::array<double, 12>& fields);
// Fields in millimetres and the work system (as EditFieldsInMm gives them,
// and as a re-edit step holds them) to the stored form: the position into
// machine coordinates, the directions of the types that have one turned into
// machine axes (normalised when `normalise`), everything else as it is.
// Throws kernel::FloatError when the work axes cannot be inverted.
std::array<float, 12> WorkMmToStored(kernel::KernelState& ks, std::string_view type,
                                     const std::array<double, 12>& mm, bool normalise);

// What an edit's write-back needs of the program around it.
class ElementEditHost {
public:
    virtual ~ElementEditHost() = default;
    // The open element database; null when it cannot be opened (it has said why).
    virtual kernel::ElementMemory* Memory() = 0;
    // Element `no`'s record in the 3-D view gets D1..D12 and its mesh is
    // built again: in place for points, circles and arcs when `inPlace`,
    // else as a new mesh.
    virtual void UpdateGraph(int16_t no, const std::string& type, const std::array<float, 12>& d,
                             bool inPlace) = 0;
    virtual void ReDrawDx7() = 0;
    // The ring slot of the current measurement (which it becomes).
    virtual int16_t TakeRingSlot() = 0;
    // Appends a step (its header and parameter lines) to the taught program
    // while teaching; nothing otherwise.
    virtual void RecordStep(const std::string& header, const std::vector<std::string>& lines) = 0;
};

// How a write-back ended. `msg` (with `detail`) says why nothing was written.
struct EditOutcome {
    bool written = false;
    int16_t msg = 0;
    std::string detail;
};

enum class EditButton : uint8_t {
    Ok,   // the stack's newest record becomes the element; the step is taught
    Apply // the stack stays; the whole view is redrawn
};

// Writes element `no` with `stored` values. The table row is written in one
// transaction first; only when it is committed do the 3-D record (and for OK
// the stack's record 1) change, so a failure leaves all of them as they were.
// An element number with no stored element writes nothing. OK teaches a
// re-edit step with the values `teach` (when given), its line as the step's
// description writes it.
EditOutcome WriteElementEdit(kernel::KernelState& ks, ElementEditHost& host, int16_t no,
                             const std::array<float, 12>& stored, EditButton button,
                             const std::optional<partprogram::ReEditLine>& teach = std::nullopt);

// The replay of a re-edit step's value line.
enum class ReEditResult : uint8_t {
    Done,
    NotStored, // the number has no stored element: nothing written, the run goes on
    BadLine,   // no re-edit line (partprogram::ReadReEditLine)
    Failed     // the work axes or the database failed (`why`)
};
ReEditResult ReEditKeyin(kernel::KernelState& ks, ElementEditHost& host, std::string_view line,
                         std::string& why);

} // namespace keyin
