#pragma once
// The intersection line, command 213: the straight line in which two
// planes meet, in machine coordinates.
#include "constructions/Outcome.h"

namespace constructions {

// One "LI": direction N1 x N2 made a unit vector (swapping the planes
// reverses it); its point solves both planes with the coordinate of the
// direction's largest component taken from the first plane's point; its
// length V7 the smaller of the planes' half-diagonals. An input that is no
// "PL": message 372. Planes whose normals are parallel (within what 32-bit
// values can tell): message 550. A result beyond the float range: a beep
// and 372.
Outcome IntersectLine(const kernel::ElemRecord& first, const kernel::ElemRecord& second);

// The finish of 213 on point-buffer records 1 and 2 while 213 is current.
void CalIntersectLine(measuring::CommandCycle& c, int16_t& flag);

} // namespace constructions
