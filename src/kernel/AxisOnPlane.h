#pragma once
// When an axis stands on the working plane.

namespace kernel {

// An axis whose direction lies within a degree of the working plane's normal
// stands on the plane: what is left of its direction in the plane (a length
// below this sine of the unit direction) is the scatter of its fit, not a
// direction.
inline constexpr double kStandsOnPlaneSine = 0.017452406437283512; // sin 1 degree

} // namespace kernel
