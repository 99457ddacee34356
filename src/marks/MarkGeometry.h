#pragma once
// Hit tests and geometry of the marks on the picture: the walked-line and
// end-point tests of line and distance marks, the edge and inside tests of a
// rectangle's frame, the cross-axis lines and the placing and wording of a
// distance mark's value.
#include <array>
#include <cstdint>
#include <string>

#include "marks/MarkRecords.h"

namespace marks {

struct Corner {
    float x = 0, y = 0;
};
using Frame = std::array<Corner, 4>;

// Corners 1 (pt1), 2 (pt1x, pt2y), 3 (pt2), 4 (pt2x, pt1y).
Frame FrameOf(const MarkRecord& m);

// A walked pixel of the segment (ends rounded half to even, the second end
// left out, at most 1001 pixels) lies closer than 7 pixels to (x, y).
bool LineHit(const MarkRecord& m, float x, float y);
// (x, y) within the end point: dx² + dy² < 120.
bool EndHit(float ex, float ey, float x, float y);
// The first edge (1 to 4) with a walked pixel closer than 4 pixels: fills
// `hit` and the sizing pointer of the edge; false leaves both untouched.
bool LineDDAMarkSub(float x, float y, const Frame& frame, MarkEdgeHit& hit, int16_t& pointer);
// Inside the axis-parallel box of the corners, bounds included.
bool PointInsideQuad(const Frame& frame, float x, float y);

// Where a distance mark's value goes: the mode after the direction rules,
// the anchor, the label's offsets and the length in pixels.
struct DistPlace {
    int16_t mode = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double ax = 0, ay = 0;
    double xOffset = 2, yOffset = 12;
    double length = 0;
};
DistPlace PlaceDistValue(double x1, double y1, double x2, double y2, int16_t mode);
// The label's top left for modes 1 and 2, the printed text's for 5 and 6.
Corner DistValueCorner(const DistPlace& p);
// The value text "#0.000" of a length in pixels at `pixelsPerUnit`; a lens
// without calibration (0) shows the pixels, "123.4 px".
std::string DistValueText(double pixels, double pixelsPerUnit);
// A value printed as a number: nearest thousandth, shortest form, no zero
// before the point, a blank before a value that is not negative.
std::string PrintDistValueText(double value);

} // namespace marks
