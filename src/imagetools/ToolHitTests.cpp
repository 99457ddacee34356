/*
 * Decides which measuring tool, and which part of it, lies under the pointer. QueryMousePos tests
 * the placed tools in a fixed order, selects the first one hit and draws its handles;
 * EditToolHover then looks at the selected tool alone, sets the pointer shape and stores in the
 * ToolSet what a drag needs, such as the side, its slope and its starting points. Sides are tested
 * by walking their pixels, insides by distances or line crossings. ShapePts is shared working
 * space, so the points of a field or double rectangle have to be copied in again before they are
 * read.
 */
#include "imagetools/ToolHitTests.h"

#include "imagetools/DragRules.h"

#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace imagetools {
namespace {

constexpr int kWalkLimit = 1001;
constexpr float kThird = 1.0f / 3.0f;

double Sq(double v) {
    return v * v;
}
double Dist2(float ax, float ay, float bx, float by) {
    return Sq(static_cast<double>(ax) - bx) + Sq(static_cast<double>(ay) - by);
}
double Dist(const PtF& a, float x, float y) {
    return std::sqrt(Dist2(a.x, a.y, x, y));
}

// Pointer across a side of slope k; the slope stored for the drag is the
// side's perpendicular (a vertical side moves horizontally).
float SideRule(ToolSet& t, bool vertical, double k) {
    // A side moves at right angles to itself, so the pointer shape and the returned slope both
    // belong to the perpendicular. A side of slope 1 gives the NESW pointer and -1; a level side
    // would divide by zero and gives kVerticalSlope instead.
    if (vertical) {
        t.ScreenMousePointer = kPointerSizeWE;
        return 0;
    }
    const float kf = static_cast<float>(k);
    // At exactly 1/3 or 5 the pointer keeps the shape it had.
    if (std::abs(kf) < kThird) t.ScreenMousePointer = kPointerSizeNS;
    if (std::abs(kf) > 5) t.ScreenMousePointer = kPointerSizeWE;
    if (kf > kThird && kf < 5) t.ScreenMousePointer = kPointerSizeNESW;
    if (kf < -kThird && kf > -5) t.ScreenMousePointer = kPointerSizeNWSE;
    return kf == 0 ? kVerticalSlope : static_cast<float>(-1.0 / k);
}

// Pointer along a line of slope k (a line that moves along itself).
void AlongRule(ToolSet& t, bool vertical, double k) {
    if (vertical) {
        t.ScreenMousePointer = kPointerSizeNS;
        return;
    }
    // Same limits as in SideRule with the shapes exchanged, because here the arrow follows the
    // line.
    const float kf = static_cast<float>(k);
    if (std::abs(kf) < kThird) t.ScreenMousePointer = kPointerSizeWE;
    if (std::abs(kf) > 5) t.ScreenMousePointer = kPointerSizeNS;
    if (kf > kThird && kf < 5) t.ScreenMousePointer = kPointerSizeNWSE;
    if (kf < -kThird && kf > -5) t.ScreenMousePointer = kPointerSizeNESW;
}

// Rim under the pointer: the arrow points along the radius.
void RimRule(ToolSet& t, float cx, float cy, float x, float y) {
    // Straight above or below the centre the slope would divide by zero.
    if (x == cx) {
        t.ScreenMousePointer = kPointerSizeNS;
        return;
    }
    const float s = (y - cy) / (x - cx);
    if (std::abs(s) < kThird) t.ScreenMousePointer = kPointerSizeWE;
    if (std::abs(s) > 5) t.ScreenMousePointer = kPointerSizeNS;
    if (s > kThird && s < 5) t.ScreenMousePointer = kPointerSizeNWSE;
    if (s < -kThird && s > -5) t.ScreenMousePointer = kPointerSizeNESW;
}

// Radial edge at image angle a under the pointer: the arrow is across it.
void EdgeRule(ToolSet& t, double cx, double cy, double rmin, double rmax, double a) {
    const double inX = cx + rmin * std::cos(a), outX = cx + rmax * std::cos(a);
    // An angle close to pi / 2 can still leave the two x values slightly apart; the slope is then
    // huge and the test for more than 5 picks the same pointer.
    if (inX == outX) {
        t.ScreenMousePointer = kPointerSizeWE;
        return;
    }
    const double inY = cy + rmin * std::sin(a), outY = cy + rmax * std::sin(a);
    const float s = static_cast<float>((outY - inY) / (outX - inX));
    if (std::abs(s) < kThird) t.ScreenMousePointer = kPointerSizeNS;
    if (std::abs(s) > 5) t.ScreenMousePointer = kPointerSizeWE;
    if (s > kThird && s < 5) t.ScreenMousePointer = kPointerSizeNESW;
    if (s < -kThird && s > -5) t.ScreenMousePointer = kPointerSizeNWSE;
}

// Slope of the perpendicular of the line a-b (a vertical line's is 0).
float PerpSlope(const PtF& a, const PtF& b) {
    if (a.x == b.x) return 0;
    float k = 0, q = 0;
    CalLineCoef(a.x, a.y, b.x, b.y, k, q);
    return k == 0 ? kVerticalSlope : -1.0f / k;
}

// Every call recomputes all the points from the stored record, so earlier changes to ShapePts
// never reach the tool itself.
void CopyDoubleRect(ToolSet& t) {
    const auto& d = t.DoubleRectToolPts;
    t.ShapePts[1] = {d[0], d[1]};
    t.ShapePts[2] = {d[2], d[3]};
    t.ShapePts[3] = {d[4], d[5]};
    CalDoubleRectPoint(t.ShapePts);
}

void CopyField(ToolSet& t) {
    t.ShapePts[1] = {t.FieldToolX1, t.FieldToolY1};
    t.ShapePts[2] = {t.FieldToolX2, t.FieldToolY2};
    t.ShapePts[3] = {t.FieldToolX3, t.FieldToolY3};
    CalFieldPoint(t.ShapePts);
}

// Messages 1387 (an angle below 0) and 1388 (above 2 pi), each once per tool.
void WarnAngle(ToolSet& t, const MessageShow& warn, bool below, bool above) {
    if (below && !(t.AngleWarned & 1)) {
        // The bit is set before the message is shown, so a hover that arrives while the message is
        // open does not raise it again. Selecting a tool in QueryMousePos clears both bits.
        t.AngleWarned |= 1;
        if (warn) warn(1387);
    }
    if (above && !(t.AngleWarned & 2)) {
        t.AngleWarned |= 2;
        if (warn) warn(1388);
    }
}

// Strictly inside the counter-clockwise sweep from figure angle `from` to `to`.
bool InSweep(double p, double from, double to) {
    // A sweep with from above to runs across 0: from 5 to 1.858 the angle 6 is inside and 3 is
    // not.
    return from <= to ? (from < p && p < to) : (p > from || p < to);
}

// The field's straight part: the rectangle between its sides.
int16_t InFieldStraight(const ToolSet& t, float x, float y) {
    const auto& p = t.ShapePts;
    // The larger radius belongs to the longer pair of sides: P3-P4 with P7-P8 for radius 2, P2-P5
    // with P6-P9 for radius 1. ShapePts must hold the field's points, as left by CopyField.
    return t.FieldToolR2 > t.FieldToolR1 ? PtInToolRect(p[3], p[4], p[8], p[7], x, y)
                                         : PtInToolRect(p[5], p[2], p[6], p[9], x, y);
}

int Next(int k) {
    return k % 4 + 1;
}

} // namespace

