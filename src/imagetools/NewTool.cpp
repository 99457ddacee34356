#include "imagetools/NewTool.h"

#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace imagetools {
namespace {

float F(double v) {
    return static_cast<float>(v);
}
double Len(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}
double Dist(const PtF& a, const PtF& b) {
    return Len(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Figure angle (counter-clockwise on the screen) of q seen from c.
double ScreenAngle(double cx, double cy, double qx, double qy) {
    const double dx = qx - cx, dy = cy - qy;
    double a = dx == 0 ? kPi / 2 : std::atan(dy / dx);
    if ((a > 0 && dy < 0) || (a <= 0 && dx < 0)) a += kPi;
    if (a < 0) a += kTwoPi;
    return a;
}

// A circle or arc drawn by its diameter from p to q: its centre is the middle
// of the drag, the drawn circle is the outer ring, drawn round the edge, and
// the inner ring has half its radius.
struct DrawnRing {
    double cx, cy, inner, outer;
};
DrawnRing RingDrawn(const PtF& p, const PtF& q) {
    const double outer = Dist(q, p) / 2;
    return {(static_cast<double>(p.x) + q.x) / 2, (static_cast<double>(p.y) + q.y) / 2, outer / 2,
            outer};
}

// The centre and rings of a circle or arc tool drawn by its diameter.
void PlaceDrawnRing(const PtF& p, const PtF& q, float& cx, float& cy, float& inner, float& outer) {
    const DrawnRing g = RingDrawn(p, q);
    cx = F(g.cx), cy = F(g.cy);
    inner = F(g.inner), outer = F(g.outer);
}

void CircleBand(DrawSurface& s, const PtF& p, const PtF& q) {
    const DrawnRing g = RingDrawn(p, q);
    const double cx = g.cx, cy = g.cy, r = g.outer;
    const float ri = F(g.inner);
    s.Circle(F(cx), F(cy), ri);
    s.Circle(F(cx), F(cy), F(r));
    if (Dist(q, p) / 2 > 0.5) {
        s.Line(F(cx - r), F(cy), F(cx + r), F(cy));
        s.Line(F(cx), F(cy - r), F(cx), F(cy + r));
        CircleDrawArrowHead(s, F(cx), F(cy), ri, F(r), 0);
    }
}

// The opposite corners of a box drawn from p to q. Drawn along a straight
// edge, from one point of it to another, the box would be a few pixels
// across: too narrow for its scan lines, which run across the shorter side.
// A box whose shorter side is below 10 pixels while its longer side is above
// 20 is laid 20 pixels across, about the middle line of the drag.
void DrawnBox(const PtF& p, const PtF& q, PtF& a, PtF& b) {
    a = p, b = q;
    const double ax = std::abs(static_cast<double>(q.x) - p.x);
    const double ay = std::abs(static_cast<double>(q.y) - p.y);
    constexpr double kNarrow = 10, kAcross = 20;
    if (ax >= ay && ay < kNarrow && ax > kAcross) {
        const double mid = (static_cast<double>(p.y) + q.y) / 2;
        const double h = q.y >= p.y ? kAcross / 2 : -kAcross / 2;
        a.y = F(mid - h), b.y = F(mid + h);
    } else if (ay > ax && ax < kNarrow && ay > kAcross) {
        const double mid = (static_cast<double>(p.x) + q.x) / 2;
        const double h = q.x >= p.x ? kAcross / 2 : -kAcross / 2;
        a.x = F(mid - h), b.x = F(mid + h);
    }
}

// The 120-degree sector right of the centre, through angle 0.
constexpr double kDiameterArcStart = 15.70796326794895 / 3;
const float kDiameterArcEnd = static_cast<float>(kPi / 3);

void DiameterArcBand(DrawSurface& s, const PtF& p, const PtF& q) {
    const DrawnRing g = RingDrawn(p, q);
    const double cx = g.cx, cy = g.cy, r1 = g.inner, r2 = g.outer;
    s.Arc(F(cx), F(cy), F(r2), kDiameterArcStart, kDiameterArcEnd);
    s.Arc(F(cx), F(cy), F(r1), kDiameterArcStart, kDiameterArcEnd);
    for (double a : {kDiameterArcStart, static_cast<double>(kDiameterArcEnd)}) {
        const float x1 = F(cx + r1 * std::cos(a)), y1 = F(cy + r1 * std::sin(a));
        const float x2 = F(cx + r2 * std::cos(a)), y2 = F(cy + r2 * std::sin(a));
        s.Line(x1, y1, x2, y2);
        LineArrowHead(s, x1, y1, x2, y2, 0);
    }
}

// The arc drawn from its centre: rims r and R1 from figure angle `from` to
// `to`, and the radial edges with their arrows.
void CentreArcBand(const ToolSet& t, DrawSurface& s, double r, float from, float to) {
    const float cx = t.ArcToolCX, cy = t.ArcToolCY, r1 = t.ArcToolR1;
    s.Arc(cx, cy, F(r), from, to);
    s.Arc(cx, cy, r1, from, to);
    for (double a : {static_cast<double>(from), static_cast<double>(to)}) {
        const float x1 = F(cx + r1 * std::cos(a)), y1 = F(cy - r1 * std::sin(a));
        const float x2 = F(cx + r * std::cos(a)), y2 = F(cy - r * std::sin(a));
        s.Line(x1, y1, x2, y2);
        LineArrowHead(s, x1, y1, x2, y2, 0);
    }
}

PtF Plus(const PtF& a, const PtF& b, const PtF& c) { // a + b - c
    return {F(static_cast<double>(a.x) + b.x - c.x), F(static_cast<double>(a.y) + b.y - c.y)};
}

// The field's band from the working points as they stand; returns its axis
// angle (the figure angle of the first end circle's half).
double FieldBand(ToolSet& t, DrawSurface& s) {
    auto& p = t.ShapePts;
    double a = kTwoPi - AtnExp(p[1].x, p[1].y, p[2].x, p[2].y);
    int16_t right = 0;
    IsClockwiseTurn(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, right);
    if (!right) {
        a += kPi;
        if (a >= kTwoPi) a -= kTwoPi;
    }
    double u = F(a + kPi);
    if (u > kTwoPiF) u -= kTwoPi;
    const float d = F(Dist(p[2], p[1])), d2 = F(Dist(p[4], p[1]));
    if (!FieldDrawArrowHead(s, p, 0)) return a;
    s.Line(p[2].x, p[2].y, p[5].x, p[5].y);
    s.Line(p[4].x, p[4].y, p[3].x, p[3].y);
    s.Line(p[6].x, p[6].y, p[9].x, p[9].y);
    s.Line(p[8].x, p[8].y, p[7].x, p[7].y);
    s.Arc(p[1].x, p[1].y, d2, a, u);
    s.Arc(p[1].x, p[1].y, d, a, u);
    s.Arc(p[10].x, p[10].y, d2, u, a);
    s.Arc(p[10].x, p[10].y, d, u, a);
    return a;
}

// The double rectangle's band from the working points (after
// CalDoubleRectPoint): both boxes, the marker segments and the side arrows.
void DoubleRectBand(const ShapePoints& p, DrawSurface& s) {
    s.Box(p[1].x, p[1].y, p[3].x, p[3].y);
    const float ix1 = F((3.0 * p[1].x + p[3].x) / 4), iy1 = F((3.0 * p[1].y + p[3].y) / 4);
    const float ix2 = F((3.0 * p[3].x + p[1].x) / 4), iy2 = F((3.0 * p[3].y + p[1].y) / 4);
    s.Box(ix1, iy1, ix2, iy2);
    s.Line(p[13].x, p[13].y, p[15].x, p[15].y);
    s.Line(p[14].x, p[14].y, p[16].x, p[16].y);
    LineArrowHead(s, p[11].x, p[11].y, p[9].x, p[9].y, 0);
    LineArrowHead(s, p[9].x, p[9].y, p[11].x, p[11].y, 0);
    LineArrowHead(s, p[10].x, p[10].y, p[12].x, p[12].y, 0);
    LineArrowHead(s, p[12].x, p[12].y, p[10].x, p[10].y, 0);
}

void Select(ToolSet& t, DrawSurface& s, int16_t kind) {
    t.SelToolKind = kind;
    t.AngleWarned = 0;
    DrawPointOfSelElem(t, s, kind);
}

// The same for a tool ended on its clicks: the dot of the click at (x, y) is
// taken off before the handles are drawn.
void SelectClicked(ToolSet& t, DrawSurface& s, int16_t kind, float x, float y) {
    t.SelToolKind = kind;
    t.AngleWarned = 0;
    ClickDot(s, x, y);
    DrawPointOfSelElem(t, s, kind);
}

} // namespace

void NewBoxBand(DrawSurface& s, const PtF& p, const PtF& q) {
    PtF a, b;
    DrawnBox(p, q, a, b);
    s.Box(a.x, a.y, b.x, b.y);
}

void ClickDot(DrawSurface& s, float x, float y) {
    s.DrawWidth = 3;
    s.PSet(x, y, QBColor(0));
    s.DrawWidth = 1;
}

void InitDrawNewElement(ToolSet& t, DrawSurface& s, float x, float y) {
    const PtF P = t.ClickPt, L{t.LastMouseX, t.LastMouseY};
    PtF m{x, y};
    auto& p = t.ShapePts;
    switch (t.plIsDrawElement) {
    case 1:
        s.Line(P.x, P.y, L.x, L.y);
        s.Line(P.x, P.y, m.x, m.y);
        break;
    case 2:
        NewBoxBand(s, P, L);
        NewBoxBand(s, P, m);
        break;
    case 3:
        CircleBand(s, P, L);
        CircleBand(s, P, m);
        break;
    case 4:
        DiameterArcBand(s, P, L);
        DiameterArcBand(s, P, m);
        break;
    case 5: {
        const PtF C{t.ArcToolCX, t.ArcToolCY};
        if (t.ArcDragStart < 10) CentreArcBand(t, s, Dist(L, C), t.ArcDragStart, t.ArcDragEnd);
        const float from = F(ScreenAngle(C.x, C.y, p[1].x, p[1].y));
        const float to = F(ScreenAngle(C.x, C.y, m.x, m.y));
        CentreArcBand(t, s, Dist(m, C), from, to);
        t.ArcDragStart = from;
        t.ArcDragEnd = to;
        break;
    }
    case 6: {
        // A mouse on the base end stands one pixel aside, for the drawn side
        // as for the one the next move takes off: a side drawn at one point
        // and taken off at another would leave a pixel behind.
        if (m.x == p[2].x && m.y == p[2].y) m = {m.x + 1, m.y + 1};
        s.Line(p[2].x, p[2].y, p[3].x, p[3].y);
        s.Line(p[2].x, p[2].y, m.x, m.y);
        if (p[3].x == p[2].x && p[3].y == p[2].y) p[3] = {p[3].x + 1, p[3].y + 1};
        const bool drawn = t.ParaSideDrawn == -1;
        if (drawn) {
            const PtF e = Plus(p[1], p[3], p[2]);
            s.Line(p[1].x, p[1].y, e.x, e.y);
        }
        const PtF side = Plus(p[1], m, p[2]);
        s.Line(p[1].x, p[1].y, side.x, side.y);
        // The opposite side of the previous point is on the image only once
        // the sides were drawn.
        if (drawn) {
            const PtF o = Plus(p[3], p[1], p[2]);
            s.Line(p[3].x, p[3].y, o.x, o.y);
        }
        t.ParaSideDrawn = -1;
        const PtF o = Plus(m, p[1], p[2]);
        s.Line(m.x, m.y, o.x, o.y);
        p[3] = m;
        break;
    }
    case 7: {
        FieldBand(t, s);
        p[3] = m;
        CalFieldPoint(p);
        const double d = Dist(p[2], p[1]), d2 = Dist(p[4], p[1]);
        if (d - 1 < d2 && d2 < d + 1) {
            p[3] = {m.x + 3, m.y + 3};
            CalFieldPoint(p);
        }
        t.ArcDragStart = F(FieldBand(t, s));
        break;
    }
    case 8:
        CalDoubleRectPoint(p);
        DoubleRectBand(p, s);
        p[1] = P;
        p[3] = m;
        p[2] = {F((3.0 * p[1].x + m.x) / 4), F((static_cast<double>(p[1].y) + 3.0 * m.y) / 4)};
        CalDoubleRectPoint(p);
        DoubleRectBand(p, s);
        break;
    default:
        break;
    }
    t.LastMouseX = m.x;
    t.LastMouseY = m.y;
}

void InitDrawNewElementSec(ToolSet& t, DrawSurface& s, float x, float y) {
    const PtF P = t.ClickPt, m{x, y};
    auto& p = t.ShapePts;
    switch (t.plIsDrawElement) {
    case 5:
        t.ArcToolCX = P.x;
        t.ArcToolCY = P.y;
        break;
    case 6:
        s.Line(P.x, P.y, t.LastMouseX, t.LastMouseY);
        s.Line(P.x, P.y, m.x, m.y);
        p[1] = P;
        p[2] = p[3] = m;
        break;
    case 7: {
        t.FieldToolX1 = P.x, t.FieldToolY1 = P.y;
        t.FieldToolX2 = m.x, t.FieldToolY2 = m.y;
        p[1] = P;
        p[2] = p[3] = p[4] = p[5] = m;
        const PtF mirrored{F(2.0 * P.x - m.x), F(2.0 * P.y - m.y)};
        p[6] = p[7] = p[8] = p[9] = mirrored;
        p[10] = P;
        break;
    }
    default:
        break;
    }
    t.LastMouseX = x;
    t.LastMouseY = y;
}

bool CalArcThreePts(const PtF& p1, const PtF& p2, const PtF& p3, PtF& centre, float& radius,
                    double& start, double& end) {
    // Three clicks on one upright or one level line make no circle: the
    // third is taken a pixel aside.
    PtF q = p3;
    if (p1.x == p2.x && p2.x == p3.x) q.x += 1;
    if (p1.y == p2.y && p2.y == p3.y) q.y += 1;
    // The centre about the first point, in a form that holds also when the
    // first two points stand one above the other.
    const double bx = static_cast<double>(p2.x) - p1.x, by = static_cast<double>(p2.y) - p1.y;
    const double cx = static_cast<double>(q.x) - p1.x, cy = static_cast<double>(q.y) - p1.y;
    const double d = 2 * (bx * cy - by * cx);
    if (d == 0) return false; // still on one line, or two points the same
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    if (!std::isfinite(ux) || !std::isfinite(uy)) return false;
    const double xc = p1.x + ux, yc = p1.y + uy;
    centre = {F(xc), F(yc)};
    radius = F(Len(ux, uy));
    // The arc runs counter-clockwise on the screen and leaves out the widest
    // gap between neighbouring points; on a tie the first gap in the order
    // below is left out.
    std::array<double, 3> a = {ScreenAngle(xc, yc, p1.x, p1.y), ScreenAngle(xc, yc, p2.x, p2.y),
                               ScreenAngle(xc, yc, q.x, q.y)};
    std::sort(a.begin(), a.end());
    const double lo = a[0], mid = a[1], hi = a[2];
    const double g1 = hi - mid, g2 = mid - lo, g3 = kTwoPi - (hi - lo);
    if (g1 >= g2 && g1 >= g3)
        start = hi, end = mid;
    else if (g2 >= g1 && g2 >= g3)
        start = mid, end = lo;
    else
        start = lo, end = hi;
    return true;
}

namespace {

// The box drawn from P to m: its corners turning clockwise from the longer side.
void EndNewBox(ToolSet& t, DrawSurface& s, PtF P, PtF m) {
    t.BoxToolState = 0;
    PtF a, b;
    DrawnBox(P, m, a, b);
    const float ax = std::abs(b.x - a.x), ay = std::abs(b.y - a.y);
    PtF c1, c2, c3, c4;
    if (ax >= ay)
        c1 = a, c2 = {a.x, b.y}, c3 = b, c4 = {b.x, a.y};
    else
        c1 = {a.x, b.y}, c2 = b, c3 = {b.x, a.y}, c4 = a;
    int16_t right = 0;
    IsClockwiseTurn(c1.x, c1.y, c2.x, c2.y, c3.x, c3.y, right);
    if (right) {
        std::swap(c1, c4);
        std::swap(c2, c3);
    }
    LineArrowHead(s, c1.x, c1.y, c2.x, c2.y, 0);
    LineArrowHead(s, c4.x, c4.y, c3.x, c3.y, 0);
    t.BoxToolX1 = c1.x, t.BoxToolY1 = c1.y, t.BoxToolX2 = c2.x, t.BoxToolY2 = c2.y;
    t.BoxToolX3 = c3.x, t.BoxToolY3 = c3.y, t.BoxToolX4 = c4.x, t.BoxToolY4 = c4.y;
    Select(t, s, 2);
}

// The parallel from its three clicks; false when the last one fell on the
// second (the parallel is drawn again from there).
bool EndNewParallel(ToolSet& t, DrawSurface& s, PtF m) {
    auto& p = t.ShapePts;
    if (Dist(m, p[2]) < 0.5) {
        s.Line(p[1].x, p[1].y, p[2].x, p[2].y);
        t.TwoStepStage = 0;
        return false;
    }
    LineArrowHead(s, p[2].x, p[2].y, m.x, m.y, 0);
    const PtF e = Plus(m, p[1], p[2]);
    LineArrowHead(s, p[1].x, p[1].y, e.x, e.y, 0);
    t.ParaToolState = 0;
    int16_t right = 0;
    IsClockwiseTurn(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, right);
    const PtF q = Plus(p[1], p[3], p[2]);
    PtF c[4];
    if (right)
        c[0] = p[2], c[1] = p[1], c[2] = q, c[3] = p[3];
    else
        c[0] = p[1], c[1] = p[2], c[2] = p[3], c[3] = q;
    t.ParaToolX1 = c[0].x, t.ParaToolY1 = c[0].y, t.ParaToolX2 = c[1].x, t.ParaToolY2 = c[1].y;
    t.ParaToolX3 = c[2].x, t.ParaToolY3 = c[2].y, t.ParaToolX4 = c[3].x, t.ParaToolY4 = c[3].y;
    Select(t, s, 6);
    return true;
}

// The arc through its three clicks; false when they make no arc.
bool EndNewThreePointArc(ToolSet& t, DrawSurface& s, bool arcToCentre) {
    PtF c;
    float r = 0;
    double from = 0, to = 0;
    const auto& a = t.ArcThreePts;
    if (!CalArcThreePts(a[1], a[2], a[3], c, r, from, to)) {
        // Three points on one line make no arc: the clicks are taken off
        // and the arc starts again from its first click.
        ClickDot(s, a[1].x, a[1].y);
        ClickDot(s, a[2].x, a[2].y);
        t.ArcThreeStage = 0;
        return false;
    }
    t.ArcToolR2 = arcToCentre ? r - 12 : r + 12;
    t.ArcToolR1 = arcToCentre ? r + 12 : r - 12;
    t.ArcToolCX = c.x, t.ArcToolCY = c.y;
    t.ArcToolState = 0;
    t.ArcByCentre = -1;
    t.ArcToolA1 = F(kTwoPi - to);
    t.ArcToolA2 = F(kTwoPi - from);
    const float arc[6] = {t.ArcToolCX, t.ArcToolCY, t.ArcToolR1,
                          t.ArcToolR2, t.ArcToolA1, t.ArcToolA2};
    DrawArcFigure(s, arc, 0);
    DrawPointOfSelElem(t, s, 9);
    t.SelToolKind = 5;
    t.AngleWarned = 0;
    ClickDot(s, a[1].x, a[1].y);
    ClickDot(s, a[2].x, a[2].y);
    return true;
}

} // namespace

void EndDrawNewElement(ToolSet& t, DrawSurface& s, float x, float y, bool arcToCentre) {
    const PtF P = t.ClickPt, m{x, y};
    auto& p = t.ShapePts;
    switch (t.plIsDrawElement) {
    case 1:
        LineArrowHead(s, P.x, P.y, m.x, m.y, 0);
        t.LineToolState = 0;
        t.LineToolX1 = P.x, t.LineToolY1 = P.y;
        t.LineToolX2 = m.x, t.LineToolY2 = m.y;
        Select(t, s, 1);
        break;
    case 2:
        EndNewBox(t, s, P, m);
        break;
    case 3:
        t.CircleToolState = 0;
        PlaceDrawnRing(P, m, t.CircleToolCX, t.CircleToolCY, t.CircleToolR1, t.CircleToolR2);
        Select(t, s, 3);
        break;
    case 4:
        t.ArcToolState = 0;
        PlaceDrawnRing(P, m, t.ArcToolCX, t.ArcToolCY, t.ArcToolR1, t.ArcToolR2);
        t.ArcToolA1 = F(kDiameterArcStart);
        t.ArcToolA2 = kDiameterArcEnd;
        Select(t, s, 4);
        break;
    case 5: {
        t.ArcToolState = 0;
        t.ArcByCentre = -1;
        t.ArcToolR2 = F(Dist(m, {t.ArcToolCX, t.ArcToolCY}));
        t.ArcToolA1 = F(kTwoPi - t.ArcDragEnd);
        t.ArcToolA2 = F(kTwoPi - t.ArcDragStart);
        SelectClicked(t, s, 5, t.ArcToolCX, t.ArcToolCY);
        break;
    }
    case 6:
        if (!EndNewParallel(t, s, m)) return;
        break;
    case 7: {
        if (Dist(m, p[2]) < 0.5) {
            t.TwoStepStage = 0;
            return;
        }
        t.FieldToolState = 0;
        t.FieldToolPtX = p[10].x, t.FieldToolPtY = p[10].y;
        t.FieldToolX3 = p[3].x, t.FieldToolY3 = p[3].y;
        t.FieldToolR1 = F(Dist(p[2], p[1]));
        t.FieldToolR2 = F(Dist(m, p[10]));
        t.FieldToolAngle = t.ArcDragStart;
        SelectClicked(t, s, 7, t.FieldToolX1, t.FieldToolY1);
        break;
    }
    case 8:
        if (Dist(m, P) / 2 < 0.5) return;
        t.DoubleRectToolState = 0;
        t.DoubleRectToolPts = {p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
        Select(t, s, 8);
        break;
    case 23:
        if (!EndNewThreePointArc(t, s, arcToCentre)) return;
        break;
    default:
        break;
    }
    t.plIsDrawElement = 0;
}

} // namespace imagetools
