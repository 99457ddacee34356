/*
 * Holds one table of the parameter lines each step takes, and checks a whole program against it.
 * The check walks the lines once, keeping the last step header, its table entry and the number of
 * lines taken so far. Each parameter line is matched by its place to a kind, tested for its form,
 * and only then held to the caller's rules. The first fault ends the walk. The teaching side draws
 * its lines from the same table, so what is written and what is checked follow one description.
 */
#include "programlines/StepParameters.h"

#include <array>
#include <string_view>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/LineReading.h"
#include "programlines/ProgramLines.h"
#include "programlines/ReEditLine.h"

namespace partprogram {
namespace b = platform::basic;

namespace {

// Numbers separated by blanks or commas, at least one and at most `most`,
// each a whole number text.
bool NumberFields(std::string_view text, size_t most) {
    // A run of separators counts as one, so "1, 2" holds two fields. Text of separators alone
    // leaves the count at 0 and is refused, as is a field too many, even when it is a number.
    size_t count = 0, i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(" ,\t", i);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(" ,\t", start);
        if (end == std::string_view::npos) end = text.size();
        if (++count > most || !b::NumberChecked(text.substr(start, end - start))) return false;
        i = end;
    }
    return count > 0;
}

namespace c = codes;
using L = ParamLine;

constexpr StepParameters Lines(std::string_view code, L first, const char* what,
                               bool needsNext = false) {
    // Both slots get the same kind, but a count of 1 keeps the second from being read.
    return {
        .code = code, .lines = {first, first}, .count = 1, .needsNext = needsNext, .what = what};
}
constexpr StepParameters Repeated(std::string_view code, L line, const char* what,
                                  bool beforeReferences = false) {
    // With `repeats` set, the one kind listed serves for every further line of the step too.
    return {.code = code,
            .lines = {line, line},
            .count = 1,
            .repeats = true,
            .beforeReferences = beforeReferences,
            .what = what};
}
constexpr StepParameters TypedValues(std::string_view code) {
    return Lines(code, L::ElementValues, "the typed element's values", true);
}

// Every step that takes parameter lines; any other takes none.
constexpr std::array kSteps = {
    // The first typed point stands on the line after the header, further
    // points of the step on the lines after it.
    StepParameters{.code = c::kPointKeyin,
                   .lines = {L::Point, L::Point},
                   .count = 1,
                   .repeats = true,
                   .needsNext = true,
                   .what = "a point of up to three numbers"},
    StepParameters{
        .code = c::kStepLine, .lines = {L::Height, L::Height}, .count = 2, .what = "a height"},
    TypedValues(c::kLineKeyin),
    TypedValues(c::kPlaneKeyin),
    TypedValues(c::kCircleKeyin),
    TypedValues(c::kEllipseKeyin),
    TypedValues(c::kSphereKeyin),
    TypedValues(c::kCylinderKeyin),
    TypedValues(c::kConeKeyin),
    Lines(c::kReEdit, L::ReEditValues, "the element's new values and its number", true),
    Repeated(c::kProbeDiameter, L::Diameter, "a number"),
    Repeated(c::kProbeTip, L::TipNumber, "a number"),
    // A choice in another text leaves it as the command's window holds it
    // (the working plane: to the operator).
    Repeated(c::kWorkPlane, L::PlaneChoice, "a choice"),
    Repeated(c::kArbitraryOrgSet, L::OriginChoice, "a choice", true),
    Repeated(c::kArbitraryAxisAlign, L::AxisLetter, "a choice", true),
    Repeated(c::kArbitraryAxisAlign2, L::AxisLetter, "a choice", true),
    Repeated(c::kRotate, L::Angle, "a number"),
    StepParameters{.code = c::kRotateAbout,
                   .lines = {L::AxisNumber, L::Angle},
                   .count = 2,
                   .what = "the axis, then the angle"},
    Lines(c::kCoordSysSave, L::StoreAddress, "an address number", true),
    Lines(c::kCoordSysRecall, L::RecallAddress, "an address number", true),
};

std::string CodeOf(std::string_view header) {
    // Mid counts from 1, so position 2 skips the "#": "#411" gives "411". The header must come
    // without leading blanks, or the code is cut from the wrong place.
    return b::UCase(b::Mid(header, 2, 3));
}

ProgramFault Fault(const std::vector<std::string>& lines, size_t i, std::string why) {
    // The index counts from 0, the line told to the user from 1.
    return {static_cast<int>(i + 1), PrintableLine(lines[i]), std::move(why)};
}

} // namespace

// The kind of the step's n-th parameter line, n counting from 1. For a step listing an axis and an
// angle, 1 gives the axis, 2 the angle and 3 nothing; for a repeating step with one kind, 5 still
// gives that kind.
std::optional<ParamLine> StepParameters::LineAt(int n) const {
    // Without the count test, a repeating entry with no lines would index at -1 below.
    if (n < 1 || count == 0) return std::nullopt;
    if (n <= count) return lines[static_cast<size_t>(n - 1)];
    if (repeats) return lines[static_cast<size_t>(count - 1)];
    return std::nullopt;
}

bool StepParameters::Holds(ParamLine kind) const {
    for (int i = 0; i < count; ++i)
        if (lines[static_cast<size_t>(i)] == kind) return true;
    return false;
}

