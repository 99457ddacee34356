#pragma once
// The field rescaling calibration as a measuring command ("117", caption
// "S C"): the circle tool adds one table row per gauge circle, counted in the
// open point count; the measuring dispatcher plays no part in it.
#include "optics/RescaleTable.h"

namespace measuring {
class CommandCycle;
}

namespace optics {

// Arms "117" with the open count at 0, the fixed count at 500 and a table
// without rows.
void EnterScaleCheckMode(measuring::CommandCycle& c, RescaleState& rescale);

} // namespace optics
