/*
 * Tells, before a program runs, whether its lines can be read, giving the reason as text or
 * nullopt when there is nothing to object to. CheckLinesRead walks the lines and hands each to
 * RunLineUnread, which picks the check by the line's kind. The checks call the same readers that
 * take lines apart elsewhere, such as ReadProbeMove and ReadToleranceLine, so a change in a reader
 * changes what is accepted here. ParameterLineUnread stands apart, since it needs the command code
 * and the parameter kind from its caller. The functions in ReadingRules add limits that only the
 * caller knows, and an absent one that is tested for is skipped.
 */
#include "programlines/LineReading.h"

#include <algorithm>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/DeviceLines.h"
#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"
#include "programlines/ToolRecordLine.h"

namespace partprogram {
namespace b = platform::basic;

namespace {

std::string Quoted(std::string_view text) {
    return "\"" + PrintableLine(text, 20) + "\"";
}

// The blank-separated fields of a focus line from the sixth on (method,
// coarse and fine speed, coarse and fine distance) as the motion controller
// takes them.
bool FocusSettingsRead(std::string_view line) {
    std::vector<std::string> f;
    // Each single blank ends a field, so two blanks in a row leave an empty field between them and
    // shift the later ones.
    for (size_t at = 0;;) {
        const size_t blank = line.find(' ', at);
        f.emplace_back(line.substr(at, blank == std::string_view::npos ? blank : blank - at));
        if (blank == std::string_view::npos) break;
        at = blank + 1;
    }
    // A short line is filled up with empty fields, so that indexes 5 to 9 below exist.
    f.resize(std::max<size_t>(f.size(), 10));
    // Fields 5 to 7, the method and the two speeds, must fit 16 bits; the distances in 8 and 9
    // must be floats within the coordinate range.
    for (size_t i = 5; i <= 7; ++i) {
        const auto v = b::ValChecked(f[i]);
        if (!v || !b::CheckedInt16(*v)) return false;
    }
    return b::ValCheckedFloat(f[8], b::kCoordinateRange) &&
           b::ValCheckedFloat(f[9], b::kCoordinateRange);
}

} // namespace

std::optional<std::string> StepHeaderUnread(std::string_view header, const ReadingRules& rules) {
    const StepHeader h = ParseStepHeader(header);
    // Asked of every header, even one whose step arms nothing; the limit on the count comes later
    // and only for steps that arm a command.
    if (h.count && !b::ValChecked(*h.count))
        return "the point count " + Quoted(*h.count) + " is beyond every number";
    if (h.code == codes::kTipSelect) {
        const auto tip = ReadTipNumber(header);
        if (!tip) return "the probe tip after \"#512.\" is no whole number";
        // The caller's rule has the last word on a tip; without one the header goes on to the
        // checks below.
        if (rules.tip) return rules.tip(*tip);
    }
    const CommandEntry* e = FindCommand(h.code);
    // Only a step that arms its command takes its count and its references.
    if (!e || e->run != StepRun::Arms) return std::nullopt;
    if (h.count && rules.mostPoints) {
        const int most = rules.mostPoints(h.code);
        // The count was found readable at the top, so the fallback 0 does not come into play. With
        // a most of 50, a count of 50 passes and 51 is refused.
        if (b::ValChecked(*h.count).value_or(0) > most)
            return "the point count " + PrintableLine(b::Trim(*h.count), 20) +
                   " is above the most the command takes, " + std::to_string(most);
    }
    if (h.references.message != 0) return h.references.Why;
    return std::nullopt;
}

std::optional<std::string> MotionLineUnread(std::string_view line, const ReadingRules& rules) {
    const std::string_view code = line.substr(0, 3);
    if (code == "G01") {
        // A move without "Z" passes on x and y alone unless the rules say that moves take z. Once
        // a "Z" is there, the line must also read the way the motion controller takes it.
        const bool withZ = rules.movesTakeZ || line.find('Z') != std::string_view::npos;
        if (!ReadMoveXY(line) || (withZ && !ReadControllerMove(line)))
            return std::string("a coordinate of the move is no number");
        return std::nullopt;
    }
    if (code == "G02") {
        // A focus line is checked twice: as a tool record first, then for the settings that
        // follow. The first reason found is the one given.
        if (auto why = ToolRecordUnread(std::string(line))) return why;
        if (!FocusSettingsRead(line)) return std::string("a focus setting is out of range");
        return std::nullopt;
    }
    if (code == "G03") {
        if (!ReadProbeMove(line)) return std::string("a coordinate of the touch is no number");
        return std::nullopt;
    }
    if (code == "G13") {
        if (!ReadPointXYZ(line)) return std::string("a coordinate of the move is no number");
        return std::nullopt;
    }
    // These codes are known, and nothing on their lines is checked here.
    if (code == "G04" || code == "G05" || code == "G09" || code == "G10") return std::nullopt;
    return "no motion line has the code " + Quoted(code);
}

std::optional<std::string> RelativeLineUnread(std::string_view line, const ReadingRules& rules) {
    const std::string_view code = line.substr(0, 3);
    if (code == "R01") {
        if (!ReadRelativeLine(line))
            return std::string("a coordinate of the reference position is no number");
        return std::nullopt;
    }
    // A light line is the light controller's to read, as it takes it.
    if (code == "R02" || code == "R03") return std::nullopt;
    return "no relative line has the code " + Quoted(code);
}

std::optional<std::string> ToleranceLineUnread(std::string_view line, const ReadingRules& rules) {
    const ToleranceLine t = ReadToleranceLine(line);
    // Nominal and both limits are tested in this order, so the reason names the first one that
    // fails.
    if (rules.toleranceValue)
        for (const std::string* value : {&t.nominal, &t.upper, &t.lower})
            if (!rules.toleranceValue(*value))
                return "the value " + Quoted(*value) + " is no length";
    // Stands before the general label check to give this label a reason of its own.
    if (t.label == "M ") return std::string("no material-condition judgement");
    if (!ToleranceItemCode(t.label))
        return "the label " + Quoted(t.label) + " names no output item";
    return std::nullopt;
}

std::optional<std::string> MemoLineUnread(std::string_view line) {
    const auto no = ReadMemoLine(line);
    // The number is tested for presence before it is compared; both end rows are allowed.
    if (!no || *no < kFirstMemoRow || *no > kLastMemoRow)
        return "a \"MEMO\" line names a row of element memory, a whole number " +
               std::to_string(kFirstMemoRow) + " to " + std::to_string(kLastMemoRow);
    return std::nullopt;
}

std::optional<std::string> RunLineUnread(std::string_view stored, const ReadingRules& rules) {
    const std::string line = b::LTrim(stored);
    // The kind is taken from the stored line, the checks from the line without leading blanks.
    // Headers, motion and relative lines are put in capitals first, because their codes and
    // letters are compared in capitals; tool, tolerance and memo lines go on as written.
    switch (KindOf(stored)) {
    case LineKind::StepHeader:
        return StepHeaderUnread(b::UCase(line), rules);
    case LineKind::Motion:
        return MotionLineUnread(b::UCase(line), rules);
    case LineKind::Relative:
        return RelativeLineUnread(b::UCase(line), rules);
    case LineKind::ImageTool:
        return ToolRecordUnread(line);
    case LineKind::Tolerance:
        return ToleranceLineUnread(line, rules);
    case LineKind::Memo:
        return MemoLineUnread(line);
    case LineKind::Recall:
    // Nothing is refused here for these two kinds; a parameter's value is judged by
    // ParameterLineUnread.
    case LineKind::Parameter:
        break;
    }
    return std::nullopt;
}

// Checks the value on a step's parameter line by its kind. `code` matters only to the typedValues
// rule, which is handed it together with the text.
std::optional<std::string> ParameterLineUnread(std::string_view code, ParamLine kind,
                                               std::string_view text, const ReadingRules& rules) {
    switch (kind) {
    case ParamLine::Diameter:
        return rules.probeDiameter ? rules.probeDiameter(text) : std::nullopt;
    case ParamLine::TipNumber: {
        // The bare number is put behind a tip-select header so that ReadTipNumber can read it, and
        // a tip is then judged by the same reader and rule as in StepHeaderUnread.
        const auto tip =
            ReadTipNumber("#" + std::string(codes::kTipSelect) + "." + std::string(text));
        if (!tip) return std::string("the probe tip is no whole number");
        if (rules.tip) return rules.tip(*tip);
        break;
    }
    case ParamLine::Angle:
        if (!b::ValChecked(text, b::kCoordinateRange))
            return std::string("the angle is no number a turn can be");
        break;
    case ParamLine::Height:
        if (!b::ValChecked(text, b::kCoordinateRange))
            return std::string("a height beyond the stage's reach");
        break;
    case ParamLine::Point:
        // Only success counts here; the three zeros merely fill the place of previous values, and
        // the point itself is dropped.
        if (!SplitPointKeyIn(text, {0, 0, 0}))
            return std::string("more than three values, or one beyond reach");
        return rules.typedValues ? rules.typedValues(code, text) : std::nullopt;
    case ParamLine::ElementValues:
        return rules.typedValues ? rules.typedValues(code, text) : std::nullopt;
    // Values of these kinds pass without a check.
    case ParamLine::ReEditValues:
    case ParamLine::StoreAddress:
    case ParamLine::RecallAddress:
    case ParamLine::AxisNumber:
    case ParamLine::PlaneChoice:
    case ParamLine::OriginChoice:
    case ParamLine::AxisLetter:
        break;
    }
    return std::nullopt;
}

std::optional<ProgramFault> CheckLinesRead(const std::vector<std::string>& lines,
                                           const ReadingRules& rules) {
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines after the end line are not looked at, so nothing there can fail the program.
        if (IsEndLine(lines[i])) break;
        if (const auto why = RunLineUnread(lines[i], rules))
            return ProgramFault{static_cast<int>(i + 1), PrintableLine(lines[i]), *why};
    }
    return std::nullopt;
}

} // namespace partprogram
