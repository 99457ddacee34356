#pragma once
// Refit of the points of the last automatic measurement as another element
// kind, chosen by the operator in the element-type combo of the measuring
// window.
#include <string>

#include "commands/CircleGroup.h"

namespace measuring {
class CommandCycle;
}

namespace commands {

// `kind` is the combo's text: "Point", "Line" (2 points at least), "Circle"
// or "Arc" (3 at least). Only while the command caption is "AUTO". The saved
// points are fitted as that kind in the saved work system and reported under
// the saved measure number; then the command is "998" again and the measure
// number the one shown before. False when nothing was done (another kind,
// too few points, not in automatic mode). After an unexpected fault the
// measure number and the command are put back and nothing is pushed.
bool RefitAutoElement(measuring::CommandCycle& c, AutoRecogState& saved, const std::string& kind);

} // namespace commands
