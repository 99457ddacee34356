#pragma once
// The projected intersection point, command 211: two lines, a line and a
// circle (or arc), or two circles (or arcs) seen in the working plane. The
// results lie in the working plane through the work origin.
#include <cstdint>

#include "constructions/Outcome.h"

namespace constructions {

// The crossing points of `first` and `second` (machine coordinates), "PT"
// elements in push order: a line and a circle give the point met first
// along the line last (record 1); two crossing circles give last the one on
// the right of the way from the first circle's centre to the second's. A
// line stands for the line-like types "LI" and "CY" (its axis), a circle for
// "CI" (diameter V7) and "AR" (diameter V10). Parallel lines fail with
// message 372; every other failure (a plane, a line that misses, circles
// that do not meet, concentric circles, an axis at right angles to the
// working plane) is silent. Reads the work system and the working plane.
Outcome ProjIntersect(kernel::KernelState& ks, const kernel::ElemRecord& first,
                      const kernel::ElemRecord& second);

// The finish of 211 on point-buffer records 1 and 2 while 211 is current;
// `count` says how many points it pushed.
void CalProjIntersect(measuring::CommandCycle& c, int16_t& flag, int16_t& count);

} // namespace constructions