// Lines refused here do not advance the place count, so a blank line between an axis and its angle
// leaves the angle in second place.
bool TakesParameterPlace(std::string_view stored) {
    const std::string text = b::Trim(stored);
    return !text.empty() && KindOf(stored) != LineKind::ImageTool && !text.starts_with("RECALL");
}

// The pointer leads into the constant table and stays valid for the whole run; null means that the
// step has no entry.
const StepParameters* ParametersOf(std::string_view code) {
    for (const StepParameters& s : kSteps)
        if (s.code == code) return &s;
    return nullptr;
}

// The most numbers a line of the kind may hold. 0 marks a choice, whose text is not read as
// numbers.
int FieldsOf(ParamLine kind) {
    switch (kind) {
    case L::Point:
        return 3;
    case L::ElementValues:
        return 12;
    case L::ReEditValues:
        return 13;
    case L::StoreAddress:
    case L::RecallAddress:
    case L::Height:
    case L::Diameter:
    case L::TipNumber:
    case L::Angle:
        return 1;
    case L::AxisNumber:
    case L::PlaneChoice:
    case L::OriginChoice:
    case L::AxisLetter:
        break;
    }
    return 0;
}

bool LineFits(ParamLine kind, std::string_view text) {
    // The re-edit line as the replay reads it: all thirteen numbers, the
    // last an element's number.
    if (kind == L::ReEditValues) return ReadReEditLine(text).has_value();
    // The field count is an upper limit: a point line with two numbers fits, one with four does
    // not. A choice passes with any text here.
    const int fields = FieldsOf(kind);
    return fields == 0 || NumberFields(text, static_cast<size_t>(fields));
}

std::vector<std::string>
TaughtParameterLines(std::string_view code,
                     const std::function<std::optional<std::string>(ParamLine, int)>& text) {
    // Only the listed lines are asked for, a repeating kind once. Where `text` gives none the line
    // is left out, while the next one keeps its own number n.
    std::vector<std::string> out;
    const StepParameters* s = ParametersOf(code);
    if (!s) return out;
    for (int n = 1; n <= s->count; ++n)
        if (auto line = text(s->lines[static_cast<size_t>(n - 1)], n)) out.push_back(*line);
    return out;
}

std::optional<ProgramFault> CheckStepParameters(const std::vector<std::string>& lines,
                                                const ReadingRules& rules) {
    // The step whose parameter lines may follow: its header's index, or none
    // once a line that ends a step's parameters stands between.
    std::optional<size_t> header;
    StepParameters takes;
    int taken = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Nothing after the end line is looked at.
        if (IsEndLine(line)) break;
        const std::string text = b::Trim(line);
        const LineKind kind = KindOf(line);
        if (kind == LineKind::StepHeader) {
            header = i;
            const StepParameters* found = ParametersOf(CodeOf(b::LTrim(line)));
            // A step without an entry resets `takes`, so that the lines of the step before it are
            // not expected again.
            takes = found ? *found : StepParameters{};
            taken = 0;
            if (takes.needsNext) {
                // A header on the program's last line gets an empty next line and so fails the
                // test below like a blank one. This is tested at the header because a missing line
                // would never come up later in the walk.
                const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
                if (KindOf(next) != LineKind::Parameter || b::Trim(next).empty())
                    return Fault(lines, i,
                                 "the step needs " + std::string(takes.what) +
                                     " on the line after it, and that line holds none");
            }
            continue;
        }
        if (EndsParameters(line)) {
            // From here to the next header, a parameter line has no step to belong to and is
            // refused.
            header.reset();
            continue;
        }
        if (!TakesParameterPlace(line)) {
            // A recall is read among the lines of a step that reads its
            // lines; elsewhere the run would stand on it.
            const CommandEntry* e =
                header ? FindCommand(CodeOf(b::LTrim(lines[*header]))) : nullptr;
            if (text.starts_with("RECALL") && KindOf(line) == LineKind::Parameter &&
                (!header || (e && e->run == StepRun::Flow)))
                return Fault(lines, i,
                             "a \"RECALL\" line with no step before it that reads its lines");
            continue;
        }
        if (!header)
            return Fault(lines, i,
                         "a parameter line with no step header before it: the lines stand out "
                         "of their order");
        const std::string step = PrintableLine(b::Trim(lines[*header]), 20);
        // Counted before the lookup, since LineAt counts places from 1.
        ++taken;
        if (takes.count == 0)
            return Fault(lines, i,
                         "the step " + step + " (line " + std::to_string(*header + 1) +
                             ") takes no parameter line: this one belongs to another step");
        // None once a step that does not repeat has had all its lines: a third line after an axis
        // and an angle ends here.
        const std::optional<ParamLine> expected = takes.LineAt(taken);
        if (!expected || !LineFits(*expected, text))
            return Fault(lines, i,
                         "no parameter line of the step " + step + " (line " +
                             std::to_string(*header + 1) + "), which takes " + takes.what +
                             ": this one belongs to another step");
        // Comes last because it needs the kind the line was matched to, and judges the value by
        // the program's tables and settings where the tests above judge its form alone.
        if (const auto why = ParameterLineUnread(takes.code, *expected, b::LTrim(line), rules))
            return Fault(lines, i, *why);
    }
    return std::nullopt;
}

} // namespace partprogram
