// Dragging the parallel, the field and the double rectangle by a handle.
// Each move works out the tool as the drag would leave it, from the tool as
// it stood at the press, and shows that tool as the rubber band (colour 7);
// the band of the previous move is taken off by drawing it once more. The
// release takes the band and the old figure off and makes the band's tool
// the tool. A move that cannot be worked out (a zero length to divide by)
// leaves the previous band, and a release without a band changes nothing.
#include "image/frmIMAGE.h"

#include "imagetools/DragRules.h"
#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"

#include <cmath>

namespace image {
namespace {

using imagetools::ParaCorner;
using imagetools::PtF;
using imagetools::SetParaCorner;
using imagetools::SizingRule;
using imagetools::ToolSet;
constexpr int16_t kBand = 7;

double Dist(const PtF& a, const PtF& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}
PtF At(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}
PtF Plus(const PtF& a, double dx, double dy) {
    return At(a.x + dx, a.y + dy);
}

// Corner 1 and 2 and corners 3 and 4 exchanged when the outline runs the
// wrong way round (a committed parallel turns like a committed box).
void OrientPara(ToolSet& c) {
    int16_t right = 0;
    imagetools::IsClockwiseTurn(c.ParaToolX1, c.ParaToolY1, c.ParaToolX2, c.ParaToolY2,
                                c.ParaToolX3, c.ParaToolY3, right);
    if (!right) return;
    const PtF c1 = ParaCorner(c, 1), c2 = ParaCorner(c, 2), c3 = ParaCorner(c, 3),
              c4 = ParaCorner(c, 4);
    SetParaCorner(c, 1, c2), SetParaCorner(c, 2, c1);
    SetParaCorner(c, 3, c4), SetParaCorner(c, 4, c3);
}

// The grabbed side moved by d, its ends sliding along the sides meeting it,
// at least 10 px across (sides from corners 1, 3) or long (from 2, 4).
bool ParaSized(ToolSet& c, double dx, double dy) {
    const int r = c.ParaEdgeFrom, s = c.ParaEdgeTo;
    if (r < 1 || r > 4) return false;
    const int tc = (r + 2) % 4 + 1, u = s % 4 + 1;
    const PtF Q1 = c.ParaEdgePts[1], Q2 = c.ParaEdgePts[2], Q3 = c.ParaEdgePts[3],
              Q4 = c.ParaEdgePts[4];
    PtF N1 = Plus(Q1, dx, dy), N2 = Plus(Q2, dx, dy);
    if (Q1.x != Q4.x && Q2.x != Q3.x && Q1.x != Q2.x && Q4.x != Q3.x) {
        float k0, m0, k1, m1, k2, m2;
        imagetools::CalLineCoef(N1.x, N1.y, N2.x, N2.y, k0, m0);
        imagetools::CalLineCoef(Q1.x, Q1.y, Q4.x, Q4.y, k1, m1);
        imagetools::CalLineCoef(Q2.x, Q2.y, Q3.x, Q3.y, k2, m2);
        if (k1 == k0 || k2 == k0) return false; // a side parallel to the grabbed one
        imagetools::CalCrossPoint(k1, m1, k0, m0, N1.x, N1.y);
        imagetools::CalCrossPoint(k2, m2, k0, m0, N2.x, N2.y);
    }
    const PtF T = ParaCorner(c, tc), U = ParaCorner(c, u);
    const double wx = static_cast<double>(N1.x) - T.x, wy = static_cast<double>(N1.y) - T.y;
    const double L = std::hypot(wx, wy);
    auto angle = [](const PtF& a, const PtF& b) {
        if (a.y == b.y && a.x > b.x) return imagetools::kPi;
        return static_cast<double>(imagetools::AtnExp(a.x, a.y, b.x, b.y));
    };
    double g =
        angle(ParaCorner(c, 1), ParaCorner(c, 2)) - angle(ParaCorner(c, 2), ParaCorner(c, 3));
    if (g < 0) g += imagetools::kTwoPi;
    const double H = std::abs(std::sin(g)) * L;
    double vx = 0, vy = 0;
    bool place = true;
    if ((r == 1 || r == 3) && L != 0 && H < 10) {
        if (H == 0) return false; // a flat parallel
        vx = wx * 10 / H, vy = wy * 10 / H;
    } else if ((r == 2 || r == 4) && L > 0 && L < 10) {
        vx = wx * 10 / L, vy = wy * 10 / L;
    } else if (L != 0) {
        place = false;
        SetParaCorner(c, r, N1);
        SetParaCorner(c, s, N2);
    } else {
        const PtF R = ParaCorner(c, r);
        const double len = Dist(R, T);
        if (len == 0) return false;
        vx = (R.x - T.x) * 10 / len, vy = (R.y - T.y) * 10 / len;
    }
    if (place) {
        SetParaCorner(c, r, Plus(T, vx, vy));
        SetParaCorner(c, s, Plus(U, vx, vy));
    }
    OrientPara(c);
    return true;
}

// The field from its working points P1 .. P3.
void SetField(ToolSet& c, imagetools::ShapePoints& p) {
    imagetools::CalFieldPoint(p);
    c.FieldToolX1 = p[1].x, c.FieldToolY1 = p[1].y;
    c.FieldToolX2 = p[2].x, c.FieldToolY2 = p[2].y;
    c.FieldToolX3 = p[3].x, c.FieldToolY3 = p[3].y;
    c.FieldToolPtX = p[10].x, c.FieldToolPtY = p[10].y;
}

// A point moved along its ray from `o` to `target` px from it.
PtF AlongRay(const PtF& o, const PtF& p, double target, double len) {
    return At(o.x + (static_cast<double>(p.x) - o.x) * target / len,
              o.y + (static_cast<double>(p.y) - o.y) * target / len);
}

// The dragged radius at least 25 px, and 10 px off the fixed one S; it
// passes S only when S is above 45 px.
bool RadiusLimits(const PtF& o, PtF& p, double S) {
    double t = Dist(p, o);
    if (t == 0) return false;
    if (t < 25) {
        p = AlongRay(o, p, 25, t);
        t = Dist(p, o);
    }
    if (std::abs(t - S) < 10) {
        const double to = S > 45 ? (t > S ? S + 10 : S - 10) : S + 10;
        p = AlongRay(o, p, to, t);
    }
    return true;
}

// A side or half circle of the field dragged by d.
bool FieldSized(ToolSet& c, double dx, double dy) {
    const PtF G1 = c.FieldEdgePts[1], G2 = c.FieldEdgePts[2], G3 = c.FieldEdgePts[3];
    const PtF Pt{c.FieldToolPtX, c.FieldToolPtY};
    PtF T1 = G1, T2 = G2, T3 = G3;
    switch (c.FieldEdgeCode) {
    case 1:
    case 7:
    case 8:
        T3 = Plus(G3, dx, dy);
        break;
    case 4:
        T3 = Plus(G3, -dx, -dy);
        break;
    case 2:
        T2 = Plus(G2, dx, dy);
        break;
    case 3:
        T2 = Plus(G2, -dx, -dy);
        break;
    case 5:
    case 6:
        T1 = Plus(G1, dx, dy), T2 = Plus(G2, dx, dy);
        break;
    default:
        return false;
    }
    if (c.FieldEdgeCode == 1 || c.FieldEdgeCode == 4) {
        if (!RadiusLimits(Pt, T3, Dist(T1, T2))) return false;
    } else if (c.FieldEdgeCode == 2 || c.FieldEdgeCode == 3) {
        if (!RadiusLimits(T1, T2, Dist(T3, Pt))) return false;
    }
    imagetools::ShapePoints p{};
    p[1] = T1, p[2] = T2, p[3] = T3;
    SetField(c, p);
    c.FieldToolR2 = static_cast<float>(Dist(p[4], p[1]));
    c.FieldToolR1 = static_cast<float>(Dist(p[2], p[1]));
    double A = imagetools::kTwoPi - imagetools::AtnExp(T1.x, T1.y, T2.x, T2.y);
    int16_t right = 0;
    imagetools::IsClockwiseTurn(T1.x, T1.y, T2.x, T2.y, T3.x, T3.y, right);
    if (!right) {
        A += imagetools::kPi;
        if (static_cast<float>(A) >= platform::basic::kTwoPiF) A -= imagetools::kTwoPi;
    }
    c.FieldToolAngle = static_cast<float>(A);
    return true;
}

// The field with its base line from the pivot O to G; radii kept.
void FieldTurned(ToolSet& c, const PtF& O, const PtF& G) {
    float dir = 0;
    imagetools::CalPtAngle(O, G, dir);
    const double a = static_cast<double>(dir) + imagetools::kPi / 2;
    const double ux = std::cos(a), uy = std::sin(a);
    imagetools::ShapePoints p{};
    p[1] = G;
    p[2] = Plus(G, c.FieldToolR1 * ux, c.FieldToolR1 * uy);
    p[3] = Plus(O, c.FieldToolR2 * ux, c.FieldToolR2 * uy);
    SetField(c, p);
    double A = imagetools::kTwoPi - imagetools::AtnExp(p[1].x, p[1].y, p[2].x, p[2].y);
    if (A >= imagetools::kTwoPi) A -= imagetools::kTwoPi;
    c.FieldToolAngle = static_cast<float>(A);
}

void SetDRect(ToolSet& c, const imagetools::ShapePoints& p) {
    c.DoubleRectToolPts = {p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
}

imagetools::ShapePoints DRectPoints(const std::array<float, 6>& d) {
    imagetools::ShapePoints p{};
    p[1] = {d[0], d[1]}, p[2] = {d[2], d[3]}, p[3] = {d[4], d[5]};
    imagetools::CalDoubleRectPoint(p);
    return p;
}

// The double rectangle turned about its middle C so that its point h lies
// at M, its diagonals keeping their lengths a (to P2) and b (to P1) and the
// angle phi between them.
bool DRectTurned(ToolSet& c, int h, const PtF& C, const PtF& M, double a, double b, double phi) {
    imagetools::ShapePoints p = DRectPoints(c.DoubleRectToolPts);
    auto mirror = [&](const PtF& q) { return At(2.0 * C.x - q.x, 2.0 * C.y - q.y); };
    auto scaled = [&](double k) { return At(C.x + (M.x - C.x) * k, C.y + (M.y - C.y) * k); };
    bool ruleA = true;
    switch (h) {
    case 1:
        p[1] = M, p[3] = mirror(p[1]);
        break;
    case 2:
        p[2] = M, ruleA = false;
        break;
    case 3:
        p[3] = M, p[1] = mirror(p[3]);
        break;
    case 4:
        if (b == 0) return false;
        p[2] = scaled(a / b), ruleA = false;
        break;
    case 5:
        p[2] = mirror(M), ruleA = false;
        break;
    case 6:
        if (a == 0) return false;
        p[3] = scaled(b / a), p[1] = mirror(p[3]);
        break;
    case 7:
        if (b == 0) return false;
        p[2] = scaled(-a / b), ruleA = false;
        break;
    case 8:
        if (a == 0) return false;
        p[1] = scaled(b / a), p[3] = mirror(p[1]);
        break;
    default:
        return false;
    }
    if (ruleA) {
        const double th = imagetools::AtnExp(C.x, C.y, p[1].x, p[1].y) + phi;
        p[2] = At(C.x + a * std::cos(th), C.y + a * std::sin(th));
    } else {
        const double th = imagetools::AtnExp(C.x, C.y, p[2].x, p[2].y) - phi;
        p[1] = At(C.x + b * std::cos(th), C.y + b * std::sin(th));
        p[3] = mirror(p[1]);
    }
    SetDRect(c, p);
    return true;
}

// A side (codes 1 .. 8) or cross line (9, 10) of the double rectangle
// dragged by d from the press point D; false when the change breaks the
// limits or cannot be worked out.
bool DRectSized(ToolSet& c, double dx, double dy, const PtF& D) {
    const auto& S = c.DoubleRectToolPts;
    const imagetools::ShapePoints st = DRectPoints(S);
    const PtF S1 = st[1], S2 = st[2], S3 = st[3];
    const PtF M =
        At((static_cast<double>(S1.x) + S3.x) / 2, (static_cast<double>(S1.y) + S3.y) / 2);
    const double side6 = Dist(S2, st[6]), side8 = Dist(S2, st[8]);
    if (side6 == 0) return false;
    const double r0 = Dist(S1, st[7]) / side6;
    const double s = side8 < side6 ? side8 : side6;
    if (s == 0 || r0 == 0) return false;
    const double diag = Dist(st[8], st[6]);
    const double G10 = 10 * diag / s, G20 = 20 * diag / s;
    imagetools::ShapePoints p{};
    p[1] = S1, p[2] = S2, p[3] = S3;
    const int code = c.DRectEdgeCode;
    auto mid = [](const PtF& a, const PtF& b) {
        return At((static_cast<double>(a.x) + b.x) / 2, (static_cast<double>(a.y) + b.y) / 2);
    };
    if (code >= 1 && code <= 8) {
        const bool first = code == 1 || code == 4 || code == 5 || code == 8;
        const PtF Q = code == 1 || code == 4   ? st[10]
                      : code == 5 || code == 8 ? st[9]
                      : code == 2 || code == 3 ? mid(S2, st[6])
                                               : mid(S2, st[8]);
        const double qm = Dist(Q, M);
        if (qm == 0) return false;
        double k = std::hypot(dx, dy) / qm;
        if (code == 3 || code == 4 || code == 7 || code == 8) k = -k;
        const float px = static_cast<float>((Q.x - M.x) * dx),
                    py = static_cast<float>((Q.y - M.y) * dy);
        if (!(px >= 0 && py >= 0)) k = -k;
        PtF V = first ? Plus(S3, (S3.x - M.x) * k, (S3.y - M.y) * k)
                      : Plus(S2, (S2.x - M.x) * k, (S2.y - M.y) * k);
        const double eo = first ? diag / 2 : Dist(S1, S3) / 2;
        double e = Dist(V, M);
        if (e < 0.0001) return false;
        if (e < G20) {
            V = AlongRay(M, V, G20, e);
            e = Dist(V, M);
        }
        if (std::abs(e - eo) < G10) {
            if (e < 0.0001) return false;
            const double to = eo > G10 + G20 ? (e > eo ? eo + G10 : eo - G10) : eo + G10;
            V = AlongRay(M, V, to, e);
        }
        if (first) {
            p[3] = V;
            p[1] = At(2.0 * M.x - V.x, 2.0 * M.y - V.y);
        } else {
            p[2] = V;
        }
        SetDRect(c, p);
        return true;
    }
    if (code != 9 && code != 10) return true; // the stored tool as it is
    bool p1Moves;
    if (code == 9)
        p1Moves = Dist(D, st[15]) >= Dist(D, st[13]);
    else
        p1Moves = Dist(D, st[16]) < Dist(D, st[14]);
    if (p1Moves)
        p[1] = Plus(S1, dx, dy);
    else
        p[3] = Plus(S3, dx, dy);
    const PtF Mn = mid(p[1], p[3]);
    const PtF A2 = code == 9 ? st[6] : st[8];
    const PtF B2 = (code == 9) == p1Moves ? st[7] : st[4];
    float kA = 0, mA = 0, kB = 0, mB = 0;
    const bool aVertical = S2.x == A2.x, bVertical = Mn.x == B2.x;
    if (!aVertical) imagetools::CalLineCoef(S2.x, S2.y, A2.x, A2.y, kA, mA);
    if (!bVertical) imagetools::CalLineCoef(Mn.x, Mn.y, B2.x, B2.y, kB, mB);
    if (aVertical && bVertical) return false;
    if (aVertical) {
        p[2] = At(S2.x, static_cast<double>(kB) * S2.x + mB);
    } else if (bVertical) {
        p[2] = At(B2.x, static_cast<double>(kA) * B2.x + mA);
    } else {
        if (kA == kB) return false;
        imagetools::CalCrossPoint(kA, mA, kB, mB, p[2].x, p[2].y);
    }
    imagetools::CalDoubleRectPoint(p);
    const double L = code == 10 ? Dist(p[3], p[7]) : p1Moves ? Dist(p[1], p[7]) : Dist(p[3], p[4]);
    if (std::min(L, L / r0) < 20 || std::abs(1 - 1 / r0) * L / 2 < 10) return false;
    SetDRect(c, p);
    return true;
}

} // namespace

void frmIMAGE::ShapeBand() {
    imagetools::ShapePoints pts{};
    imagetools::DrawToolFigure(bandTool_, surface_, bandTool_.SelToolKind, pts, kBand);
}

bool frmIMAGE::DragShapeTool(float X, float Y) {
    ToolSet& t = Tools;
    const int16_t p = t.ScreenMousePointer;
    const float MX = t.MouseDownX, MY = t.MouseDownY;
    ToolSet c = t; // the tool as the drag would leave it
    bool ok = false;
    if (p == imagetools::kPointerMove) {
        const double dx = static_cast<double>(X) - MX, dy = static_cast<double>(Y) - MY;
        switch (t.SelToolKind) {
        case 6:
            for (int k = 1; k <= 4; ++k)
                SetParaCorner(c, k, Plus(ParaCorner(t, k), dx, dy));
            break;
        case 7:
            c.FieldToolX1 += static_cast<float>(dx), c.FieldToolY1 += static_cast<float>(dy);
            c.FieldToolX2 += static_cast<float>(dx), c.FieldToolY2 += static_cast<float>(dy);
            c.FieldToolX3 += static_cast<float>(dx), c.FieldToolY3 += static_cast<float>(dy);
            c.FieldToolPtX += static_cast<float>(dx), c.FieldToolPtY += static_cast<float>(dy);
            break;
        case 8:
            for (int i = 0; i < 6; i += 2) {
                c.DoubleRectToolPts[i] += static_cast<float>(dx);
                c.DoubleRectToolPts[i + 1] += static_cast<float>(dy);
            }
            break;
        default:
            return false;
        }
        ok = true;
    } else if (p == imagetools::kPointerCross) {
        switch (t.SelToolKind) {
        case 6: {
            // The grabbed corner on the circle of the diagonal about the
            // opposite corner, towards the mouse.
            const double d = Dist(ParaFixedPt, {X, Y});
            if (d == 0 || t.SelHandleNo < 1 || t.SelHandleNo > 4) return false;
            const PtF N = At(ParaFixedPt.x + (X - ParaFixedPt.x) * ParaDiagLen / d,
                             ParaFixedPt.y + (Y - ParaFixedPt.y) * ParaDiagLen / d);
            const int h = t.SelHandleNo;
            SetParaCorner(c, h, N);
            float dir = 0;
            imagetools::CalPtAngle(ParaFixedPt, N, dir);
            const double th = static_cast<double>(dir) + ParaCornerAngle;
            const PtF before = At(ParaFixedPt.x + ParaSideLen * std::cos(th),
                                  ParaFixedPt.y + ParaSideLen * std::sin(th));
            SetParaCorner(c, h + 3, before);
            SetParaCorner(c, h + 1,
                          At(static_cast<double>(N.x) + ParaFixedPt.x - before.x,
                             static_cast<double>(N.y) + ParaFixedPt.y - before.y));
            ParaGrabPt = N;
            ok = true;
            break;
        }
        case 7: {
            // The mouse turned back by the angle at which the end was
            // grabbed; the moved end at the base line's length that way.
            const PtF O = FieldPivotPt;
            const double d = Dist(O, {X, Y});
            if (d == 0 || FieldBaseLen == 0) return false;
            const double a = imagetools::AtnExp(O.x, O.y, X, Y) - FieldGrabAngle;
            const PtF G = At(O.x + FieldBaseLen * std::cos(a), O.y + FieldBaseLen * std::sin(a));
            FieldTurned(c, O, G);
            FieldMovedPt = G;
            ok = true;
            break;
        }
        case 8: {
            const PtF C = DoubleRectMid;
            const double d = Dist(C, {X, Y});
            if (d == 0) return false;
            const PtF M = At(C.x + (X - C.x) * DoubleRectGrabDist / d,
                             C.y + (Y - C.y) * DoubleRectGrabDist / d);
            ok = DRectTurned(c, t.SelHandleNo, C, M, DoubleRectPt2Dist, DoubleRectPt1Dist,
                             -static_cast<double>(DoubleRectHalfAngle));
            if (ok) DoubleRectGrabPt = M;
            break;
        }
        default:
            return false;
        }
    } else if (p >= 6 && p <= 9) {
        float slope = t.SelToolKind == 6   ? t.ParaEdgeSlope
                      : t.SelToolKind == 7 ? t.FieldEdgeSlope
                                           : t.DRectEdgeSlope;
        if (t.SelToolKind == 7 && slope >= imagetools::kVerticalSlope) {
            // The field's sides move across, its half circles along.
            if (t.FieldEdgeCode >= 5)
                Y = MY;
            else
                X = MX;
        } else if (!SizingRule(MX, MY, slope, X, Y)) {
            X = MX, Y = MY; // back on the press point: the tool as it stood
        }
        DragEndX = X, DragEndY = Y;
        const double dx = static_cast<double>(X) - MX, dy = static_cast<double>(Y) - MY;
        switch (t.SelToolKind) {
        case 6:
            ok = ParaSized(c, dx, dy);
            break;
        case 7:
            ok = FieldSized(c, dx, dy);
            break;
        case 8:
            ok = DRectSized(c, dx, dy, {MX, MY});
            if (ok) {
                DRectPreviewPts = c.DoubleRectToolPts;
            } else if (bandShown_) {
                c.DoubleRectToolPts = DRectPreviewPts; // the last preview stays
                ok = true;
            }
            break;
        default:
            return false;
        }
    }
    if (!ok) return false;
    if (bandShown_) ShapeBand();
    bandTool_ = c;
    bandShown_ = true;
    t.FirstDragMove = 0;
    ShapeBand();
    return true;
}

void frmIMAGE::CommitShapeTool() {
    ToolSet& t = Tools;
    if (!bandShown_) return;
    const int16_t kind = t.SelToolKind;
    imagetools::ShapePoints pts{};
    imagetools::DrawPointOfSelElem(t, surface_, kind);
    imagetools::DrawToolFigure(t, surface_, kind, pts); // the old figure off
    ShapeBand();                                        // the band off
    bandShown_ = false;
    switch (kind) {
    case 6:
        for (int k = 1; k <= 4; ++k)
            SetParaCorner(t, k, ParaCorner(bandTool_, k));
        break;
    case 7:
        t.FieldToolX1 = bandTool_.FieldToolX1, t.FieldToolY1 = bandTool_.FieldToolY1;
        t.FieldToolX2 = bandTool_.FieldToolX2, t.FieldToolY2 = bandTool_.FieldToolY2;
        t.FieldToolX3 = bandTool_.FieldToolX3, t.FieldToolY3 = bandTool_.FieldToolY3;
        t.FieldToolPtX = bandTool_.FieldToolPtX, t.FieldToolPtY = bandTool_.FieldToolPtY;
        t.FieldToolR1 = bandTool_.FieldToolR1, t.FieldToolR2 = bandTool_.FieldToolR2;
        t.FieldToolAngle = bandTool_.FieldToolAngle;
        t.AngleWarned = 0;
        break;
    case 8:
        t.DoubleRectToolPts = bandTool_.DoubleRectToolPts;
        break;
    default:
        break;
    }
    imagetools::DrawToolFigure(t, surface_, kind, pts); // the new figure on
    imagetools::DrawPointOfSelElem(t, surface_, kind);
    if (t.ScreenMousePointer == imagetools::kPointerMove) t.FirstDragMove = -1;
    // The corner drags leave the grabbed handle one higher, as the box does.
    if (kind == 6 && t.ScreenMousePointer == imagetools::kPointerCross) ++t.SelHandleNo;
}

} // namespace image
