#pragma once
// The field tool's geometry: from its three defining points the two half
// rings scanned over the ends of a slot and the two bands across its sides,
// the direction angles of its arcs and the centroid of a circle sector.
// Image pixels; widget-free.
#include "imagetools/ToolSet.h"

#include <cstdint>

namespace autotools {

using imagetools::PtF;

struct FieldGeometry {
    int16_t polarity = 1; // +1: each scan runs from the F/P3 side to the P2/Q2 side
    int16_t t1 = 1, t2 = -1;
    PtF P1, P2, F, Q2, P3, C2;
};

// False when the foot of P3 lies as far from P1 as P2 (a ring of width 0).
bool FieldConstruction(PtF P1, PtF P2, PtF P3, FieldGeometry& g);

// Direction angle of (dx, dy) with the image's Y axis taken upward,
// counter-clockwise, in [0, 2 pi).
double UpAngle(double dx, double dy);

// The area centroid of the sector from `start` to `end` (radians,
// counter-clockwise, Y up; through 0 when start > end) of radius r about
// (cx, cy), in image pixels.
PtF SectorCentroid(double start, double end, double r, double cx, double cy);

} // namespace autotools
