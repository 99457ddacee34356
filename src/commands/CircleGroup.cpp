#include "commands/ElementGroups.h"
#include "commands/FinishTable.h"

namespace commands {

bool StartCircleGroup(measuring::CommandCycle&, const std::string&, int16_t) { return false; }

void RegisterCircleGroup(CommandFinishTable&) {}

} // namespace commands