std::vector<Pixel> LineDDAWalk(float x1, float y1, float x2, float y2) {
    std::vector<Pixel> out;
    // Infinities and NaN cannot be turned into whole numbers, so such a line has no pixels. The
    // clamp below keeps large finite values within the range of long.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return out;
    auto whole = [](float v) {
        return static_cast<long>(std::nearbyint(std::clamp<double>(v, -1e6, 1e6)));
    };
    long x = whole(x1), y = whole(y1);
    const long ex = whole(x2), ey = whole(y2);
    const long dx = std::labs(ex - x), dy = -std::labs(ey - y);
    const long sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    long err = dx + dy;
    // Integer error stepping, where one step may advance x, y or both. From (0, 0) to (3, 1) it
    // yields (0, 0), (1, 0) and (2, 1); the end point is left out. Two equal ends yield nothing,
    // and the walk stops after kWalkLimit pixels however long the line is.
    while ((x != ex || y != ey) && static_cast<int>(out.size()) < kWalkLimit) {
        out.push_back({static_cast<int>(x), static_cast<int>(y)});
        const long e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    return out;
}

// The distance must be below the limit, not equal to it. The missing end pixel hardly matters, as
// its neighbour lies within any limit used here, but a line without length is never near.
bool WalkPassesNear(float x1, float y1, float x2, float y2, float x, float y, double limit) {
    for (const Pixel& p : LineDDAWalk(x1, y1, x2, y2))
        if (std::sqrt(Sq(static_cast<double>(p.y) - y) + Sq(static_cast<double>(p.x) - x)) < limit)
            return true;
    return false;
}

float PtLineDist(const PtF& p1, const PtF& p2, float x, float y) {
    const double ex = static_cast<double>(p2.x) - p1.x, ey = static_cast<double>(p2.y) - p1.y;
    const double len = std::hypot(ex, ey);
    if (len == 0) return static_cast<float>(Dist(p1, x, y));
    // The cross product is the area spanned by the line and the point, so dividing by the length
    // leaves the distance to the endless line, not to the segment. For (0, 0), (3, 4) and the
    // point (5, 0) it is 20 / 5 = 4.
    const double cross =
        ex * (static_cast<double>(y) - p1.y) - ey * (static_cast<double>(x) - p1.x);
    return static_cast<float>(std::abs(cross) / len);
}

int16_t PtInToolRect(const PtF& c1, const PtF& c2, const PtF& c3, const PtF& c4, float x, float y) {
    if (c1.x != c2.x && c1.y != c2.y) {
        // For a slanted rectangle the point is inside when it is no farther from either of two
        // opposite sides than those sides are from each other. That holds only for right angles;
        // the parallel tool therefore uses PtInQuadRect.
        const float a = static_cast<float>(Dist(c1, c2.x, c2.y));
        const float b = static_cast<float>(Dist(c1, c4.x, c4.y));
        if (PtLineDist(c1, c4, x, y) > a) return 0;
        if (PtLineDist(c2, c3, x, y) > a) return 0;
        if (PtLineDist(c1, c2, x, y) > b) return 0;
        if (PtLineDist(c3, c4, x, y) > b) return 0;
        return -1;
    }
    float xa, xb, ya, yb;
    // One side lies along an axis, so a plain range test will do. The first side tells which
    // corners carry the x range and which the y range; points on the border count as inside.
    if (c1.x != c2.x)
        xa = c1.x, xb = c2.x, ya = c1.y, yb = c4.y;
    else
        ya = c1.y, yb = c2.y, xa = c1.x, xb = c4.x;
    const bool in = std::min(xa, xb) <= x && x <= std::max(xa, xb) && std::min(ya, yb) <= y &&
                    y <= std::max(ya, yb);
    return in ? -1 : 0;
}

int16_t PtInQuadRect(const PtF& c1, const PtF& c2, const PtF& c3, const PtF& c4, float x, float y) {
    auto zero = [](const PtF& p) { return p.x == 0 && p.y == 0; };
    if (zero(c1) && zero(c2) && zero(c3)) return 0;
    // Through the point, the line parallel to side c2-c3 meets the line c1-c2
    // at X0 and the line through c3 parallel to c1-c2 at X1.
    const double ex = static_cast<double>(c2.x) - c1.x, ey = static_cast<double>(c2.y) - c1.y;
    const double dx = static_cast<double>(c3.x) - c2.x, dy = static_cast<double>(c3.y) - c2.y;
    const double den = ex * dy - ey * dx;
    if (den == 0) return 0; // a flat figure holds nothing
    auto meet = [&](const PtF& o) {
        // Solves o + t e + u d = (x, y) for t. With c1 = (0, 0), c2 = (10, 0), c3 = (14, 8) and
        // the point (7, 4), t is 0.5 and -0.5, the meeting points are (5, 0) and (9, 8), and the
        // point lies between them.
        const double t =
            ((static_cast<double>(x) - o.x) * dy - (static_cast<double>(y) - o.y) * dx) / den;
        return std::pair<double, double>{o.x + t * ex, o.y + t * ey};
    };
    const auto [x0, y0] = meet(c1);
    const auto [x1, y1] = meet(c3);
    constexpr double eps = 1e-4; // rounding of the meeting points
    auto within = [&](double v, double a, double b) {
        // A side along an axis shrinks one of the ranges to a single value, which a rounded
        // meeting point could miss without eps.
        return std::min(a, b) - eps <= v && v <= std::max(a, b) + eps;
    };
    const bool in =
        within(x0, c1.x, c2.x) && within(y0, c1.y, c2.y) && within(x, x0, x1) && within(y, y0, y1);
    return in ? -1 : 0;
}

int16_t PtInParaTool(ToolSet& t, float x, float y) {
    // Overwrites P1 to P3 in ShapePts, so field or double rectangle points held there are lost.
    t.ShapePts[1] = {t.ParaToolX1, t.ParaToolY1};
    t.ShapePts[2] = {t.ParaToolX2, t.ParaToolY2};
    t.ShapePts[3] = {t.ParaToolX3, t.ParaToolY3};
    return PtInQuadRect(t.ShapePts[1], t.ShapePts[2], t.ShapePts[3], {t.ParaToolX4, t.ParaToolY4},
                        x, y);
}

// Finds the side of the box, or of the focus window, within 4 pixels of the pointer and records it
// for the drag. The sides are tried from 1 to 4 and the first hit wins, which settles the choice
// near a corner.
int16_t LineDDASub(ToolSet& t, float x, float y) {
    const bool focus = t.CheckEdit != 0;
    auto corner = [&](int k) { return focus ? t.FocusWinPts[k] : BoxCorner(t, k); };
    for (int s = 1; s <= 4; ++s) {
        const PtF a = corner(s), b = corner(Next(s));
        if (!WalkPassesNear(a.x, a.y, b.x, b.y, x, y, 4)) continue;
        bool vertical;
        double k = 0;
        if (focus) {
            vertical = a.x == b.x;
            if (!vertical) k = (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
        } else {
            // A turned box has corners with fractions, so x values that round to the same pixel
            // count as a vertical side. A nearly level slope is set to 0 so that SideRule returns
            // kVerticalSlope and not a huge quotient.
            vertical = std::nearbyint(a.x) == std::nearbyint(b.x);
            if (!vertical) {
                k = (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
                if (std::abs(k) < 0.00001) k = 0;
            }
        }
        t.BoxEdgeSlope = SideRule(t, vertical, k);
        t.FirstDragMove = -1;
        t.BoxEdgeFrom = static_cast<int16_t>(s);
        t.BoxEdgeTo = static_cast<int16_t>(Next(s));
        t.EdgeGrabPt1 = a;
        t.EdgeGrabPt2 = b;
        // The corner after the grabbed side, from which DrawShiftedSide derives the fourth one to
        // move the opposite side.
        if (!focus) t.EdgeGrabPt3 = corner(Next(Next(s)));
        return -1;
    }
    return 0;
}

int16_t LineDDAParallSub(ToolSet& t, float x, float y) {
    for (int s = 1; s <= 4; ++s) {
        const PtF a = ParaCorner(t, s), b = ParaCorner(t, Next(s));
        if (!WalkPassesNear(a.x, a.y, b.x, b.y, x, y, 4)) continue;
        const bool vertical = a.x == b.x;
        const double k =
            vertical ? 0 : (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
        t.ParaEdgeSlope = SideRule(t, vertical, k);
        t.FirstDragMove = -1;
        t.ParaEdgeFrom = static_cast<int16_t>(s);
        t.ParaEdgeTo = static_cast<int16_t>(Next(s));
        // The corners are stored starting with the grabbed side, so a drag always finds that side
        // in elements 1 and 2: for side 3 the order is 3, 4, 1, 2.
        for (int i = 0; i < 4; ++i)
            t.ParaEdgePts[i + 1] = ParaCorner(t, (s - 1 + i) % 4 + 1);
        return -1;
    }
    return 0;
}

int16_t LineDDADoubleRectSub(ToolSet& t, float x, float y) {
    CopyDoubleRect(t);
    const auto& p = t.ShapePts;
    // The position in this table is the code stored in DRectEdgeCode, so reordering the rows
    // changes what a drag receives. Rows 1 to 8 are the sides of the two boxes and are tried
    // before the centre lines in rows 9 and 10.
    static constexpr int kWalks[10][2] = {{3, 4}, {2, 6}, {8, 5}, {1, 7},   {1, 4},
                                          {2, 8}, {6, 5}, {3, 7}, {13, 15}, {14, 16}};
    for (int code = 1; code <= 10; ++code) {
        const PtF a = p[kWalks[code - 1][0]], b = p[kWalks[code - 1][1]];
        if (!WalkPassesNear(a.x, a.y, b.x, b.y, x, y, 7)) continue;
        const bool vertical = a.x == b.x;
        float k = 0, q = 0;
        CalLineCoef(a.x, a.y, b.x, b.y, k, q);
        if (code <= 8) {
            t.DRectEdgeSlope = SideRule(t, vertical, k);
        } else {
            // A centre line is dragged along itself, so its own slope is stored here and not that
            // of its perpendicular.
            AlongRule(t, vertical, k);
            t.DRectEdgeSlope = vertical ? kVerticalSlope : k;
        }
        t.FirstDragMove = -1;
        t.DRectEdgeCode = static_cast<int16_t>(code);
        // The record as it stood when the side was grabbed, so that the drag has a fixed starting
        // point.
        t.DRectEdgePts = t.DoubleRectToolPts;
        return -1;
    }
    return 0;
}

int16_t LineDDAFieldSub(ToolSet& t, float x, float y, const MessageShow& warn) {
    CopyField(t);
    const auto& p = t.ShapePts;
    auto grab = [&](int code, float slope) {
        t.FieldEdgeSlope = slope;
        t.FieldEdgeCode = static_cast<int16_t>(code);
        // Element 0 stays empty so that the indexes match the point numbers 1 to 3.
        t.FieldEdgePts = {PtF{}, p[1], p[2], p[3]};
        t.FirstDragMove = -1;
        return int16_t{-1};
    };
    // The straight sides come first with codes 1 to 4. The rims follow as 5 and 6 round P1 and 7
    // and 8 round P10, the lower of each pair standing for FieldToolR1.
    static constexpr int kSides[4][2] = {{3, 4}, {2, 5}, {6, 9}, {7, 8}};
    for (int code = 1; code <= 4; ++code) {
        const PtF a = p[kSides[code - 1][0]], b = p[kSides[code - 1][1]];
        if (!WalkPassesNear(a.x, a.y, b.x, b.y, x, y, 7)) continue;
        float k = 0, q = 0;
        CalLineCoef(a.x, a.y, b.x, b.y, k, q);
        return grab(code, SideRule(t, a.x == b.x, k));
    }
    const float a0 = t.FieldToolAngle;
    WarnAngle(t, warn, a0<0, a0> static_cast<float>(kTwoPi));
    double a1 = static_cast<double>(a0) + kPi;
    if (a1 > kTwoPi) a1 -= kTwoPi;
    // Arccos returns an image angle, while FieldToolAngle runs the other way round; the
    // subtraction brings both to the same sense before InSweep compares them.
    auto figureAngle = [&](const PtF& c) { return kTwoPi - Arccos(x - c.x, y - c.y); };
    const float r1 = t.FieldToolR1, r2 = t.FieldToolR2, rmax = std::max(r1, r2);
    auto rim = [&](const PtF& c, double d, int innerCode, const PtF& l1, const PtF& l2) {
        int code = 0;
        // Each rim can be grabbed less than 7 pixels to either side, so a radius of 40 takes
        // distances between 33 and 47. Where the two bands overlap, FieldToolR1 wins.
        if (r1 - 7 < d && d < r1 + 7)
            code = innerCode;
        else if (r2 - 7 < d && d < r2 + 7)
            code = innerCode + 1;
        if (code == 0) return int16_t{0};
        const bool vertical = x == c.x;
        AlongRule(t, vertical, vertical ? 0 : (static_cast<double>(y) - c.y) / (x - c.x));
        // The slope kept for the drag is the perpendicular of the base line, whichever spot on the
        // rim was touched.
        return grab(code, PerpSlope(l1, l2));
    };
    const double d1 = Dist(p[1], x, y);
    const bool half1 = InSweep(figureAngle(p[1]), a0, a1);
    if (half1) {
        if (rim(p[1], d1, 5, p[1], p[2])) return -1;
        if (d1 < rmax) {
            // Inside a half disc but on no rim: the cross pointer, with GrabbedPointNo telling
            // whether it is the half at P1 or at P10.
            t.ScreenMousePointer = kPointerCross;
            t.GrabbedPointNo = 1;
            return -1;
        }
    }
    t.GrabbedPointNo = 0;
    const double d2 = Dist(p[10], x, y);
    if (InSweep(figureAngle(p[10]), a1, a0)) {
        if (rim(p[10], d2, 7, p[10], p[3])) return -1;
        if (d2 < rmax) {
            t.ScreenMousePointer = kPointerCross;
            t.GrabbedPointNo = 2;
            return -1;
        }
    }
    return 0;
}

// Returns the kind under the pointer, or -1 when nothing is hit. Where tools overlap, the order of
// the tests decides: line, box, parallel, double rectangle, circle, arc, field.
int16_t QueryMousePos(ToolSet& t, DrawSurface& s, float x, float y) {
    auto select = [&](int16_t kind, int16_t handles) {
        t.SelToolKind = kind;
        t.AngleWarned = 0;
        DrawPointOfSelElem(t, s, handles);
        return kind;
    };
    if (t.CheckEdit == -1) {
        const auto& f = t.FocusWinPts;
        // The focus window takes over while CheckEdit is -1. It reports kind 1, the same as the
        // line tool, but has its own handle set, 50.
        if (t.FocusWinState != -1 && PtInToolRect(f[1], f[2], f[3], f[4], x, y))
            return select(1, 50);
        return -1;
    }
    if (t.LineToolState == 0 &&
        WalkPassesNear(t.LineToolX1, t.LineToolY1, t.LineToolX2, t.LineToolY2, x, y, 7.0))
        return select(1, 1);
    if (t.BoxToolState == 0 &&
        PtInToolRect(BoxCorner(t, 1), BoxCorner(t, 2), BoxCorner(t, 3), BoxCorner(t, 4), x, y))
        return select(2, 2);
    if (t.ParaToolState == 0 && PtInParaTool(t, x, y)) return select(6, 6);
    if (t.DoubleRectToolState == 0) {
        CopyDoubleRect(t);
        const auto& p = t.ShapePts;
        // The double rectangle counts as hit inside either box, and the corners have to be given
        // in order round each of them: 1, 7, 3, 4 and 2, 6, 5, 8.
        bool in = PtInQuadRect(p[1], p[7], p[3], p[4], x, y);
        if (!in) {
            CopyDoubleRect(t);
            in = PtInQuadRect(p[2], p[6], p[5], p[8], x, y);
        }
        if (in) return select(8, 8);
    }
    if (t.CircleToolState == 0) {
        const float rmax = t.CircleToolR2 >= t.CircleToolR1 ? t.CircleToolR2 : t.CircleToolR1;
        const float d = static_cast<float>(Dist({t.CircleToolCX, t.CircleToolCY}, x, y));
        if (d < rmax) return select(3, 3);
    }
    if (t.ArcToolState == 0) {
        const float rmax = std::max(t.ArcToolR1, t.ArcToolR2);
        const float rmin = std::min(t.ArcToolR1, t.ArcToolR2);
        const float a = AtnExp(t.ArcToolCX, t.ArcToolCY, x, y);
        const float a1 = t.ArcToolA1;
        float a2 = t.ArcToolA2;
        // An arc across angle 0 gets its end lifted by one turn, and the pointer's angle is tested
        // both as it is and one turn on. From 6 to 0.5 the range becomes 6 to 6.783, and a pointer
        // at 0.2 is found as 6.483.
        if (a1 > a2) a2 = static_cast<float>(a2 + kTwoPi);
        const float around = static_cast<float>(a + kTwoPi);
        const bool inAngle = (a1 < around && around < a2) || (a1 < a && a < a2);
        const float d = static_cast<float>(Dist({t.ArcToolCX, t.ArcToolCY}, x, y));
        if (inAngle && rmin < d && d < rmax) {
            // Both arc kinds use one record; ArcByCentre tells which of them is reported as
            // selected.
            const int16_t kind = t.ArcByCentre != 0 ? 5 : 4;
            return select(kind, kind);
        }
    }
    if (t.FieldToolState == 0) {
        CopyField(t);
        if (InFieldStraight(t, x, y)) return select(7, 7);
        const double ang = t.FieldToolAngle;
        double tt = ang + kPi;
        if (tt > kTwoPiF) tt -= kTwoPi;
        const double r = std::max(t.FieldToolR1, t.FieldToolR2);
        const PtF c1{t.FieldToolX1, t.FieldToolY1}, c2{t.FieldToolPtX, t.FieldToolPtY};
        auto fig = [&](const PtF& c) { return kTwoPi - Arccos(x - c.x, y - c.y); };
        // The rounded ends: the half disc round the first centre covers the sweep from the field's
        // angle to its opposite, the one round the second centre the rest of the turn.
        if (Dist(c1, x, y) < r && InSweep(fig(c1), ang, tt)) return select(7, 7);
        if (Dist(c2, x, y) < r && InSweep(fig(c2), tt, ang)) return select(7, 7);
    }
    return -1;
}

namespace {

// Grabs the first corner(h), h in `handles`, whose squared distance from
// (x, y) is below `near`: the cross pointer, and the handle's number as the
// grabbed and the selected one. None near: no point grabbed, false.
template <class Corner>
bool GrabCorner(ToolSet& t, float x, float y, double near, std::initializer_list<int> handles,
                Corner corner) {
    // The order of the handles matters when several are in reach, since the first one wins. The
    // limit is a squared distance, which saves the root: 100 stands for 10 pixels, 120 for nearly
    // 11.
    for (int h : handles) {
        const PtF c = corner(h);
        if (Dist2(c.x, c.y, x, y) < near) {
            t.ScreenMousePointer = kPointerCross;
            t.GrabbedPointNo = t.SelHandleNo = static_cast<int16_t>(h);
            return true;
        }
    }
    t.GrabbedPointNo = 0;
    return false;
}

// The line tool: an end to turn it by, the line to move it.
void HoverLineTool(ToolSet& t, float x, float y) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.LineToolState == -1) return;
    const PtF ends[2] = {{t.LineToolX1, t.LineToolY1}, {t.LineToolX2, t.LineToolY2}};
    for (int j = 1; j <= 2; ++j)
        if (Dist2(ends[j - 1].x, ends[j - 1].y, x, y) < 120) {
            set(kPointerCross);
            // Stores the number of the other end: 2 when the pointer is at end 1. The ends are
            // tested before the line because they also lie near it.
            t.SelHandleNo = static_cast<int16_t>(3 - j);
            t.FirstDragMove = -1;
            return;
        }
    if (WalkPassesNear(ends[0].x, ends[0].y, ends[1].x, ends[1].y, x, y, 7)) {
        set(kPointerMove);
        t.FirstDragMove = -1;
        return;
    }
    set(kPointerArrow);
}

// The box tool: a corner to turn it by, a side to size it, the inside to move it.
void HoverBoxTool(ToolSet& t, float x, float y) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.BoxToolState == -1) return;
    // Corners can be grabbed only with AutoToolKind 2 or 3; otherwise the pointer at a corner
    // falls through to the sides.
    if ((t.AutoToolKind == 2 || t.AutoToolKind == 3) &&
        GrabCorner(t, x, y, 120, {1, 2, 3, 4}, [&](int h) { return BoxCorner(t, h); }))
        return;
    if (LineDDASub(t, x, y)) return;
    set(PtInToolRect(BoxCorner(t, 1), BoxCorner(t, 2), BoxCorner(t, 3), BoxCorner(t, 4), x, y)
            ? kPointerMove
            : kPointerArrow);
}

// The circle tool: a ring to size, the inside to move it.
void HoverCircleTool(ToolSet& t, float x, float y) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.CircleToolState == -1) return;
    const float r1 = t.CircleToolR1, r2 = t.CircleToolR2;
    const float rmax = r2 >= r1 ? r2 : r1;
    const float cx = t.CircleToolCX, cy = t.CircleToolCY;
    const float d = static_cast<float>(Dist({cx, cy}, x, y));
    // The ring of radius 2 is tested first, so it is taken where the two rings are close together.
    // CircleGrabRing is 1 for it and 2 for the ring of radius 1.
    if (r2 - 7 <= d && d <= r2 + 7) {
        RimRule(t, cx, cy, x, y);
        t.CircleGrabRing = 1;
        t.FirstDragMove = -1;
        return;
    }
    if (r1 - 7 <= d && d <= r1 + 7) {
        RimRule(t, cx, cy, x, y);
        t.CircleGrabRing = 2;
        t.FirstDragMove = -1;
        return;
    }
    if (d < rmax) {
        set(kPointerMove);
        t.FirstDragMove = -1;
        return;
    }
    t.CircleGrabRing = 0;
    set(kPointerArrow);
}

