#pragma once
// Angles, lines and derived points of the measuring tools. Values are 32-bit
// floats as the tools keep them; the arithmetic runs in 64-bit.
#include "imagetools/ToolSet.h"

namespace imagetools {

// Image angle of the direction from (x1, y1) to (x2, y2) in [0, 2 pi); a
// vertical or null direction gives pi / 2 for dy >= 0.
float AtnExp(float x1, float y1, float x2, float y2);
// Direction from p1 to p2 in (-pi, pi]; equal x gives pi / 2 when p2 lies
// below, else -pi / 2 (also for equal points).
void CalPtAngle(const PtF& p1, const PtF& p2, float& angle);
// The same for a segment.
float LineDirAngle(float x1, float y1, float x2, float y2);
// Line y = slope x + intercept through two points; (0, 0) when x1 = x2.
void CalLineCoef(float x1, float y1, float x2, float y2, float& slope, float& intercept);
// Crossing of y = a x + b and y = c x + d (parallel lines give no finite point).
void CalCrossPoint(float a, float b, float c, float d, float& x, float& y);
// Image angle of the vector (x, y) in [0, 2 pi); (0, 0) gives 0.
float Arccos(float x, float y);
// True (-1) when the sweep of growing angle from a1 to a2 is at most 0.5 rad.
int16_t ArcSpanTooSmall(float a1, float a2);
// True (-1) when the direction P0 -> P2 lies at most half a turn after
// P0 -> P1 in growing image angle.
void IsClockwiseTurn(float x0, float y0, float x1, float y1, float x2, float y2, int16_t& result);

// Derived points of the field (P4 .. P14) and of the double rectangle
// (P4 .. P16) from P1 .. P3 of `pts`.
void CalFieldPoint(std::array<PtF, 17>& pts);
void CalDoubleRectPoint(std::array<PtF, 17>& pts);

} // namespace imagetools
