#pragma once
// Elements typed by their values: the key-in state, the test of the typed
// fields, the stores that turn the values into the newest element of the
// element stack, the logging of the typed position, and the replay of a
// taught key-in step. The dialog and the program's windows call these; the
// measuring dispatcher then stores and reports the element like a measured
// one.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "keyin/KeyinTable.h"

namespace kernel {
struct KernelState;
}
namespace measuring {
class CommandCycle;
}

namespace keyin {

// The key-in state the starts, the dialog, the stores and the replay share.
// (KeyinState itself, 99 while the dialog is open, is the command cycle's:
// the dispatcher reads it.)
struct KeyinState {
    int16_t KeyinOK = 0;       // the dialog's answer: 1 OK, 0 Cancel
    std::string KeyinElemType; // type word of the key-in under way
    int16_t KeyinRepMode = 0;  // 1 from a replayed key-in step until the next typed one
    int16_t KeyinStoring = 0;  // 1 while the point key-in stores and reports
    // The values of the last replayed step, per key-in kind (order of
    // KeyinKinds()); a line that is shorter keeps the places it does not reach.
    std::array<std::array<float, 12>, 8> RepValues{};
};
using ReplayedValues = std::array<std::array<float, 12>, 8>;

// The eleven field values of a typed element (X, Y, Z, txt8..txt15), in
// millimetres when the stage holds millimetres.
using TypedValues = std::array<double, kFieldCount>;

// One field read as the test reads it: every "." is taken as `decimalMark`
// and the whole text must then be a number in the system format, finite and
// within the range of a single-precision value. nullopt otherwise (an empty
// text too).
std::optional<double> ReadKeyinField(std::string_view text, char decimalMark);

// The test of the key-in dialog's OK for the command `code`: every field the
// kind needs holds a number. The values of all eleven fields (0 for a field
// the kind does not use); nullopt when a needed field fails or the code is no
// key-in code. `failedField` receives the index (0..10) of the first needed
// field that fails, -1 when none does.
std::optional<TypedValues> TestKeyinFields(std::string_view code,
                                           const std::array<std::string, kFieldCount>& texts,
                                           char decimalMark, int* failedField = nullptr);

// Why a typed value is refused by the range check.
enum class RangeFault : uint8_t { None, BeyondReach, Diameter, Length };

// The range check of typed values, `mmPerUnit` taking them to millimetres
// (25.4 for inches): positions and direction components lie within the
// machine's reach, diameters above 0 and below it, lengths from 0 up to it.
// The fault of the first needed field out of range, its index (0..10) in
// `failedField` (-1 when all are in range).
RangeFault CheckKeyinRanges(const KeyinKind& kind, const TypedValues& values, double mmPerUnit,
                            int* failedField = nullptr);

// Typed inches to millimetres (the motorised stage always holds millimetres):
// X, Y, Z and the kind's lengths times 25.4; directions and the cone's angle
// stay as typed.
void InchesToMillimetres(const KeyinKind& kind, TypedValues& values);

// The typed position logged and pushed: the log message and the line
// "X = x     Y = y     Z = z" appended to the measuring window's log, the
// command title emptied, the stack pushed and record 1 written as a point at
// the typed position (work to machine coordinates). Returns the two lines the
// caller adds to the current result record.
std::array<std::string, 2> StoreKeyinPos(measuring::CommandCycle& c, const KeyinKind& kind,
                                         const std::array<std::string, 3>& xyzTexts,
                                         const TypedValues& values);

// The store of the kind: command title, code, output items and the stored
// [SETMEASU] setting of the kind's measuring command; then, unless
// KeyinRepMode is 1, record 1 as the whole element from `values` (position
// and directions turned into machine coordinates, directions made unit
// length) with the measurement's ring slot.
void StoreKeyin(measuring::CommandCycle& c, KeyinState& s, const KeyinKind& kind,
                const TypedValues& values);

// The parameter line a taught key-in step gets: the values with "." as the
// decimal mark, joined by ","; the point three values, every other kind
// twelve with "0" in the places it does not use.
std::string KeyinParameterLine(const KeyinKind& kind, const TypedValues& values);

// Splits a key-in parameter line into the twelve places of `values`: a blank
// or a comma ends a value, two separators in a row give 0 between them, a
// single blank after a separator at the end of the line is skipped; the text
// after the last separator is the third value of a point and dropped for the
// other kinds. Values are read with "." as decimal point (no number: 0).
// False, leaving `values` as it was, when the line has thirteen separators
// or a value beyond the single-precision range.
bool SplitKeyinLine(std::string_view line, bool point, std::array<float, 12>& values);

// The start of a key-in command up to its dialog: no command armed, the
// dispatcher held (KeyinState 99), counts and title cleared, the key-in's
// code current, no output item ticked, the kind's type word set and the
// output-item panel's count keypad locked.
void BeginKeyin(measuring::CommandCycle& c, KeyinState& s, const KeyinKind& kind);

// The dialog's OK: the test, then (inches on the motorised stage taken to
// millimetres) the typed position logged and pushed. nullopt, with message
// 984 and the name of the first field that holds no number shown and
// nothing changed, when a needed field fails (its index in `failedField`);
// likewise, with the message of its fault, for a value out of range.
// The two result lines of the position go to `resultLines`.
std::optional<TypedValues> AcceptKeyin(measuring::CommandCycle& c, const KeyinKind& kind,
                                       const std::array<std::string, kFieldCount>& texts,
                                       char decimalMark, std::array<std::string, 2>& resultLines,
                                       int* failedField = nullptr);

// The rest of the command once the dialog has gone: with `values` (OK) the
// kind's store and the report pulse, which has the dispatcher store and
// report the element, and the kind's title shown; after Cancel the title
// stays empty. No command is armed afterwards.
void FinishKeyin(measuring::CommandCycle& c, KeyinState& s, const KeyinKind& kind,
                 const std::optional<TypedValues>& values);

enum class ReplayResult : uint8_t {
    Done,
    NotKeyin,    // the code is no key-in code
    BadLine,     // thirteen separators or a value out of range: nothing changed
    NoWorkSystem // the work axes cannot be inverted: nothing changed
};

// Why a taught key-in step's value line cannot be typed in: more places
// than SplitKeyinLine takes, a value beyond every number, or a value out of
// its range (CheckKeyinRanges, in the unit the stage holds); none when it
// can. `held` are the kinds' values before the line (KeyinState::RepValues),
// the places the line does not reach keeping theirs; a line that reads
// leaves its values there, as its replay does.
std::optional<std::string> KeyinLineUnread(const kernel::KernelState& ks, std::string_view code,
                                           std::string_view parameterLine, ReplayedValues& held);

// A taught key-in step replayed without the dialog: `code` is the step's
// key-in code, `parameterLine` the line after its header. The typed element
// becomes record 1 of the element stack and the measuring dispatcher reports
// it (and stores it when automatic storing is on); StepReady is -1 and the
// code "999" afterwards. On anything but Done the command state, the stack
// and the replay arrays are as they were.
// A point, whose output items give no value of their own, logs its position
// as a typed one does ("X = x     Y = y     Z = z" after its name, the step's
// values as it holds them) and hands the two lines to `blockLines` before it
// is reported, for its result block to open with.
ReplayResult
ReplayKeyInStep(measuring::CommandCycle& c, KeyinState& s, std::string_view code,
                std::string_view parameterLine,
                const std::function<void(const std::array<std::string, 2>&)>& blockLines = {});

} // namespace keyin
