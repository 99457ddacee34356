#pragma once
// How a run reads each kind of program line. The check before a run and the
// replay read through the same readers: the check reads a file's every line
// with them, and the replay reads each line with them before it carries the
// line out, so a line the replay would refuse part-way for what it holds is
// refused before the run, naming the same reason.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programlines/ReadingRules.h"
#include "programlines/StepParameters.h"

namespace partprogram {

// The readers, one a kind of line the run carries out on its own, each
// given the line as the run hands it over (leading blanks removed; step
// headers, motion and relative lines upper-cased). Each tells why the run
// cannot read the line, or nothing.
std::optional<std::string> StepHeaderUnread(std::string_view header, const ReadingRules& rules);
std::optional<std::string> MotionLineUnread(std::string_view line, const ReadingRules& rules);
std::optional<std::string> RelativeLineUnread(std::string_view line, const ReadingRules& rules);
std::optional<std::string> ToleranceLineUnread(std::string_view line, const ReadingRules& rules);
std::optional<std::string> MemoLineUnread(std::string_view line);

// Any line the run carries out on its own (RunsOnItsOwn), by its kind, as it
// stands in the program.
std::optional<std::string> RunLineUnread(std::string_view stored, const ReadingRules& rules);

// A parameter line of a step of `code`, read as its kind: `text` with its
// leading blanks removed.
std::optional<std::string> ParameterLineUnread(std::string_view code, ParamLine kind,
                                               std::string_view text, const ReadingRules& rules);

// The first line, up to the first end line, that the run carries out on its
// own and its reader refuses; none when every such line reads.
std::optional<ProgramFault> CheckLinesRead(const std::vector<std::string>& lines,
                                           const ReadingRules& rules);

} // namespace partprogram
