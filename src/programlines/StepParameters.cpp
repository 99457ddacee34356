#include "programlines/StepParameters.h"

#include <string_view>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/CommandCodes.h"
#include "programlines/ProgramLines.h"

namespace partprogram {
namespace b = platform::basic;

namespace {

// Numbers separated by blanks or commas, at least one and at most `most`,
// each a whole number text.
bool NumberFields(std::string_view text, size_t most) {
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

// What a step of one kind takes after its header.
struct StepTakes {
    int most = 0;           // parameter lines (-1: any number)
    bool needsNext = false; // the line right after the header is its first
    const char* what = "";  // what each line holds, for the refusal
    // Whether the n-th line (from 1, blanks trimmed) is one of this step's.
    bool (*fits)(std::string_view text, int n) = nullptr;
};

StepTakes TakesOf(std::string_view code) {
    namespace c = codes;
    if (code == c::kPointKeyin)
        return {-1, true, "a point of up to three numbers",
                [](std::string_view t, int) { return NumberFields(t, 3); }};
    if (code == c::kLineKeyin || code == c::kPlaneKeyin || code == c::kCircleKeyin ||
        code == c::kEllipseKeyin || code == c::kSphereKeyin || code == c::kCylinderKeyin ||
        code == c::kConeKeyin)
        return {1, true, "the typed element's values",
                [](std::string_view t, int) { return NumberFields(t, 12); }};
    if (code == c::kReEdit)
        return {1, true, "the element's new values and its number",
                [](std::string_view t, int) { return NumberFields(t, 13); }};
    if (code == c::kCoordSysSave || code == c::kCoordSysRecall)
        return {1, true, "an address number",
                [](std::string_view t, int) { return NumberFields(t, 1); }};
    if (code == c::kStepLine)
        return {2, false, "a height", [](std::string_view t, int) { return NumberFields(t, 1); }};
    if (code == c::kProbeDiameter || code == c::kProbeTip || code == c::kRotate)
        return {-1, false, "a number", [](std::string_view t, int) { return NumberFields(t, 1); }};
    // A choice in another text leaves it as the command's window holds it
    // (the working plane: to the operator).
    if (code == c::kWorkPlane || code == c::kArbitraryOrgSet || code == c::kArbitraryAxisAlign ||
        code == c::kArbitraryAxisAlign2)
        return {-1, false, "a choice", [](std::string_view, int) { return true; }};
    if (code == c::kRotateAbout)
        return {2, false, "the axis, then the angle",
                [](std::string_view t, int n) { return n == 1 || NumberFields(t, 1); }};
    return {};
}

std::string CodeOf(std::string_view header) {
    return b::UCase(b::Mid(header, 2, 3));
}

ProgramFault Fault(const std::vector<std::string>& lines, size_t i, std::string why) {
    return {static_cast<int>(i + 1), PrintableLine(lines[i]), std::move(why)};
}

} // namespace

std::optional<ProgramFault> CheckStepParameters(const std::vector<std::string>& lines) {
    // The step whose parameter lines may follow: its header's index, or none
    // once a line that ends a step's parameters stands between.
    std::optional<size_t> header;
    StepTakes takes;
    int taken = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsEndLine(line)) break;
        const std::string text = b::Trim(line);
        const LineKind kind = KindOf(line);
        if (kind == LineKind::StepHeader) {
            header = i;
            takes = TakesOf(CodeOf(b::LTrim(line)));
            taken = 0;
            if (takes.needsNext) {
                const std::string next = i + 1 < lines.size() ? lines[i + 1] : std::string();
                if (KindOf(next) != LineKind::Parameter || b::Trim(next).empty())
                    return Fault(lines, i,
                                 "the step needs " + std::string(takes.what) +
                                     " on the line after it, and that line holds none");
            }
            continue;
        }
        if (EndsParameters(line)) {
            header.reset();
            continue;
        }
        // Blank lines, tool records and recalls belong to any step.
        if (text.empty() || kind == LineKind::ImageTool || text.starts_with("RECALL")) continue;
        if (!header)
            return Fault(lines, i,
                         "a parameter line with no step header before it: the lines stand out "
                         "of their order");
        const std::string step = PrintableLine(b::Trim(lines[*header]), 20);
        ++taken;
        if (takes.most == 0)
            return Fault(lines, i,
                         "the step " + step + " (line " + std::to_string(*header + 1) +
                             ") takes no parameter line: this one belongs to another step");
        if ((takes.most > 0 && taken > takes.most) || !takes.fits(text, taken))
            return Fault(lines, i,
                         "no parameter line of the step " + step + " (line " +
                             std::to_string(*header + 1) + "), which takes " + takes.what +
                             ": this one belongs to another step");
    }
    return std::nullopt;
}

} // namespace partprogram
