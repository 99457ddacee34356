#pragma once
// The parameter lines of each kind of step: which lines follow its header, in
// what order, and what each holds. The teaching writes them by this
// description, the check before a run holds a file to it, and the replay reads
// each line by the kind it gives.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programlines/ProgramFile.h"

namespace partprogram {

// What one parameter line holds.
enum class ParamLine : uint8_t {
    Point,         // a typed point: up to three numbers
    ElementValues, // a typed element's values: up to twelve numbers
    ReEditValues,  // a stored element's new values and its number: thirteen numbers
                   // (ReEditLine.h)
    StoreAddress,  // the address a work system is stored under: one number
    RecallAddress, // the address of a stored work system to recall: one number
    Height,        // a step line's height: one number
    Diameter,      // the probe's diameter in the display unit: one number
    TipNumber,     // a probe tip's number
    Angle,         // a rotation's angle in degrees: one number
    AxisNumber,    // the axis a rotation turns about: 1, 2 or 3 (another text keeps the choice)
    PlaneChoice,   // the working plane; another text leaves it to the operator
    OriginChoice,  // the axes an origin is set on: 1 to 5 (another text keeps the choice)
    AxisLetter,    // the axis an alignment aligns: X, Y or Z (another text keeps the choice)
};

// The parameter lines of one kind of step.
struct StepParameters {
    std::string_view code;
    // The lines in their order; `count` of them are used.
    std::array<ParamLine, 2> lines{};
    int count = 0;
    // The last line may stand any number of times, or not at all.
    bool repeats = false;
    // The first line must stand right after the header.
    bool needsNext = false;
    // The lines are choices the command's finish reads: the replay sets them
    // before the step's references complete the command.
    bool beforeReferences = false;
    // What the lines hold, for a refusal.
    const char* what = "";

    // The kind of the n-th line after the header (from 1); none past the
    // lines the step takes.
    std::optional<ParamLine> LineAt(int n) const;
    bool Holds(ParamLine kind) const;
};

// Whether a line after a step header takes a place among the step's
// parameter lines: blank lines, image-tool records and indented "RECALL"
// lines belong to any step and take none.
bool TakesParameterPlace(std::string_view stored);

// The description of a step of `code`; nullptr for a step that takes no
// parameter line.
const StepParameters* ParametersOf(std::string_view code);

// The most numbers a line of this kind holds; 0 for a choice, which any text
// may be.
int FieldsOf(ParamLine kind);

// Whether `text` (blanks trimmed) can be a line of this kind.
bool LineFits(ParamLine kind, std::string_view text);

// The lines the teaching writes after the header of a step of `code`: each
// described line once, in order, with the text `text` gives for its kind and
// place (from 1); a line for which it gives none is left out.
std::vector<std::string>
TaughtParameterLines(std::string_view code,
                     const std::function<std::optional<std::string>(ParamLine, int)>& text);

// The first line, up to the first "#999", that does not stand where a run
// can carry it out; none when every step has the parameter lines it takes.
// Blank lines, image-tool records and indented "RECALL" lines are allowed
// anywhere in a step.
// Each line is read by its kind's reader under `rules` (LineReading.h).
std::optional<ProgramFault> CheckStepParameters(const std::vector<std::string>& lines,
                                                const ReadingRules& rules = {});

} // namespace partprogram
