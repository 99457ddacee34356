#pragma once
// The section start of the cylinder and cone fits: the axis through the
// centres of the circles through points 1..3 and 4..6, in the fit frame.
#include "kernel/fits/Cylinder.h"

namespace kernel {

// Points 1..n loaded in `f`: the start axis of the sections, the frame
// moved as the fit moves it (the cone's frame when `cone`), and U, V, P1,
// P2 in it. Returns the mean start radius R. Throws FloatError when the
// triples give no start axis (a triple on one line).
double StartSectionAxis(AxisFitFrame& f, bool cone);

} // namespace kernel
