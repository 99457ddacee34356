/*
 * Draws the measuring tools, their drag bands and their handle dots on a DrawSurface, and runs the
 * passes that show, hide or forget the placed tools. DelToolElem and DelToolElem2 go through a
 * list of kinds, look up each state with ToolSet::State and hand the kinds whose state is 0 to
 * DrawToolFigure. In the not-XOR mode drawing is also erasing, so a tool's record and the pen must
 * not change between the two calls. The field and the double rectangle first derive further points
 * into a ShapePoints buffer, whose former content is lost.
 */
#include "imagetools/ToolFigures.h"
#include "imagetools/DragRules.h"

#include "imagetools/ToolGeometry.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace imagetools {
namespace {

PtF Mid(const PtF& a, const PtF& b) {
    return {static_cast<float>((static_cast<double>(a.x) + b.x) / 2),
            static_cast<float>((static_cast<double>(a.y) + b.y) / 2)};
}

void Seg(DrawSurface& s, const PtF& a, const PtF& b, int16_t colour = 0) {
    s.Line(a.x, a.y, b.x, b.y, colour);
}
void Arrow(DrawSurface& s, const PtF& a, const PtF& b, int16_t colour = 0) {
    LineArrowHead(s, a.x, a.y, b.x, b.y, colour);
}

// Lines, or arrows, from p[a] to p[b] for each pair (a, b) of point numbers.
using PointPairs = std::initializer_list<std::pair<int, int>>;
// The numbers are the P1, P2 and so on of ToolGeometry, so p has to be filled by CalFieldPoint or
// CalDoubleRectPoint first.
void Segs(DrawSurface& s, const ShapePoints& p, PointPairs pairs, int16_t colour) {
    for (const auto& [a, b] : pairs)
        Seg(s, p[static_cast<size_t>(a)], p[static_cast<size_t>(b)], colour);
}
void Arrows(DrawSurface& s, const ShapePoints& p, PointPairs pairs, int16_t colour) {
    for (const auto& [a, b] : pairs)
        Arrow(s, p[static_cast<size_t>(a)], p[static_cast<size_t>(b)], colour);
}

// The last side joins p4 to p1, so the corners have to come in order round the figure; any other
// order draws diagonals.
void Quad(DrawSurface& s, const PtF& p1, const PtF& p2, const PtF& p3, const PtF& p4,
          int16_t colour = 0) {
    Seg(s, p1, p2, colour);
    Seg(s, p2, p3, colour);
    Seg(s, p3, p4, colour);
    Seg(s, p4, p1, colour);
}

} // namespace

void LineArrowHead(DrawSurface& s, float x1, float y1, float x2, float y2, int16_t colour) {
    // For (0, 0) to (100, 0) the angle is 0 and the barbs end at about (93.07, -4) and (93.07, 4).
    // Two equal points give -pi / 2, so the head then points up the image.
    const double a = LineDirAngle(x1, y1, x2, y2);
    const double ax = x2 - 8 * std::cos(a + kPi / 6), ay = y2 - 8 * std::sin(a + kPi / 6);
    const double bx = x2 - 8 * std::cos(a - kPi / 6), by = y2 - 8 * std::sin(a - kPi / 6);
    s.Line(x2, y2, static_cast<float>(ax), static_cast<float>(ay), colour);
    s.Line(x2, y2, static_cast<float>(bx), static_cast<float>(by), colour);
}

void CircleDrawArrowHead(DrawSurface& s, float cx, float cy, float rFrom, float rTo,
                         int16_t colour) {
    // The radii decide the direction: with rFrom 20 and rTo 50 the left tip lies at cx - 50 and
    // points outwards, with the two swapped it lies at cx - 20 and points inwards.
    LineArrowHead(s, cx - rFrom, cy, cx - rTo, cy, colour);
    LineArrowHead(s, cx + rFrom, cy, cx + rTo, cy, colour);
    LineArrowHead(s, cx, cy - rFrom, cx, cy - rTo, colour);
    LineArrowHead(s, cx, cy + rFrom, cx, cy + rTo, colour);
}

