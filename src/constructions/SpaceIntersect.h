#pragma once
// The space intersection point, command 212: where a line (a "LI" or the
// axis of a "CY", "CS" or "CO") pierces a plane, a cylinder, a cone or a
// sphere, in machine coordinates.
#include <optional>

#include "constructions/Outcome.h"

namespace constructions {

// Where the line of one record meets the plane of the other: the plane is
// `first` when it is a "PL", else `second`. Nothing is normalised. A line
// parallel to the plane (N . D exactly 0) fails with message 363.
struct PlaneLineResult {
    Vec3 point{};
    std::optional<Failure> failure;
};
PlaneLineResult PlaneLineCross(const kernel::ElemRecord& first, const kernel::ElemRecord& second);

// One "PT": the point met first along the line's direction. The curved
// surface must be `first`; a plane may stand either way. Any other pair, a
// line that misses the surface: message 372. A line parallel to the plane:
// 363. A line parallel to a cylinder's axis or to a cone's generator, a cone
// without an apex angle, a point beyond the float range: a beep and 372.
// Every message box has the information icon.
Outcome SpaceIntersect(const kernel::ElemRecord& first, const kernel::ElemRecord& second);

// The finish of 212 on point-buffer records 1 and 2 while 212 is current.
void CalSpaceIntersect(measuring::CommandCycle& c, int16_t& flag);

} // namespace constructions
