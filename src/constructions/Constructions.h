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

// The midpoint of two recalled elements, command 221, is armed through
// StartByCode: HidePanel 0 shows the output-item panel after arming, any
// other value arms quietly; a start while a finish runs is refused with a
// beep.
// The midpoint finish: point buffer records 1 and 2 give the new "PT" on the
// element stack, then the step is taught. `flag` -1: nothing was stored
// (another command current, parallel lines, no finite point).
void CalMidPoint(measuring::CommandCycle& c, int16_t& flag);

// The other two-element constructions are armed like the midpoint (through
// StartByCode): the combination (210, quiet callers only), the projected
// (211) and space (212) intersection points, the intersection line (213) and
// circle (214), the distance (215) and angle (216) relations, the mid-line
// (222) and the mid-plane (223). The angle start also ticks the angle items
// CA2 and CA.
void StartElemAngle(measuring::CommandCycle& c, int16_t& HidePanel);

// Re-registration of one element (291): one input. HidePanel 1 (replay)
// only arms it; otherwise the items are offered, the recall dialog comes up
// when the 3-D view is closed, and the output-item panel shows (not while a
// typed point is being stored).
void StartSimpleComb(measuring::CommandCycle& c, int16_t& HidePanel);

// The start of a construction code; false for a code that has none here.
bool StartByCode(measuring::CommandCycle& c, const std::string& code, int16_t HidePanel);
bool HasStart(const std::string& code);

// The distance (215) gives its value only through its output items: armed
// with none of those it offers ticked (a step whose header names none), it
// takes its stored setting, or the shipped one where that ticks none either.
void TickValueItems(measuring::CommandCycle& c);

// Puts the construction finishes into the dispatcher's table.
void RegisterConstructionFinishes(commands::CommandFinishTable& table);

} // namespace constructions
