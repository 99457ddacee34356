#pragma once
// Families of scan lines over the compound tools and the shapes that give
// their centres: a band of lines between two interpolated sides, radial lines
// across a ring sector, the area centroid of a quadrilateral and the mean
// point of a circular arc. The edge points found go, in scan order, to the
// automatic tools' line or circle fit through the hand-over.
#include "imagetools/EdgeFinder.h"

#include <array>
#include <cstdint>

namespace imagetools {

// Edge points of one scan, rows 1 .. count (X, Y); at most kRows.
struct ScanPtTable {
    static constexpr int kRows = 1001;
    std::array<std::array<double, 2>, kRows + 1> rows{};
    int16_t count = 0;
};

class ScanHandOver {
public:
    virtual ~ScanHandOver() = default;
    // One scan line from (x1, y1) to (x2, y2): true with the edge point
    // found on it in (x, y).
    virtual bool ScanEdge(EdgeFinder& f, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double& x,
                          double& y) = 0;
    // The automatic tools' trimmed fits of rows 1 .. count; the circle's
    // iteration starts from (cx, cy).
    virtual void FitScanLine(const ScanPtTable& table, int16_t count) = 0;
    virtual void FitScanCircle(const ScanPtTable& table, int16_t count, double cx, double cy) = 0;
    virtual void ShowMessage(int16_t number) = 0;
};

// The band from side A0 = (x1, y1) -> A1 = (x3, y3) to side B0 = (x2, y2) ->
// B1 = (x4, y4): n + 1 lines (n = RT_SP_num), dir 1 from B to A, -1 from A to
// B, any other message 1536. False (no fit) for a bad direction or a step
// count below 1.
bool CalBandScanPts(EdgeFinder& f, ScanHandOver& out, double RT_SP_num, float x1, float y1,
                    float x2, float y2, float x3, float y3, float x4, float y4, int16_t dir);

// Radial lines about C = (cx, cy) from radius |P1 - C| to |P2 - C|, starting
// in the direction of P2 and sweeping `sweep` radians times `sense` (image
// angles, y down), n + 1 lines (n = AR_SP_num); dir 1 from the second radius
// to the first, -1 the other way, any other message 1535. False (no fit) for
// a bad direction, a step count below 1 or P2 on the centre.
bool CalRingScanPts(EdgeFinder& f, ScanHandOver& out, double AR_SP_num, float cx, float cy,
                    float x1, float y1, float x2, float y2, float sweep, int16_t sense,
                    int16_t dir);

struct QuadCentroid {
    float QuadArea = 0, QuadCX = 0, QuadCY = 0;
};
// Area and centroid of the quadrilateral P1 .. P4 (in order around it), as
// the triangles P1 P2 P3 and P1 P3 P4. False, leaving `q` alone, when a
// triangle has coincident corners or the area is zero.
bool CalQuadCentroid(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     QuadCentroid& q);

// Mean of the middles of the four quarters of the arc from a1 to a2
// (counter-clockwise on the screen, through 0 when a1 > a2), radius r.
void CalArcMeanPoint(float a1, float a2, float r, float cx, float cy, float& ArcMeanX,
                     float& ArcMeanY);

} // namespace imagetools