bool FieldDrawArrowHead(DrawSurface& s, const ShapePoints& p, int16_t colour) {
    const double r1 = std::hypot(p[2].x - p[1].x, p[2].y - p[1].y);
    const double sd = std::hypot(p[4].x - p[1].x, p[4].y - p[1].y);
    // Half the length of the axis lines, so that they reach the farther of P2 and P4: lengths of
    // 10 and 30 give lines running 30 either side of each centre.
    const double m = sd > r1 ? sd : r1;
    const double w = std::hypot(p[1].x - p[10].x, p[1].y - p[10].y);
    // P10 on P1 leaves no direction across the field, and nx would divide by zero. True lets
    // DrawToolFigure go on with sides and arcs, while the false below ends the figure there.
    if (w == 0) return true;
    if (r1 == 0) return false; // no base direction
    const double ux = (p[2].x - p[1].x) / r1, uy = (p[2].y - p[1].y) / r1;
    const double nx = (p[10].x - p[1].x) / w, ny = (p[10].y - p[1].y) / w;
    auto at = [](const PtF& o, double dx, double dy) {
        return PtF{static_cast<float>(o.x + dx), static_cast<float>(o.y + dy)};
    };
    Seg(s, at(p[1], m * ux, m * uy), at(p[1], -m * ux, -m * uy), colour);
    Seg(s, at(p[10], m * ux, m * uy), at(p[10], -m * ux, -m * uy), colour);
    Seg(s, at(p[1], -m * nx, -m * ny), at(p[10], m * nx, m * ny), colour);
    // P4 lies on the line through P1 and P2, so a negative product on either axis puts it on the
    // far side of P1 from P2. Both axes are tested because a horizontal or vertical base makes one
    // product 0.
    const bool behind =
        (static_cast<double>(p[4].x) - p[1].x) * (static_cast<double>(p[2].x) - p[1].x) < 0 ||
        (static_cast<double>(p[4].y) - p[1].y) * (static_cast<double>(p[2].y) - p[1].y) < 0;
    if (behind) {
        // The arrows start at the base end on P4's own side, so none crosses the centre. With P1 =
        // (0, 0), P2 = (10, 0) and P4 = (-20, 0), P6 is (-10, 0) and the first arrow runs from x =
        // -10 to -20.
        Arrows(s, p, {{6, 4}, {9, 3}, {2, 8}, {5, 7}}, colour);
    } else {
        Arrows(s, p, {{2, 4}, {5, 3}, {6, 8}, {9, 7}}, colour);
    }
    Arrows(s, p, {{11, 12}, {13, 14}}, colour);
    return true;
}

void DrawArcFigure(DrawSurface& s, const float (&arc)[6], int16_t colour) {
    const float cx = arc[0], cy = arc[1], r1 = arc[2], r2 = arc[3], a1 = arc[4], a2 = arc[5];
    // The record holds image angles, and turning them into figure angles reverses the sweep, so
    // the ends swap too: 0.5 to 1.5 is passed as 4.783 to 5.783. The end edges below use the image
    // angles as they are, since y grows downwards.
    s.Arc(cx, cy, r2, kTwoPi - a2, kTwoPi - a1, colour);
    s.Arc(cx, cy, r1, kTwoPi - a2, kTwoPi - a1, colour);
    auto at = [&](float r, float a) {
        return PtF{static_cast<float>(r * std::cos(a) + cx),
                   static_cast<float>(r * std::sin(a) + cy)};
    };
    Seg(s, at(r1, a1), at(r2, a1), colour);
    Seg(s, at(r1, a2), at(r2, a2), colour);
    Arrow(s, at(r1, a1), at(r2, a1), colour);
    Arrow(s, at(r1, a2), at(r2, a2), colour);
}

void DrawMovedRect(const ToolSet& t, DrawSurface& s, float x, float y, int16_t colour) {
    const float dx = x - t.MouseDownX, dy = y - t.MouseDownY;
    if (t.CheckEdit != 0) {
        // Corners 1 and 3 are opposite, which is enough for a focus window with sides along the
        // axes.
        s.Box(t.FocusWinPts[1].x + dx, t.FocusWinPts[1].y + dy, t.FocusWinPts[3].x + dx,
              t.FocusWinPts[3].y + dy, colour);
        return;
    }
    const PtF c1{t.BoxToolX1 + dx, t.BoxToolY1 + dy}, c2{t.BoxToolX2 + dx, t.BoxToolY2 + dy};
    const PtF c3{t.BoxToolX3 + dx, t.BoxToolY3 + dy}, c4{t.BoxToolX4 + dx, t.BoxToolY4 + dy};
    // In the order the box's own figure takes, so the two are the same pixels.
    Seg(s, c1, c2, colour);
    Seg(s, c2, c3, colour);
    Seg(s, c3, c4, colour);
    Seg(s, c4, c1, colour);
    Arrow(s, c1, c2, colour);
    Arrow(s, c4, c3, colour);
}

