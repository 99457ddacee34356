#pragma once
// The intersection circle, command 214: where two spheres meet, or where a
// plane cuts a sphere, a cylinder or a cone, in machine coordinates.
#include "constructions/Outcome.h"

namespace constructions {

// One "CI": centre V1..V3, unit normal V4..V6, diameter V7 (a "PT" at the
// touching point when a plane only touches a sphere). Two spheres: the
// normal points from the first centre to the second and the centre lies on
// the far side of the first centre when the circle is there. A cylinder or
// a cone: the section at right angles to the axis where it pierces the
// plane (a cone cut beyond its apex has a negative diameter). The plane may
// stand in either record. Failures: coinciding sphere centres or a plane
// that misses the sphere, message 462; spheres that do not meet or a plane
// through the cone's axis point, a beep and 372; an axis parallel to the
// plane, 363; any other pair, silent.
Outcome IntersectCircle(const kernel::ElemRecord& first, const kernel::ElemRecord& second);

// The finish of 214 on point-buffer records 1 and 2; on success the
// kernel's current direction holds the circle's normal.
void CalIntersectCircle(measuring::CommandCycle& c, int16_t& flag);

} // namespace constructions
