#pragma once
// The point midway between two recalled elements, in machine coordinates.
#include <array>
#include <optional>

namespace kernel {
struct ElemRecord;
}

namespace constructions {

using Vec3 = std::array<double, 3>;

// Two points (or circles, arcs): their mean. Two lines: the middle of their
// common perpendicular (their crossing point when they meet). A point and an
// axis (line, cylinder, cone): the middle between the point and its foot on
// the axis. A "PT" and a "PL": the middle between the point and its foot on
// the plane. Any other pair: the mean of the stored positions. Directions are
// taken as stored (unit vectors). Parallel lines, or a computation that ends
// in no finite point, give nullopt.
std::optional<Vec3> MidPoint(const kernel::ElemRecord& first, const kernel::ElemRecord& second);

} // namespace constructions