void DrawTurnedBox(const ToolSet& t, DrawSurface& s, int16_t colour) {
    const PtF P = t.BoxFixedCorner, G = t.BoxGrabCorner;
    float dir = 0;
    CalPtAngle(P, G, dir);
    // The diagonal from P to the pointer, turned by BoxCornerAngle, gives the side towards E; a
    // quarter turn back gives the side towards F. With P = (0, 0), G = (40, 30), an angle of 0.927
    // and lengths 30 and 40, E is (0, 30) and F is (40, 0).
    double a = static_cast<double>(dir) + t.BoxCornerAngle;
    // E is the corner before the grabbed one, F the one after it.
    const PtF E{static_cast<float>(P.x + t.BoxSideLen * std::cos(a)),
                static_cast<float>(P.y + t.BoxSideLen * std::sin(a))};
    a -= kHalfPi;
    const PtF F{static_cast<float>(P.x + t.BoxOtherSideLen * std::cos(a)),
                static_cast<float>(P.y + t.BoxOtherSideLen * std::sin(a))};
    // The sides in the order the box's own figure draws them (corner 1 to 2
    // to 3 to 4 to 1), so the turned box and the placed one are the same
    // pixels; with the grabbed corner k: G = k, F = k + 1, P = k + 2, E = k - 1.
    const int k = t.GrabbedPointNo;
    PtF c[5];
    // The modulo wraps the numbers round 1 to 4: for k = 3, G is corner 3, F is 4, P is 1 and E is
    // 2. Any other k would index outside c, so the outline is then drawn without numbering or
    // arrows.
    if (k >= 1 && k <= 4) {
        c[k] = G;
        c[k % 4 + 1] = F;
        c[(k + 1) % 4 + 1] = P;
        c[(k + 2) % 4 + 1] = E;
        Quad(s, c[1], c[2], c[3], c[4], colour);
        // The scan arrows of sides 1-2 and 4-3.
        Arrow(s, c[1], c[2], colour);
        Arrow(s, c[4], c[3], colour);
        return;
    }
    Seg(s, E, P, colour);
    Seg(s, E, G, colour);
    Seg(s, F, P, colour);
    Seg(s, F, G, colour);
}

void DrawShiftedSide(const ToolSet& t, DrawSurface& s, float x, float y, int16_t colour) {
    const float dx = x - t.MouseDownX, dy = y - t.MouseDownY;
    const PtF e1 = t.EdgeGrabPt1, e2 = t.EdgeGrabPt2, e3 = t.EdgeGrabPt3;
    // The grabbed side moves with the pointer (k = 1) and the opposite one against it (k = -1), so
    // the centre stays put. A box 30 high whose top is pulled up by 5 becomes 40 high.
    auto plus = [&](const PtF& p, float k) { return PtF{p.x + k * dx, p.y + k * dy}; };
    Seg(s, e1, plus(e1, 1), colour);
    Seg(s, e2, plus(e2, 1), colour);
    Seg(s, plus(e1, 1), plus(e2, 1), colour);
    // A focus window moves the grabbed side alone; LineDDASub does not store EdgeGrabPt3 for it,
    // so the code below must not run.
    if (t.CheckEdit != 0) return;
    const PtF e4{static_cast<float>(std::nearbyint(static_cast<double>(e1.x) + e3.x - e2.x)),
                 static_cast<float>(std::nearbyint(static_cast<double>(e1.y) + e3.y - e2.y))};
    Seg(s, e3, plus(e3, -1), colour);
    Seg(s, e4, plus(e4, -1), colour);
    Seg(s, plus(e3, -1), plus(e4, -1), colour);
}

