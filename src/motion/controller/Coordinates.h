#pragma once
// Stage units (a controller count / 1000, before the axis factor and
// direction), machine coordinates (mm or inch, less the software origin) and
// the reading form (what the position reader returns), and the target
// compensation that moves need. All in place on three 32-bit floats.
#include "counters/CounterContext.h"

namespace motion {

void StageToMachPoint(const counters::CounterContext& cc, float& x, float& y, float& z);
void MachToStagePoint(const counters::CounterContext& cc, float& x, float& y, float& z);
void PosToCounts(const counters::CounterContext& cc, float& x, float& y, float& z);
void TargetToCounts(counters::CounterContext& cc, float& x, float& y, float& z);
// The per-axis table from true positions to readings (axis 1..3).
void InterpAxisComp(const counters::CompTables& t, int axis, float& v);
// The grid from true X, Y to readings; z is left as it is.
void InterpGridComp(const counters::CompTables& t, float& x, float& y, float& z);

} // namespace motion
