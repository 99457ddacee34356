#pragma once
// The mid-line (command 222) and the mid-plane (command 223) of two
// elements.
#include "constructions/Outcome.h"

namespace constructions {

// One "LI" in the working plane through the work origin, between two
// axis-type elements ("LI", "CY", "CS", "CO"): the bisector of two crossing
// lines, starting at the foot farthest from their crossing point and
// pointing towards it; the line midway between two parallel ones (their
// in-plane cross product below 0.0001), starting at the outermost of the
// four midway points. V7 is the mean of the inputs' V7. Another type: a
// silent failure. A line whose ends both lie on the crossing point, or
// parallel lines with one midway point: a beep and 372. Reads the work
// system and the working plane.
Outcome MidLine(kernel::KernelState& ks, const kernel::ElemRecord& first,
                const kernel::ElemRecord& second);

// One "PL" midway between two lines (parallel to both, through the middle
// of their common perpendicular), two planes, or two points (their
// perpendicular bisector, normal from the first to the second); V7..V9 a
// unit vector in the plane. Any other pair: message 372 with the warning
// icon. Parallel lines or coinciding points: a beep and 372.
Outcome MidPlane(const kernel::ElemRecord& first, const kernel::ElemRecord& second);

// The finishes of 222 and 223 on point-buffer records 1 and 2.
void CalMidLine(measuring::CommandCycle& c, int16_t& flag);
void CalMidPlane(measuring::CommandCycle& c, int16_t& flag);

} // namespace constructions
