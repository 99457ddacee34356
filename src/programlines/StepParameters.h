#pragma once
// Which parameter lines each kind of step takes after its header, so that a
// program whose lines stand out of order (a parameter line with no step
// header before it, a step followed by another step's parameter lines) is
// refused before its run instead of running into a line it cannot carry out.
#include <optional>
#include <string>
#include <vector>

#include "programlines/ProgramFile.h"

namespace partprogram {

// The first line, up to the first "#999", that does not stand where a run
// can carry it out; none when every step has the parameter lines it takes.
// Blank lines, image-tool records and indented "RECALL" lines are allowed
// anywhere in a step.
std::optional<ProgramFault> CheckStepParameters(const std::vector<std::string>& lines);

} // namespace partprogram