// The arc tool: a corner, an end edge, a rim, or the band between the rims.
void HoverArcTool(ToolSet& t, float x, float y, const MessageShow& warn) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.ArcToolState == -1) return;
    const float cx = t.ArcToolCX, cy = t.ArcToolCY;
    const float rmax = t.ArcToolR2 >= t.ArcToolR1 ? t.ArcToolR2 : t.ArcToolR1;
    const float rmin = t.ArcToolR2 >= t.ArcToolR1 ? t.ArcToolR1 : t.ArcToolR2;
    const float a1 = t.ArcToolA1, a2 = t.ArcToolA2;
    auto at = [&](double r, double a) {
        return PtF{static_cast<float>(cx + r * std::cos(a)),
                   static_cast<float>(cy + r * std::sin(a))};
    };
    // Parts are tried from the smallest to the largest, since a corner also lies on an edge and a
    // rim. EditHandleCode becomes 1 for a corner, 2 or 3 for the edge at angle 1 or 2, 4 or 5 for
    // the rim of radius 1 or 2, 6 for the band and 0 for none.
    for (int inner = 0; inner <= 1; ++inner) {
        const float r = inner ? rmin : rmax;
        for (float a : {a1, a2}) {
            const PtF c = at(r, a);
            // Squared distance again, here just under 9 pixels; the outer corners are tried before
            // the inner ones.
            if (Dist2(c.x, c.y, x, y) < 80) {
                set(kPointerCross);
                t.EditHandleCode = 1;
                t.ArcCornerInner = inner ? -1 : 0;
                t.FirstDragMove = -1;
                return;
            }
        }
    }
    for (int e = 0; e < 2; ++e) {
        const float a = e == 0 ? a1 : a2;
        const PtF pin = at(rmin, a), pout = at(rmax, a);
        if (WalkPassesNear(pin.x, pin.y, pout.x, pout.y, x, y, 7)) {
            EdgeRule(t, cx, cy, rmin, rmax, a);
            t.EditHandleCode = static_cast<int16_t>(2 + e);
            t.FirstDragMove = -1;
            return;
        }
    }
    const float twoPi = static_cast<float>(kTwoPi);
    WarnAngle(t, warn, t.SelToolKind == 4 && (a1 < 0 || a2 < 0), a1 > twoPi || a2 > twoPi);
    const float a = Arccos(x - cx, y - cy);
    // With angle 1 above angle 2 the arc runs across 0, so the pointer need only lie past the
    // start or before the end.
    const bool within = a1 <= a2 ? (a1 < a && a < a2) : (a > a1 || a < a2);
    const float d = static_cast<float>(Dist({cx, cy}, x, y));
    if (within && t.ArcToolR1 - 7 < d && d < t.ArcToolR1 + 7) {
        RimRule(t, cx, cy, x, y);
        t.EditHandleCode = 4;
        t.FirstDragMove = -1;
        return;
    }
    if (within && t.ArcToolR2 - 7 < d && d < t.ArcToolR2 + 7) {
        RimRule(t, cx, cy, x, y);
        t.EditHandleCode = 5;
        t.FirstDragMove = -1;
        return;
    }
    if (within && rmin < d && d < rmax) {
        set(kPointerMove);
        t.EditHandleCode = 6;
        t.FirstDragMove = -1;
        return;
    }
    t.EditHandleCode = 0;
    set(kPointerArrow);
}

