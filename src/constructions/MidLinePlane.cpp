/*
 * Finds the line or the plane midway between two elements. MidLine flattens both axes into the
 * working plane as 2D segments, solves them as parallel or crossing by their cross product, and
 * lifts the result back to machine coordinates. MidPlane stays in 3D and reduces its three cases
 * to a point and a normal. Both only compute an Outcome; CalMidLine and CalMidPlane feed them
 * point-buffer records 1 and 2 and leave messages and pushing to Conclude.
 */
#include "constructions/MidLinePlane.h"
#include "programlines/CommandCodes.h"

#include <cmath>

#include "measuring/CommandCycle.h"

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;

namespace constructions {

namespace {

// In-plane cross product of the unit directions below which two lines are
// taken as parallel.
constexpr double kParallelCross = 0.0001;

struct P2 {
    double u = 0, v = 0;
};
P2 Sub(const P2& a, const P2& b) {
    return {a.u - b.u, a.v - b.v};
}
P2 Mid(const P2& a, const P2& b) {
    return {(a.u + b.u) / 2, (a.v + b.v) / 2};
}
double Sq(const P2& a) {
    return a.u * a.u + a.v * a.v;
}
// False for a zero, NaN or infinite length, with the vector left as it was; callers turn that into
// a failed construction.
bool Normalise(P2& a) {
    const double n = std::sqrt(Sq(a));
    if (!(n > 0) || !std::isfinite(n)) return false;
    a = {a.u / n, a.v / n};
    return true;
}
// The foot of `p` on the line through `o` along the unit vector `d`.
P2 ProjPtOnLine2D(const P2& o, const P2& d, const P2& p) {
    const auto t = static_cast<float>((p.u - o.u) * d.u + (p.v - o.v) * d.v);
    return {o.u + t * d.u, o.v + t * d.v};
}

// Work coordinates to the working plane's (u, v).
P2 ToPlane(int16_t plane, float x, float y, float z) {
    const auto uv = InPlane(plane, x, y, z);
    return {uv[0], uv[1]};
}

// Start, end and direction of a line as the working plane shows it. The direction comes out
// shortened when the line is inclined to the plane, so MidLine normalises it before use.
struct PlaneLine {
    P2 s, e, d;
};

PlaneLine InPlane(kernel::KernelState& ks, const kernel::ElemRecord& r) {
    float l = r.V4, m = r.V5, n = r.V6;
    kernel::NormalizeVec(l, m, n);
    float sx = r.V1, sy = r.V2, sz = r.V3;
    // The end lies V7 along the unit direction in machine coordinates, and only then do both ends
    // go through the same change to work coordinates.
    float ex = sx + r.V7 * l, ey = sy + r.V7 * m, ez = sz + r.V7 * n;
    kernel::MachToWorkDir(ks, l, m, n);
    kernel::MachToWorkPoint(ks, sx, sy, sz);
    kernel::MachToWorkPoint(ks, ex, ey, ez);
    return {ToPlane(ks.WorkPlane, sx, sy, sz), ToPlane(ks.WorkPlane, ex, ey, ez),
            ToPlane(ks.WorkPlane, l, m, n)};
}

// Midway between parallel lines: from the first of the two midway points
// farthest apart (the first pair of equals) towards the second.
bool Parallel(const PlaneLine& a, const PlaneLine& b, P2& start, P2& dir) {
    const P2 k[4] = {
        Mid(a.s, ProjPtOnLine2D(b.s, b.d, a.s)), Mid(b.s, ProjPtOnLine2D(a.s, a.d, b.s)),
        Mid(a.e, ProjPtOnLine2D(b.s, b.d, a.e)), Mid(b.e, ProjPtOnLine2D(a.s, a.d, b.e))};
    double best = -1;
    int bi = 0, bj = 0;
    // Lines from (0,0) to (10,0) and from (0,4) to (10,4) give the midway points (0,2), (0,2),
    // (10,2), (10,2). Points 2 and 0 win with a squared distance of 100, so the line starts at
    // (0,2) along (1,0). If all four coincide, the direction is zero and Normalise fails.
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j)
            if (const double q = Sq(Sub(k[i], k[j])); q > best) best = q, bi = i, bj = j;
    start = k[bj];
    dir = Sub(k[bi], k[bj]);
    return Normalise(dir);
}

// The bisector of crossing lines: from the foot farthest from the crossing
// point (the first of equals) towards it.
bool Crossing(const PlaneLine& a, const PlaneLine& b, double cross, P2& start, P2& dir) {
    // Solves a.s + t a.d for the point that also lies on line b. The divisor is at least 0.0001 in
    // size, because MidLine sends smaller ones to Parallel.
    const double t = ((a.s.v - b.s.v) * b.d.u - (a.s.u - b.s.u) * b.d.v) / cross;
    const P2 C{a.s.u + t * a.d.u, a.s.v + t * a.d.v};
    auto ray = [&C](const PlaneLine& l, P2& r) {
        // The ray follows the farther end and not the stored direction, so the position of the
        // segments selects which of the two bisectors results.
        r = Sq(Sub(l.e, C)) >= Sq(Sub(l.s, C)) ? Sub(l.e, C) : Sub(l.s, C);
        return Normalise(r);
    };
    P2 r1, r2;
    if (!ray(a, r1) || !ray(b, r2)) return false;
    P2 bis{r1.u + r2.u, r1.v + r2.v};
    if (!Normalise(bis)) return false;
    double best = -1;
    // Segments from (0,0) to (10,0) and to (0,10) have the bisector (0.707, 0.707). Both far ends
    // have their foot at (5,5), so the line starts there and points back along (-0.707, -0.707).
    for (const P2& p : {a.s, b.s, a.e, b.e}) {
        const P2 f = ProjPtOnLine2D(C, bis, p);
        if (const double q = Sq(Sub(f, C)); q > best) best = q, start = f;
    }
    dir = {-bis.u, -bis.v};
    return true;
}

} // namespace

