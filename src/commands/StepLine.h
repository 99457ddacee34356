#pragma once
// One step header of a part program run by hand (the measuring window's
// command entry): "#" + command code [+ "." + count] [+ "R" + references]
// [+ "/" + output items]. The command is armed quietly, as the replay arms
// it; the output items and the count come from the line.
#include <optional>
#include <string>

namespace measuring {
class CommandCycle;
}

namespace commands {

// Arms the step's command. A header without "/" leaves every output item
// unticked. A count above the command's minimum becomes its point count;
// any other count, 0 included, keeps the minimum. "#999" ends the armed
// command. Returns why the line could not run (an unknown command code), or
// nullopt when it ran. Element references are taken by the recall, not here.
std::optional<std::string> RunStepLine(measuring::CommandCycle& c, const std::string& line);

} // namespace commands