bool DrawToolFigure(const ToolSet& t, DrawSurface& s, int kind, ShapePoints& p, int16_t c) {
    switch (kind) {
    case 1:
        s.Line(t.LineToolX1, t.LineToolY1, t.LineToolX2, t.LineToolY2, c);
        LineArrowHead(s, t.LineToolX1, t.LineToolY1, t.LineToolX2, t.LineToolY2, c);
        return true;
    case 2: {
        const PtF c1{t.BoxToolX1, t.BoxToolY1}, c2{t.BoxToolX2, t.BoxToolY2};
        const PtF c3{t.BoxToolX3, t.BoxToolY3}, c4{t.BoxToolX4, t.BoxToolY4};
        Quad(s, c1, c2, c3, c4, c);
        // AutoToolKind has to be the same when the box is drawn and when it is erased, or the
        // arrows would be left behind.
        if (t.AutoToolKind != 15) {
            Arrow(s, c1, c2, c);
            Arrow(s, c4, c3, c);
        }
        return true;
    }
    case 3: {
        const float cx = t.CircleToolCX, cy = t.CircleToolCY;
        s.Circle(cx, cy, t.CircleToolR2, c);
        s.Circle(cx, cy, t.CircleToolR1, c);
        const float r = t.CircleToolR1 > t.CircleToolR2 ? t.CircleToolR1 : t.CircleToolR2;
        s.Line(cx - r, cy, cx + r, cy, c);
        s.Line(cx, cy - r, cx, cy + r, c);
        CircleDrawArrowHead(s, cx, cy, t.CircleToolR1, t.CircleToolR2, c);
        return true;
    }
    case 4:
    case 5: {
        const float arc[6] = {t.ArcToolCX, t.ArcToolCY, t.ArcToolR1,
                              t.ArcToolR2, t.ArcToolA1, t.ArcToolA2};
        DrawArcFigure(s, arc, c);
        return true;
    }
    case 6: {
        const PtF p1{t.ParaToolX1, t.ParaToolY1}, p2{t.ParaToolX2, t.ParaToolY2};
        const PtF p3{t.ParaToolX3, t.ParaToolY3}, p4{t.ParaToolX4, t.ParaToolY4};
        Quad(s, p1, p2, p3, p4, c);
        Arrow(s, p1, p4, c);
        Arrow(s, p2, p3, c);
        return true;
    }
    case 7: {
        p[1] = {t.FieldToolX1, t.FieldToolY1};
        p[2] = {t.FieldToolX2, t.FieldToolY2};
        p[3] = {t.FieldToolX3, t.FieldToolY3};
        CalFieldPoint(p);
        if (!FieldDrawArrowHead(s, p, c)) return false;
        Segs(s, p, {{2, 5}, {4, 3}, {6, 9}, {8, 7}}, c);
        const double a1 = t.FieldToolAngle;
        // The angle opposite a1, kept within one turn: 4 gives 7.142 and then 0.858. The rims
        // round P1 run from a1 to a2 and those round P10 from a2 to a1, which makes two facing
        // halves. FieldToolAngle is already a figure angle and is not converted.
        double a2 = a1 + kPi;
        if (a2 > kTwoPi) a2 -= kTwoPi;
        s.Arc(p[1].x, p[1].y, t.FieldToolR2, a1, a2, c);
        s.Arc(p[1].x, p[1].y, t.FieldToolR1, a1, a2, c);
        s.Arc(p[10].x, p[10].y, t.FieldToolR2, a2, a1, c);
        s.Arc(p[10].x, p[10].y, t.FieldToolR1, a2, a1, c);
        return true;
    }
    case 8: {
        const auto& d = t.DoubleRectToolPts;
        p[1] = {d[0], d[1]};
        p[2] = {d[2], d[3]};
        p[3] = {d[4], d[5]};
        CalDoubleRectPoint(p);
        Segs(s, p,
             {{1, 7}, {3, 7}, {3, 4}, {1, 4}, {8, 2}, {8, 5}, {6, 5}, {6, 2}, {13, 15}, {14, 16}},
             c);
        // These arrows run from the middle of each side of the second box to the middle of the
        // matching side of the first, P9 to P12.
        Arrow(s, Mid(p[2], p[8]), p[9], c);
        Arrow(s, Mid(p[5], p[6]), p[11], c);
        Arrow(s, Mid(p[5], p[8]), p[12], c);
        Arrow(s, Mid(p[2], p[6]), p[10], c);
        return true;
    }
    default:
        return true;
    }
}

