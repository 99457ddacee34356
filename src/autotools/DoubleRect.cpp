/*
 * Turns three points into four scan bands around a centre, and turns fitted sides back into
 * corners and an area centroid. DoubleRectConstruction comes first and lays the bands; once lines
 * are fitted across them, SideCorner intersects neighbouring sides and QuadAreaCentroid weighs the
 * figure the corners enclose. The functions keep no state between calls. Degenerate input ends in
 * false or in a FitError.
 */
#include "autotools/DoubleRect.h"

#include "autotools/TrimmedFits.h"
#include "imagetools/ScanLayouts.h"

#include <cmath>

namespace autotools {

namespace {

PtF Along(PtF m, PtF p, double f) {
    return {static_cast<float>(m.x + (p.x - m.x) * f), static_cast<float>(m.y + (p.y - m.y) * f)};
}
// p moved towards q by f of the way.
PtF Toward(PtF p, PtF q, double f) {
    return {static_cast<float>(p.x + (q.x - p.x) * f), static_cast<float>(p.y + (q.y - p.y) * f)};
}

} // namespace

bool DoubleRectConstruction(const std::array<float, 6>& pts, DoubleRectGeometry& g) {
    PtF p1{pts[0], pts[1]}, p2{pts[2], pts[3]}, p3{pts[4], pts[5]};
    const PtF m{(p1.x + p3.x) / 2, (p1.y + p3.y) / 2};
    const float d1 = std::hypot(p1.x - m.x, p1.y - m.y);
    const float d2 = std::hypot(p2.x - m.x, p2.y - m.y);
    if (d1 == d2) return false;
    g.polarity = d1 > d2 ? 1 : -1;
    // The half axes trade lengths here, so P1 and P3 end up on the longer one: with d1 = 50 and d2
    // = 100, p1 and p3 move out to 100 and p2 moves in to 50.
    if (d1 < d2) {
        p1 = Along(m, p1, d2 / d1), p3 = Along(m, p3, d2 / d1);
        p2 = Along(m, p2, d1 / d2);
    }
    const float k = d2 / d1;
    g.k = k, g.M = m, g.P1 = p1, g.P2 = p2, g.P3 = p3;
    g.A2 = Along(m, p2, d1 / d2);
    g.B2 = Along(m, p2, -d1 / d2);
    g.C2 = {2 * m.x - p2.x, 2 * m.y - p2.y};
    g.A1 = Along(m, p1, k);
    g.B1 = Along(m, p1, -k);
    const double h = k / 2.0;
    g.sides[0] = {g.A1, p2, Toward(p1, g.A2, h), Toward(g.A2, p1, h)};
    g.sides[1] = {p2, g.B1, Toward(g.A2, p3, h), Toward(p3, g.A2, h)};
    g.sides[2] = {g.B1, g.C2, Toward(p3, g.B2, h), Toward(g.B2, p3, h)};
    g.sides[3] = {g.C2, g.A1, Toward(g.B2, p1, h), Toward(p1, g.B2, h)};
    return true;
}

bool SideCorner(const SideLine& i, const SideLine& j, PtF& corner) {
    double x = 0, y = 0;
    if (i.orient == 1 && j.orient == 1) {
        x = (i.a - j.a) / (j.b - i.b), y = i.b * x + i.a;
    } else if (i.orient == 1 && j.orient == -1) {
        // Substituting one line into the other avoids an infinite slope. With y = 20 and x = 0.1 y
        // + 50, x = (20 * 0.1 + 50) / 1 = 52 and y = 20.
        x = (i.a * j.b + j.a) / (1 - i.b * j.b), y = i.b * x + i.a;
    } else if (i.orient == -1 && j.orient == 1) {
        x = (i.b * j.a + i.a) / (1 - i.b * j.b), y = j.b * x + j.a;
    } else if (i.orient == -1 && j.orient == -1) {
        y = (i.a - j.a) / (j.b - i.b), x = i.b * y + i.a;
    } else {
        return false;
    }
    // A zero divisor above yields infinity or NaN, and both are caught before corner is written.
    if (!std::isfinite(x) || !std::isfinite(y)) throw FitError("parallel sides meet nowhere");
    corner = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

PtF QuadAreaCentroid(PtF k1, PtF k2, PtF k3, PtF k4, double* area) {
    imagetools::QuadCentroid q;
    if (!imagetools::CalQuadCentroid(k1.x, k1.y, k2.x, k2.y, k3.x, k3.y, k4.x, k4.y, q))
        throw FitError("the corners enclose no area");
    // The area is written only on success, so a caller can use it directly as a weight.
    if (area) *area = q.QuadArea;
    return {q.QuadCX, q.QuadCY};
}

} // namespace autotools