// The parallel tool: a corner, a side, or the inside.
void HoverParallelTool(ToolSet& t, float x, float y) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.ParaToolState == -1) return;
    if (GrabCorner(t, x, y, 100, {1, 2, 3, 4}, [&](int h) { return ParaCorner(t, h); })) return;
    if (LineDDAParallSub(t, x, y)) return;
    set(PtInParaTool(t, x, y) ? kPointerMove : kPointerArrow);
}

// The field tool: its sides, or the inside.
void HoverFieldTool(ToolSet& t, float x, float y, const MessageShow& warn) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.FieldToolState == -1) return;
    if (LineDDAFieldSub(t, x, y, warn)) return;
    // The side test may have found nothing, but the inside test still needs the field's points in
    // ShapePts.
    CopyField(t);
    set(InFieldStraight(t, x, y) ? kPointerMove : kPointerArrow);
}

// The double rectangle: a corner, a side, or the inside of either box.
void HoverDoubleRectTool(ToolSet& t, float x, float y) {
    auto set = [&](int16_t pointer) { t.ScreenMousePointer = pointer; };
    if (t.DoubleRectToolState == -1) return;
    CopyDoubleRect(t);
    // The corners of the box through P1 and P3 come before those of the other box, so they win
    // where two lie close together.
    if (GrabCorner(t, x, y, 100, {1, 7, 3, 4, 5, 6, 2, 8}, [&](int h) { return t.ShapePts[h]; }))
        return;
    if (LineDDADoubleRectSub(t, x, y)) return;
    const auto& p = t.ShapePts;
    if (PtInQuadRect(p[1], p[7], p[3], p[4], x, y)) {
        set(kPointerMove);
        return;
    }
    CopyDoubleRect(t);
    set(PtInQuadRect(p[2], p[6], p[5], p[8], x, y) ? kPointerMove : kPointerArrow);
}

} // namespace

// Sets only the pointer and the grab fields and draws nothing. It relies on SelToolKind, which
// QueryMousePos sets; with no tool selected the pointer keeps its shape.
void EditToolHover(ToolSet& t, float x, float y, const MessageShow& warn) {
    if (t.CheckEdit == -1) {
        // The sides come before the inside, because a pointer just within the border would
        // otherwise always move the window and never size it.
        if (LineDDASub(t, x, y)) return;
        const auto& f = t.FocusWinPts;
        t.ScreenMousePointer =
            PtInToolRect(f[1], f[2], f[3], f[4], x, y) ? kPointerMove : kPointerArrow;
        return;
    }
    switch (t.SelToolKind) {
    case 1:
        HoverLineTool(t, x, y);
        return;
    case 2:
        HoverBoxTool(t, x, y);
        return;
    case 3:
        HoverCircleTool(t, x, y);
        return;
    case 4:
    case 5:
        HoverArcTool(t, x, y, warn);
        return;
    case 6:
        HoverParallelTool(t, x, y);
        return;
    case 7:
        HoverFieldTool(t, x, y, warn);
        return;
    case 8:
        HoverDoubleRectTool(t, x, y);
        return;
    default:
        return;
    }
}

} // namespace imagetools