void DrawPointOfSelElem(ToolSet& t, DrawSurface& s, int16_t kind) {
    const QRgb blue = qRgb(0, 0, 255);
    s.DrawWidth = 4;
    auto dot = [&](float x, float y) { s.PSet(x, y, blue); };
    switch (kind) {
    case 1:
        dot(t.LineToolX1, t.LineToolY1);
        dot(t.LineToolX2, t.LineToolY2);
        break;
    case 2:
    case 6: // the box's corners, the parallel's
        for (int k = 1; k <= 4; ++k) {
            const PtF corner = kind == 2 ? BoxCorner(t, k) : ParaCorner(t, k);
            dot(corner.x, corner.y);
        }
        break;
    case 3: {
        const float cx = t.CircleToolCX, cy = t.CircleToolCY;
        dot(cx, cy);
        dot(cx + t.CircleToolR1, cy);
        dot(cx - t.CircleToolR1, cy);
        dot(cx, cy - t.CircleToolR2);
        dot(cx, cy + t.CircleToolR2);
        break;
    }
    case 4:
    case 5:
    case 9:
        for (auto [r, a] : {std::pair{t.ArcToolR1, t.ArcToolA1},
                            {t.ArcToolR2, t.ArcToolA1},
                            {t.ArcToolR1, t.ArcToolA2},
                            {t.ArcToolR2, t.ArcToolA2}})
            dot(static_cast<float>(t.ArcToolCX + r * std::cos(a)),
                static_cast<float>(t.ArcToolCY + r * std::sin(a)));
        break;
    case 7:
        // The field's and the double rectangle's marks overwrite ShapePts, so a caller that holds
        // points there must expect them to be replaced.
        t.ShapePts[1] = {t.FieldToolX1, t.FieldToolY1};
        t.ShapePts[2] = {t.FieldToolX2, t.FieldToolY2};
        t.ShapePts[3] = {t.FieldToolX3, t.FieldToolY3};
        CalFieldPoint(t.ShapePts);
        for (int i = 1; i <= 14; ++i)
            dot(t.ShapePts[i].x, t.ShapePts[i].y);
        break;
    case 8: {
        const auto& d = t.DoubleRectToolPts;
        t.ShapePts[1] = {d[0], d[1]};
        t.ShapePts[2] = {d[2], d[3]};
        t.ShapePts[3] = {d[4], d[5]};
        CalDoubleRectPoint(t.ShapePts);
        for (int i = 1; i <= 8; ++i)
            dot(t.ShapePts[i].x, t.ShapePts[i].y);
        break;
    }
    case 50:
        for (int i = 1; i <= 4; ++i)
            dot(t.FocusWinPts[i].x, t.FocusWinPts[i].y);
        break;
    default:
        break; // the marks' kinds have no marks of their own here
    }
    s.DrawWidth = 1;
}

void DelToolElem(ToolSet& t, DrawSurface& s, int16_t DelType, int16_t ClearPicture) {
    // The pass sits in a lambda so that its early return still reaches the pointer reset after it.
    [&] {
        if (DelType == 1) {
            t.SelToolKind = t.CurToolKind;
            if (int16_t* st = t.State(t.CurToolKind)) *st = 0;
        }
        // Kinds 4 and 5 share the arc: it is drawn once, at kind 4, and the
        // pass goes on with the parallel, field and double rectangle.
        for (int kind : {1, 2, 3, 4, 6, 7, 8}) {
            int16_t* st = t.State(kind);
            if (*st != 0) continue;
            if (DelType == 0) *st = -1;
            if (kind == 4) t.ArcByCentre = 0;
            // A figure that stops part way ends the whole pass: later kinds keep their state, and
            // the dots and the clearing are skipped.
            if (!DrawToolFigure(t, s, kind, t.ShapePts)) return;
        }
        if (t.SelToolKind >= 1 && t.SelToolKind <= 8) {
            DrawPointOfSelElem(t, s, t.SelToolKind);
            if (DelType == 0) {
                // The kind is kept in CurToolKind, where a later call with DelType 1 finds the
                // tool to select again.
                t.CurToolKind = t.SelToolKind;
                t.SelToolKind = -1;
            }
        }
        if (DelType == 0 && ClearPicture == 0) s.Cls();
    }();
    t.ScreenMousePointer = kPointerArrow;
}

void ClearTools(ToolSet& t, DrawSurface& s, int16_t ClearType, int16_t GrabCard) {
    t.LineToolState = t.BoxToolState = t.CircleToolState = t.ArcToolState = -1;
    if (ClearType == 0) s.Cls();
    if (GrabCard == 1) s.ForeColor = qRgb(0, 0, 0);
}

void DelToolElem2(ToolSet& t, DrawSurface& s, int16_t deleteFlag,
                  const std::function<void()>& resetWindow) {
    // Erasing needs the pen the tools were drawn with, so it is set here in full and nothing is
    // taken over from the caller.
    s.DrawMode = 10;
    s.DrawStyle = 0;
    s.DrawWidth = 1;
    s.ForeColor = qRgb(0, 0, 0);
    ShapePoints mainPts{}; // the main window's own working points
    for (int kind : {1, 2, 3, 4, 8, 7, 6}) {
        int16_t* st = t.State(kind);
        if (*st != 0) continue;
        if (deleteFlag == 0) *st = -1;
        // Only the loop ends here; the window's own reset and the pointer still follow.
        if (!DrawToolFigure(t, s, kind, mainPts)) break;
    }
    if (resetWindow) resetWindow();
    t.ScreenMousePointer = kPointerArrow;
}

} // namespace imagetools