Outcome MidLine(kernel::KernelState& ks, const kernel::ElemRecord& first,
                const kernel::ElemRecord& second) {
    if (!kernel::IsAxisElem(first.Type) || !kernel::IsAxisElem(second.Type)) return Outcome::Fail();
    PlaneLine a = InPlane(ks, first), b = InPlane(ks, second);
    // An axis at right angles to the working plane has no direction in it and ends here.
    if (!Normalise(a.d) || !Normalise(b.d)) return Outcome::Fault();
    // For unit directions this is the sine of the angle between them, so the parallel limit is
    // about 0.006 degrees.
    const auto cross = static_cast<float>(a.d.u * b.d.v - a.d.v * b.d.u);
    P2 start, dir;
    const bool ok = std::fabs(cross) < kParallelCross ? Parallel(a, b, start, dir)
                                                      : Crossing(a, b, cross, start, dir);
    if (!ok) return Outcome::Fault();
    float x, y, z, l, m, n;
    FromInPlane(ks.WorkPlane, start.u, start.v, x, y, z);
    FromInPlane(ks.WorkPlane, dir.u, dir.v, l, m, n);
    try {
        kernel::WorkToMachPoint(ks, x, y, z);
        kernel::WorkToMachDir(ks, l, m, n);
    } catch (const kernel::FloatError&) {
        return Outcome::Fault();
    }
    kernel::ElemRecord line = NewElem("LI", {x, y, z}, {l, m, n});
    // Summed in double, so two large lengths cannot overflow before the halving.
    line.V7 = static_cast<float>((static_cast<double>(first.V7) + second.V7) / 2);
    if (!Storable(line)) return Outcome::Fault();
    return Outcome::Of(line);
}

Outcome MidPlane(const kernel::ElemRecord& first, const kernel::ElemRecord& second) {
    using K = partprogram::ElementKind;
    const auto kinds = KindsTakenBy(codes::kMidPlane, first, second);
    if (!kinds) return Outcome::Fail(kMsgNoResult, platform::vbExclamation);
    // Two lines, two planes or two points.
    const K kind = kinds->first;
    const Vec3 P1 = Pos(first), P2v = Pos(second);
    Vec3 M{}, N{};
    if (kind == K::Line) {
        const Vec3 d1 = Dir(first), d2 = Dir(second);
        const double c = Dot(d1, d2);
        // With unit directions u is at right angles to d1 and w to d2, so sliding each point along
        // its own line until the offset has no part along u or w gives the feet of the common
        // perpendicular. Directions (1,0,0) through (0,0,0) and (0,1,0) through (0,5,10) give Q1 =
        // (0,0,0), Q2 = (0,0,10) and M = (0,0,5).
        const Vec3 u = Add(Scale(d1, c), d2, -1), w = Add(d1, d2, -c);
        const double du = Dot(d2, u), dw = Dot(d1, w);
        if (du == 0 || dw == 0) return Outcome::Fault();
        const Vec3 Q2 = Add(P2v, d2, -Dot(Add(P2v, P1, -1), u) / du);
        const Vec3 Q1 = Add(P1, d1, -Dot(Add(P1, P2v, -1), w) / dw);
        M = Scale(Add(Q1, Q2), 0.5);
        N = Cross(d1, d2);
    } else if (kind == K::Plane) {
        const Vec3 N1 = Dir(first), N2 = Dir(second);
        // The second normal is turned to the first one's side before adding; (0,0,1) and (0,0,-1)
        // would otherwise cancel.
        N = Dot(N1, N2) >= 0 ? Add(N1, N2) : Add(N1, N2, -1);
        const double n = Norm(N);
        if (!(n > 0)) return Outcome::Fault();
        N = Scale(N, 1 / n);
        // Moves P1 half the way to P2 as measured along N, which must have unit length by now:
        // planes at heights 0 and 10 give 5.
        M = Add(P1, N, -Dot(Add(P1, P2v, -1), N) / 2);
    } else {
        N = Add(P2v, P1, -1);
        M = Scale(Add(P1, P2v), 0.5);
    }
    const double n = Norm(N);
    if (!(n > 0) || !std::isfinite(n)) return Outcome::Fault();
    kernel::ElemRecord plane = NewElem("PL", M, Scale(N, 1 / n));
    // PerpUnitVec works in place, so V7..V9 start as a copy of the normal.
    plane.V7 = plane.V4, plane.V8 = plane.V5, plane.V9 = plane.V6;
    kernel::PerpUnitVec(plane.V7, plane.V8, plane.V9);
    if (!Storable(plane)) return Outcome::Fault();
    return Outcome::Of(plane);
}

void CalMidLine(measuring::CommandCycle& c, int16_t& flag) {
    flag = 0;
    auto& ks = c.Kernel();
    Conclude(c, flag, MidLine(ks, ks.PointBuf[1], ks.PointBuf[2]));
}

void CalMidPlane(measuring::CommandCycle& c, int16_t& flag) {
    flag = 0;
    auto& ks = c.Kernel();
    Conclude(c, flag, MidPlane(ks.PointBuf[1], ks.PointBuf[2]));
}

} // namespace constructions
