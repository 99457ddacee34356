#pragma once
// The construction commands: their starts (a command armed to take recalled
// elements one at a time) and their finishes in the dispatcher's table.
#include <cstdint>
#include <string>

namespace measuring {
class CommandCycle;
}
namespace commands {
class CommandFinishTable;
}

namespace constructions {

// Midpoint of two recalled elements, command 221. HidePanel 0 shows the
// output-item panel after arming; any other value arms quietly. A start while
// a finish runs is refused with a beep.
void StartMidPoint(measuring::CommandCycle& c, int16_t& HidePanel);

// The midpoint finish: point buffer records 1 and 2 give the new "PT" on the
// element stack, then the step is taught. `flag` -1: nothing was stored
// (another command current, parallel lines, no finite point).
void CalMidPoint(measuring::CommandCycle& c, int16_t& flag);

// Distance of two recalled elements, command 215, armed like the midpoint.
void StartElemDist(measuring::CommandCycle& c, int16_t& HidePanel);
// Its finish: point-buffer record 2 becomes stack record 1 and record 1
// stack record 2, for the report's distance items; it never fails.
void CalElemDist(measuring::CommandCycle& c, int16_t& flag);

// The start of a construction code; false for a code that has none here.
bool StartByCode(measuring::CommandCycle& c, const std::string& code, int16_t HidePanel);
bool HasStart(const std::string& code);

// Puts the construction finishes into the dispatcher's table.
void RegisterConstructionFinishes(commands::CommandFinishTable& table);

} // namespace constructions
