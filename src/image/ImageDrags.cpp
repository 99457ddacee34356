// Dragging the selected tool by a handle: each move takes the rubber band of
// the previous move off (drawing it again in colour 7) and draws the new
// one; the release takes off the band and the old figure and draws the tool
// where the band was. A drag never changes the tool before its release.
//
// Every division a band or a commit needs is checked before anything is
// drawn: a move or a release that cannot be computed (the mouse on the
// fixed point of a turn, a ring released on its centre, a flat box) changes
// neither the image nor the tool.
#include "image/frmIMAGE.h"

#include "imagetools/DragRules.h"
#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"
#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>

namespace image {
namespace {

using imagetools::BoxCorner;
using imagetools::PtF;
using imagetools::SetBoxCorner;
using imagetools::SizingRule;
constexpr int16_t kBand = 7;

double Dist(float ax, float ay, float bx, float by) {
    return std::hypot(static_cast<double>(ax) - bx, static_cast<double>(ay) - by);
}

// What a drag of the selected tool works from: the pointer the press showed
// (which handle was grabbed) and the press point.
struct Grip {
    int16_t pointer;
    float MX, MY;
    bool Moves() const { return pointer == imagetools::kPointerMove; }
    bool OnCorner() const { return pointer == imagetools::kPointerCross; }
    bool Sizes() const { return pointer >= 6 && pointer <= 9; } // a side or a ring
};
Grip GripOf(const imagetools::ToolSet& t) {
    return {t.ScreenMousePointer, t.MouseDownX, t.MouseDownY};
}

// A ring dragged to (X, Y) round the centre (cx, cy), not on it: kept 5 px
// from the centre at least and 5 px off the other ring of radius `other`
// (inside that one only when it is above 20 px).
void KeepRingApart(float cx, float cy, float other, float& X, float& Y) {
    double d = Dist(X, Y, cx, cy);
    if (d < 5) {
        X = static_cast<float>(cx + (X - cx) * 5 / d);
        Y = static_cast<float>(cy + (Y - cy) * 5 / d);
        d = Dist(X, Y, cx, cy);
    }
    if (std::abs(d - other) < 5) {
        const double to = other > 20 && d <= other ? other - 5.0 : other + 5.0;
        X = static_cast<float>(cx + (X - cx) * to / d);
        Y = static_cast<float>(cy + (Y - cy) * to / d);
    }
}

// The arc a drag has made so far: the first six of the saved arc (centre,
// rims, end angles; the seventh is the tool's state).
void DrawSavedArc(imagetools::DrawSurface& s, const float (&save)[7], int16_t colour) {
    const float arc[6] = {save[0], save[1], save[2], save[3], save[4], save[5]};
    imagetools::DrawArcFigure(s, arc, colour);
}

} // namespace

// The circle moved to centre (cx, cy): rims, arrows and centre cross.
void frmIMAGE::CircleBand(float cx, float cy, int16_t colour) {
    const imagetools::ToolSet& t = Tools;
    surface_.Circle(cx, cy, t.CircleToolR2, colour);
    surface_.Circle(cx, cy, t.CircleToolR1, colour);
    const float L = t.CircleToolR1 > t.CircleToolR2 ? t.CircleToolR1 : t.CircleToolR2;
    surface_.Line(cx - L, cy, cx + L, cy, colour);
    surface_.Line(cx, cy - L, cx, cy + L, colour);
    imagetools::CircleDrawArrowHead(surface_, cx, cy, t.CircleToolR1, t.CircleToolR2, colour);
}

// The dragged ring at radius r with its cross and arrows.
void frmIMAGE::RingBand(float r, int16_t colour) {
    const imagetools::ToolSet& t = Tools;
    const float cx = t.CircleToolCX, cy = t.CircleToolCY;
    surface_.Circle(cx, cy, r, colour);
    surface_.Line(cx - r, cy, cx + r, cy, colour);
    surface_.Line(cx, cy - r, cx, cy + r, colour);
    if (t.CircleGrabRing == 1)
        imagetools::CircleDrawArrowHead(surface_, cx, cy, t.CircleToolR1, r, colour);
    if (t.CircleGrabRing == 2)
        imagetools::CircleDrawArrowHead(surface_, cx, cy, r, t.CircleToolR2, colour);
}

namespace {

// True when the image angle `t` lies on the arc from a1 to a2 (growing
// angle, through 0 when a2 < a1).
bool InsideArc(double t, double a1, double a2) {
    if (a2 > a1) return a1 <= t && t <= a2;
    if (a2 == a1) return true;
    return t <= a2 || t >= a1;
}

} // namespace

// An inner corner dragged: the arc reshaped so that its inner rim runs
// through the mouse while its inner middle point stays, the ring width
// kept; a shape under 0.5 rad, with a radius under 5 px or another width
// keeps the shape of the previous move.
void frmIMAGE::ArcReshape(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    const double cx = t.ArcToolCX, cy = t.ArcToolCY, R1 = t.ArcToolR1, R2 = t.ArcToolR2;
    const double A1 = t.ArcToolA1, A2 = t.ArcToolA2;
    const double mx = (R1 * std::cos(A1) + R1 * std::cos(A2)) / 2;
    const double my = (R1 * std::sin(A1) + R1 * std::sin(A2)) / 2;
    const double ml = std::hypot(mx, my);
    if (ml == 0) return; // the chord's middle on the centre: no direction
    double ux = mx / ml, uy = my / ml;
    const double ra = R1 < R2 ? R1 : R2, rb = R1 < R2 ? R2 : R1;
    PtF Qa{static_cast<float>(cx + ux * ra), static_cast<float>(cy + uy * ra)};
    double ta = imagetools::AtnExp(static_cast<float>(cx), static_cast<float>(cy), Qa.x, Qa.y);
    if (ta == 0 && cx - Qa.x > 0) ta = imagetools::kPi;
    if (!InsideArc(ta, A1, A2)) ux = -ux, uy = -uy; // more than half a turn
    Qa = {static_cast<float>(cx + ux * ra), static_cast<float>(cy + uy * ra)};
    const PtF Qb{static_cast<float>(cx + ux * rb), static_cast<float>(cy + uy * rb)};
    // The mouse mirrored in the line through Qa and Qb.
    PtF E;
    if (Qa.x == Qb.x) {
        E = {Qa.x, Y};
    } else if (Qa.y == Qb.y) {
        E = {X, Qa.y};
    } else {
        float k = 0, m = 0;
        imagetools::CalLineCoef(Qa.x, Qa.y, Qb.x, Qb.y, k, m);
        if (k == 0) return;
        imagetools::CalCrossPoint(k, m, -1 / k, Y + X / k, E.x, E.y);
    }
    const PtF P{X, Y}, Pm{2 * E.x - X, 2 * E.y - Y};
    // The centre of the circle through Qa, P and P'.
    auto bisector = [&](const PtF& q, double& k, double& m) {
        const double den = static_cast<double>(Qa.y) - q.y;
        k = (q.x - static_cast<double>(Qa.x)) / den;
        m = (static_cast<double>(Qa.x) * Qa.x + static_cast<double>(Qa.y) * Qa.y -
             static_cast<double>(q.x) * q.x - static_cast<double>(q.y) * q.y) *
            0.5 / den;
    };
    double k1 = 0, m1 = 0, k2 = 0, m2 = 0, ox, oy;
    if (Qa.y != P.y && Qa.y != Pm.y) {
        bisector(P, k1, m1), bisector(Pm, k2, m2);
        if (k1 == k2) return; // Qa, P and P' on one line
        ox = (m2 - m1) / (k1 - k2), oy = k1 * ox + m1;
    } else if (Qa.y != Pm.y) {
        bisector(Pm, k2, m2);
        ox = (static_cast<double>(Qa.x) + P.x) / 2, oy = ox * k2 + m2;
    } else if (Qa.y != P.y) {
        bisector(P, k1, m1);
        ox = (static_cast<double>(Qa.x) + Pm.x) / 2, oy = ox * k1 + m1;
    } else {
        return;
    }
    if (!std::isfinite(ox) || !std::isfinite(oy)) return;
    if (!imagetools::TakeFirstDragMove(t)) DrawSavedArc(surface_, ArcToolSave, kBand);
    const PtF O{static_cast<float>(ox), static_cast<float>(oy)};
    float n1 = imagetools::AtnExp(O.x, O.y, P.x, P.y),
          n2 = imagetools::AtnExp(O.x, O.y, Pm.x, Pm.y);
    double s = imagetools::AtnExp(O.x, O.y, Qa.x, Qa.y);
    if (s == 0 && O.x - Qa.x > 0) s = imagetools::kPi;
    if (!InsideArc(s, n1, n2)) std::swap(n1, n2);
    const float r1 = static_cast<float>(Dist(Qa.x, Qa.y, O.x, O.y));
    const float r2 = static_cast<float>(Dist(Qb.x, Qb.y, O.x, O.y));
    auto width = [](double a, double b) {
        return platform::basic::RoundHalfEven(std::clamp(std::abs(a - b), 0.0, 32767.0));
    };
    if (!imagetools::ArcSpanTooSmall(n1, n2) && r1 >= 5 && r2 >= 5 &&
        width(R2, R1) == width(r2, r1)) {
        ArcToolSave[0] = O.x, ArcToolSave[1] = O.y, ArcToolSave[2] = r1, ArcToolSave[3] = r2;
        ArcToolSave[4] = n1, ArcToolSave[5] = n2;
    }
    DrawSavedArc(surface_, ArcToolSave, kBand);
}

// Erases the band of the previous move (none after the press) and draws the
// band for (X, Y) with `band`.
void frmIMAGE::EraseAndDrawBand(float X, float Y, const std::function<void(float, float)>& band) {
    imagetools::EraseAndDrawBand(Tools, X, Y, PrevDragX, PrevDragY, band);
}

void frmIMAGE::DragSelectedTool(float X, float Y) {
    bool shown = true;
    switch (Tools.SelToolKind) {
    case 1:
        shown = DragLineTool(X, Y);
        break;
    case 2:
        shown = DragBoxTool(X, Y);
        break;
    case 3:
        shown = DragCircleTool(X, Y);
        break;
    case 4:
    case 5:
        shown = DragArcTool(X, Y);
        break;
    case 6:
    case 7:
    case 8:
        DragShapeTool(X, Y);
        break;
    default:
        break;
    }
    if (shown) update();
}

// The line tool moved whole or turned about the end that stays.
bool frmIMAGE::DragLineTool(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    const Grip g = GripOf(t);
    const float dx1 = t.LineToolX1 - g.MX, dy1 = t.LineToolY1 - g.MY;
    const float dx2 = t.LineToolX2 - g.MX, dy2 = t.LineToolY2 - g.MY;
    if (g.Moves()) {
        EraseAndDrawBand(X, Y, [&](float x, float y) {
            surface_.Line(x + dx1, y + dy1, x + dx2, y + dy2, kBand);
            imagetools::LineArrowHead(surface_, x + dx1, y + dy1, x + dx2, y + dy2, kBand);
        });
    } else if (g.OnCorner()) {
        const int16_t h = t.SelHandleNo;
        const PtF F = h == 1 ? PtF{t.LineToolX1, t.LineToolY1} : PtF{t.LineToolX2, t.LineToolY2};
        const double d = Dist(X, Y, F.x, F.y);
        if (d == 0) return false; // no direction on the fixed end
        if (d < 10) {
            X = static_cast<float>(F.x + (X - F.x) * 10 / d);
            Y = static_cast<float>(F.y + (Y - F.y) * 10 / d);
        }
        EraseAndDrawBand(X, Y, [&](float x, float y) {
            surface_.Line(F.x, F.y, x, y, kBand);
            if (h == 1) imagetools::LineArrowHead(surface_, F.x, F.y, x, y, kBand);
        });
    }
    return true;
}

// The box tool turned by a corner, moved whole or sized by a side.
bool frmIMAGE::DragBoxTool(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    const Grip g = GripOf(t);
    if (g.OnCorner()) {
        const PtF P = t.BoxFixedCorner;
        const double d = Dist(X, Y, P.x, P.y);
        if (d == 0) return false;
        if (!imagetools::TakeFirstDragMove(t)) imagetools::DrawTurnedBox(t, surface_, kBand);
        t.BoxGrabCorner = {static_cast<float>(P.x + (X - P.x) * BoxDiagLen / d),
                           static_cast<float>(P.y + (Y - P.y) * BoxDiagLen / d)};
        imagetools::DrawTurnedBox(t, surface_, kBand);
    } else if (g.Moves()) {
        EraseAndDrawBand(
            X, Y, [&](float x, float y) { imagetools::DrawMovedRect(t, surface_, x, y, kBand); });
    } else if (g.Sizes()) {
        if (!SizingRule(g.MX, g.MY, t.BoxEdgeSlope, X, Y)) {
            // Back on the press point: the release leaves the box as it
            // was, and the band shows it there.
            DragEndX = X, DragEndY = Y;
            if (t.FirstDragMove != 0) return false;
            imagetools::DrawShiftedSide(t, surface_, PrevDragX, PrevDragY, kBand);
            imagetools::DrawShiftedSide(t, surface_, X, Y, kBand);
            PrevDragX = X, PrevDragY = Y;
            update();
            return false;
        }
        EraseAndDrawBand(
            X, Y, [&](float x, float y) { imagetools::DrawShiftedSide(t, surface_, x, y, kBand); });
        DragEndX = X, DragEndY = Y;
    }
    return true;
}

// The circle tool moved whole or one of its rings sized.
bool frmIMAGE::DragCircleTool(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    const Grip g = GripOf(t);
    if (g.Moves()) {
        const float ox = t.CircleToolCX - g.MX, oy = t.CircleToolCY - g.MY;
        EraseAndDrawBand(X, Y, [&](float x, float y) { CircleBand(x + ox, y + oy, kBand); });
    } else if (g.Sizes()) {
        const float cx = t.CircleToolCX, cy = t.CircleToolCY;
        if (imagetools::TakeFirstDragMove(t)) {
            CircleDragRadius = static_cast<float>(Dist(X, Y, cx, cy));
            RingBand(CircleDragRadius, kBand);
            PrevDragX = X, PrevDragY = Y;
            return false;
        }
        const bool ring = t.CircleGrabRing == 1 || t.CircleGrabRing == 2;
        if (ring && Dist(X, Y, cx, cy) == 0) return false; // on the centre
        RingBand(static_cast<float>(Dist(PrevDragX, PrevDragY, cx, cy)), kBand);
        if (ring)
            KeepRingApart(cx, cy, t.CircleGrabRing == 1 ? t.CircleToolR1 : t.CircleToolR2, X, Y);
        CircleDragRadius = static_cast<float>(Dist(X, Y, cx, cy));
        RingBand(CircleDragRadius, kBand);
        PrevDragX = X, PrevDragY = Y;
    }
    return true;
}

// The arc tool moved, turned, reshaped, or a rim or an end edge dragged.
bool frmIMAGE::DragArcTool(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    const Grip g = GripOf(t);
    auto band = [&] { DrawSavedArc(surface_, ArcToolSave, kBand); };
    if (t.EditHandleCode == 6) {
        if (!imagetools::TakeFirstDragMove(t)) band();
        ArcToolSave[0] = t.ArcToolCX + X - g.MX;
        ArcToolSave[1] = t.ArcToolCY + Y - g.MY;
        band();
    } else if (g.OnCorner() && t.ArcCornerInner == 0) {
        float a = 0;
        imagetools::CalPtAngle({t.ArcToolCX, t.ArcToolCY}, {X, Y}, a);
        double delta;
        if (imagetools::TakeFirstDragMove(t)) {
            PrevDragAngle = a;
            delta = static_cast<double>(a) - ArcGrabAngle;
        } else {
            band();
            delta = static_cast<double>(a) - PrevDragAngle;
            PrevDragAngle = a;
        }
        for (int i : {4, 5}) {
            double v = ArcToolSave[i] + delta;
            if (v >= imagetools::kTwoPi)
                v -= imagetools::kTwoPi;
            else if (v < 0)
                v += imagetools::kTwoPi;
            ArcToolSave[i] = static_cast<float>(v);
        }
        band();
    } else if (g.OnCorner() && t.ArcCornerInner == -1) {
        ArcReshape(X, Y);
    } else if (t.EditHandleCode == 4 || t.EditHandleCode == 5) {
        // A rim: 5 px from the centre at least, and 5 px off the other
        // rim (inside it only when that one is above 20 px).
        const float cx = t.ArcToolCX, cy = t.ArcToolCY;
        if (Dist(X, Y, cx, cy) == 0) return false; // no direction on the centre
        KeepRingApart(cx, cy, t.EditHandleCode == 4 ? t.ArcToolR2 : t.ArcToolR1, X, Y);
        const double r = Dist(X, Y, ArcToolSave[0], ArcToolSave[1]);
        if (!imagetools::TakeFirstDragMove(t)) band();
        ArcToolSave[t.EditHandleCode == 4 ? 2 : 3] = static_cast<float>(r);
        band();
    } else if (t.EditHandleCode == 2 || t.EditHandleCode == 3) {
        // An end edge, as long as the arc keeps more than 0.5 rad.
        float a = 0;
        imagetools::CalPtAngle({t.ArcToolCX, t.ArcToolCY}, {X, Y}, a);
        if (a < 0) a = static_cast<float>(a + imagetools::kTwoPi);
        const bool small = t.EditHandleCode == 2 ? imagetools::ArcSpanTooSmall(a, ArcToolSave[5])
                                                 : imagetools::ArcSpanTooSmall(ArcToolSave[4], a);
        if (small) return false;
        if (!imagetools::TakeFirstDragMove(t)) band();
        ArcToolSave[t.EditHandleCode == 2 ? 4 : 5] = a;
        band();
    }
    return true;
}

void frmIMAGE::CommitToolDrag(float& X, float& Y) {
    imagetools::ToolSet& t = Tools;
    const Grip g = GripOf(t);
    // The tool lands where its last band stands: the band's point stands for
    // the release point (they differ only when the release came without a
    // move to its place).
    const int16_t kind = t.SelToolKind;
    if ((kind == 1 && (g.Moves() || g.OnCorner())) || ((kind == 2 || kind == 3) && g.Moves()) ||
        (kind == 3 && g.Sizes()))
        X = PrevDragX, Y = PrevDragY;
    switch (t.SelToolKind) {
    case 1:
        CommitLineTool(X, Y);
        break;
    case 2:
        CommitBoxTool(X, Y);
        break;
    case 3:
        CommitCircleTool(X, Y);
        break;
    case 4:
    case 5:
        CommitArcTool();
        break;
    case 6:
    case 7:
    case 8:
        CommitShapeTool();
        break;
    default:
        break;
    }
    update();
}

// The line tool: the band off, the line at its new place on.
void frmIMAGE::CommitLineTool(float& X, float& Y) {
    imagetools::ToolSet& t = Tools;
    imagetools::DrawSurface& s = surface_;
    const Grip g = GripOf(t);
    const float x1 = t.LineToolX1, y1 = t.LineToolY1, x2 = t.LineToolX2, y2 = t.LineToolY2;
    if (g.Moves()) {
        const float dx = X - g.MX, dy = Y - g.MY;
        s.Line(x1, y1, x2, y2);
        s.Line(x1 + dx, y1 + dy, x2 + dx, y2 + dy, kBand);
        s.Line(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
        imagetools::LineArrowHead(s, x1, y1, x2, y2, 0);
        imagetools::LineArrowHead(s, x1 + dx, y1 + dy, x2 + dx, y2 + dy, kBand);
        imagetools::LineArrowHead(s, x1 + dx, y1 + dy, x2 + dx, y2 + dy, 0);
        imagetools::DrawPointOfSelElem(t, s, 1);
        t.LineToolX1 += dx, t.LineToolY1 += dy, t.LineToolX2 += dx, t.LineToolY2 += dy;
        imagetools::DrawPointOfSelElem(t, s, 1);
        t.FirstDragMove = -1;
    } else if (g.OnCorner()) {
        const int16_t h = t.SelHandleNo;
        const PtF F = h == 1 ? PtF{x1, y1} : PtF{x2, y2};
        const double r = Dist(X, Y, F.x, F.y);
        if (r == 0) {
            // Released on the end that stays: only the band goes.
            s.Line(F.x, F.y, PrevDragX, PrevDragY, kBand);
            if (h == 1) imagetools::LineArrowHead(s, F.x, F.y, PrevDragX, PrevDragY, kBand);
            return;
        }
        if (r < 10) {
            X = static_cast<float>(F.x + (X - F.x) * 10 / r);
            Y = static_cast<float>(F.y + (Y - F.y) * 10 / r);
        }
        // Old figure off (drawn as the tool draws it, from point 1 to 2),
        // the band off, the new line on.
        s.Line(x1, y1, x2, y2);
        s.Line(F.x, F.y, X, Y, kBand);
        const PtF n1 = h == 1 ? F : PtF{X, Y}, n2 = h == 1 ? PtF{X, Y} : F;
        s.Line(n1.x, n1.y, n2.x, n2.y);
        imagetools::LineArrowHead(s, x1, y1, x2, y2, 0);
        if (h == 1) imagetools::LineArrowHead(s, F.x, F.y, X, Y, kBand);
        imagetools::LineArrowHead(s, n1.x, n1.y, n2.x, n2.y, 0);
        imagetools::DrawPointOfSelElem(t, s, 1);
        t.LineToolX1 = n1.x, t.LineToolY1 = n1.y, t.LineToolX2 = n2.x, t.LineToolY2 = n2.y;
        imagetools::DrawPointOfSelElem(t, s, 1);
    }
}

// The box tool: moved, turned or sized as its band showed.
void frmIMAGE::CommitBoxTool(float& X, float& Y) {
    imagetools::ToolSet& t = Tools;
    imagetools::DrawSurface& s = surface_;
    const Grip g = GripOf(t);
    if (g.Moves()) {
        const float dx = X - g.MX, dy = Y - g.MY;
        imagetools::DrawPointOfSelElem(t, s, 2);
        imagetools::DrawMovedRect(t, s, g.MX, g.MY, 0);
        imagetools::DrawMovedRect(t, s, X, Y, kBand);
        imagetools::DrawMovedRect(t, s, X, Y, 0);
        for (int k = 1; k <= 4; ++k) {
            const PtF c = BoxCorner(t, k);
            SetBoxCorner(t, k, {c.x + dx, c.y + dy});
        }
        imagetools::DrawPointOfSelElem(t, s, 2);
        t.FirstDragMove = -1;
    } else if (g.OnCorner()) {
        const int h = t.SelHandleNo;
        imagetools::DrawPointOfSelElem(t, s, 2);
        imagetools::DrawTurnedBox(t, s, kBand);
        imagetools::DrawTurnedBox(t, s, 0);
        const PtF N = t.BoxGrabCorner;
        t.BoxGrabCorner = BoxCorner(t, h);
        // The old box off as it stands (its own corners, not recomputed
        // from the turn, so it is the same pixels).
        imagetools::DrawMovedRect(t, s, g.MX, g.MY, 0);
        SetBoxCorner(t, h, N);
        float dir = 0;
        imagetools::CalPtAngle(t.BoxFixedCorner, N, dir);
        const double th = static_cast<double>(dir) + t.BoxCornerAngle;
        const PtF P = t.BoxFixedCorner;
        SetBoxCorner(t, h + 3,
                     {static_cast<float>(P.x + t.BoxSideLen * std::cos(th)),
                      static_cast<float>(P.y + t.BoxSideLen * std::sin(th))});
        const double th2 = th - imagetools::kHalfPi;
        SetBoxCorner(t, h + 1,
                     {static_cast<float>(P.x + t.BoxOtherSideLen * std::cos(th2)),
                      static_cast<float>(P.y + t.BoxOtherSideLen * std::sin(th2))});
        imagetools::DrawPointOfSelElem(t, s, 2);
        t.SelHandleNo = static_cast<int16_t>(h + 1);
    } else if (g.Sizes()) {
        X = DragEndX, Y = DragEndY;
        const int a = t.BoxEdgeFrom, b = t.BoxEdgeTo, c = b % 4 + 1, e = c % 4 + 1;
        const int k = (a + 2) % 4 + 1;
        const PtF A = t.EdgeGrabPt1, B = t.EdgeGrabPt2, C = t.EdgeGrabPt3;
        const double dx = X - g.MX, dy = Y - g.MY;
        const double wx = 2 * dx - (C.x - B.x), wy = 2 * dy - (C.y - B.y);
        const double W = std::hypot(wx, wy);
        const PtF ca = BoxCorner(t, a), ck = BoxCorner(t, k);
        const double ak = Dist(ca.x, ca.y, ck.x, ck.y);
        if (W == 0 && ak == 0) {
            imagetools::DrawShiftedSide(t, s, X, Y, kBand); // only the band goes
            return;
        }
        imagetools::DrawShiftedSide(t, s, X, Y, kBand);
        imagetools::DrawMovedRect(t, s, g.MX, g.MY, 0);
        imagetools::DrawPointOfSelElem(t, s, 2);
        const PtF O = ca;
        if (W < 10) {
            double vx, vy;
            if (W == 0)
                vx = (ca.x - ck.x) * 10 / ak, vy = (ca.y - ck.y) * 10 / ak;
            else
                vx = wx * 5 / W, vy = wy * 5 / W;
            const PtF cb = BoxCorner(t, b), cc = BoxCorner(t, c);
            const double m1x = (ca.x + ck.x) / 2.0, m1y = (ca.y + ck.y) / 2.0;
            const double m2x = (cb.x + cc.x) / 2.0, m2y = (cb.y + cc.y) / 2.0;
            SetBoxCorner(t, a, {static_cast<float>(m1x + vx), static_cast<float>(m1y + vy)});
            SetBoxCorner(t, k, {static_cast<float>(m1x - vx), static_cast<float>(m1y - vy)});
            SetBoxCorner(t, b, {static_cast<float>(m2x + vx), static_cast<float>(m2y + vy)});
            SetBoxCorner(t, c, {static_cast<float>(m2x - vx), static_cast<float>(m2y - vy)});
        } else {
            const PtF na{static_cast<float>(A.x + dx), static_cast<float>(A.y + dy)};
            const PtF nb{static_cast<float>(B.x + dx), static_cast<float>(B.y + dy)};
            const PtF nc{static_cast<float>(C.x - dx), static_cast<float>(C.y - dy)};
            SetBoxCorner(t, a, na);
            SetBoxCorner(t, b, nb);
            SetBoxCorner(t, c, nc);
            SetBoxCorner(t, e, {nc.x + na.x - nb.x, nc.y + na.y - nb.y});
        }
        const PtF na = BoxCorner(t, a), nk = BoxCorner(t, k);
        auto swap14_23 = [&] {
            const PtF c1 = BoxCorner(t, 1), c2 = BoxCorner(t, 2), c3 = BoxCorner(t, 3),
                      c4 = BoxCorner(t, 4);
            SetBoxCorner(t, 1, c4), SetBoxCorner(t, 4, c1);
            SetBoxCorner(t, 2, c3), SetBoxCorner(t, 3, c2);
        };
        if ((na.x - nk.x) * (O.x - nk.x) < 0 || (na.y - nk.y) * (O.y - nk.y) < 0) swap14_23();
        int16_t right = 0;
        imagetools::IsClockwiseTurn(t.BoxToolX1, t.BoxToolY1, t.BoxToolX2, t.BoxToolY2, t.BoxToolX3,
                                    t.BoxToolY3, right);
        if (right) swap14_23();
        imagetools::DrawMovedRect(t, s, g.MX, g.MY, 0);
        imagetools::DrawPointOfSelElem(t, s, 2);
    }
}

// The circle tool: moved, or the grabbed ring at its new radius.
void frmIMAGE::CommitCircleTool(float& X, float& Y) {
    imagetools::ToolSet& t = Tools;
    imagetools::DrawSurface& s = surface_;
    const Grip g = GripOf(t);
    if (g.Moves()) {
        const float cx = t.CircleToolCX, cy = t.CircleToolCY;
        const float nx = cx + X - g.MX, ny = cy + Y - g.MY;
        CircleBand(cx, cy, 0);
        CircleBand(nx, ny, kBand);
        CircleBand(nx, ny, 0);
        imagetools::DrawPointOfSelElem(t, s, 3);
        t.CircleToolCX = nx, t.CircleToolCY = ny;
        imagetools::DrawPointOfSelElem(t, s, 3);
        t.FirstDragMove = -1;
    } else if (g.Sizes() && (t.CircleGrabRing == 1 || t.CircleGrabRing == 2)) {
        t.FirstDragMove = -1;
        const float cx = t.CircleToolCX, cy = t.CircleToolCY;
        const bool outer = t.CircleGrabRing == 1;
        const float F = outer ? t.CircleToolR1 : t.CircleToolR2;
        if (Dist(X, Y, cx, cy) == 0) {
            RingBand(CircleDragRadius, kBand); // only the band goes
            return;
        }
        KeepRingApart(cx, cy, F, X, Y);
        const float n = static_cast<float>(Dist(X, Y, cx, cy));
        const float R1 = t.CircleToolR1, R2 = t.CircleToolR2;
        // The old ring, arrows and cross off; the band off; the new ones on.
        s.Circle(cx, cy, outer ? R2 : R1);
        imagetools::CircleDrawArrowHead(s, cx, cy, R1, R2, 0);
        const float L = R1 > R2 ? R1 : R2;
        s.Line(cx - L, cy, cx + L, cy);
        s.Line(cx, cy - L, cx, cy + L);
        RingBand(CircleDragRadius, kBand);
        s.Circle(cx, cy, n);
        imagetools::CircleDrawArrowHead(s, cx, cy, outer ? R1 : n, outer ? n : R2, 0);
        const float L2 = n > F ? n : F;
        s.Line(cx - L2, cy, cx + L2, cy);
        s.Line(cx, cy - L2, cx, cy + L2);
        imagetools::DrawPointOfSelElem(t, s, 3);
        (outer ? t.CircleToolR2 : t.CircleToolR1) = n;
        imagetools::DrawPointOfSelElem(t, s, 3);
    }
}

// The arc tool takes the figure its band showed.
void frmIMAGE::CommitArcTool() {
    imagetools::ToolSet& t = Tools;
    imagetools::DrawSurface& s = surface_;
    if ((t.EditHandleCode >= 2 && t.EditHandleCode <= 6) || GripOf(t).OnCorner()) {
        const float old[6] = {t.ArcToolCX, t.ArcToolCY, t.ArcToolR1,
                              t.ArcToolR2, t.ArcToolA1, t.ArcToolA2};
        const float(&rec)[7] = ArcToolSave;
        imagetools::DrawArcFigure(s, old, 0);
        imagetools::DrawPointOfSelElem(t, s, 4);
        DrawSavedArc(s, rec, kBand);
        DrawSavedArc(s, rec, 0);
        t.ArcToolCX = rec[0], t.ArcToolCY = rec[1], t.ArcToolR1 = rec[2];
        t.ArcToolR2 = rec[3], t.ArcToolA1 = rec[4], t.ArcToolA2 = rec[5];
        t.ArcToolState = static_cast<int16_t>(rec[6]);
        imagetools::DrawPointOfSelElem(t, s, 4);
    }
}

} // namespace image
