#include "commands/ElementGroups.h"
#include "commands/FinishTable.h"

namespace commands {

bool StartSurfaceGroup(measuring::CommandCycle&, const std::string&, int16_t) { return false; }

void RegisterSurfaceGroup(CommandFinishTable&) {}

} // namespace commands
