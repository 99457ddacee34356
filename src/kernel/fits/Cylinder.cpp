#include "kernel/fits/Cylinder.h"

#include <array>
#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/FitMath.h"
#include "platform/basic/Basic.h"

namespace kernel {

namespace {

// Evaluations allowed within one line search of the descent. A converging
// search needs a few dozen (the bracket halves at least every third pass,
// and the cone's step caps shrink by 64 at every step); the limit only stops
// a search whose own tests can never be met.
constexpr int kMaxEvalsPerSearch = 400;

// Accepted line searches of one descent before it returns unconditionally.
constexpr int kMaxSearches = 40;

// Centre of the circle through a, b, c, lying in the plane pl.
Vec3D CircleCentreInPlane(AxisFitFrame& f, const Vec3D& pl, const Vec3D& a, const Vec3D& b,
                          const Vec3D& c) {
    const double a2 = a.x * a.x + a.y * a.y + a.z * a.z;
    const double b2 = b.x * b.x + b.y * b.y + b.z * b.z;
    const double c2 = c.x * c.x + c.y * c.y + c.z * c.z;
    SolveCramer3(f, {pl.x, b.x - a.x, c.x - a.x}, {pl.y, b.y - a.y, c.y - a.y},
                 {pl.z, b.z - a.z, c.z - a.z}, {1, (b2 - a2) / 2, (c2 - a2) / 2});
    return {f.CramerU, f.CramerV, f.CramerW};
}

} // namespace

void RequireFinite(double v, const char* what) {
    if (!std::isfinite(v)) throw FloatError(what);
}

double CalDet3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
               double a32, double a33) {
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) +
           a13 * (a21 * a32 - a22 * a31);
}

void SolveCramer3(AxisFitFrame& f, const Vec3D& c1, const Vec3D& c2, const Vec3D& c3,
                  const Vec3D& b) {
    const double d = CalDet3(c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, c3.x, c3.y, c3.z);
    if (d == 0) throw FloatError("division by zero: singular 3 x 3 system");
    f.CramerU = CalDet3(b.x, b.y, b.z, c2.x, c2.y, c2.z, c3.x, c3.y, c3.z) / d;
    f.CramerV = CalDet3(c1.x, c1.y, c1.z, b.x, b.y, b.z, c3.x, c3.y, c3.z) / d;
    f.CramerW = CalDet3(c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, b.x, b.y, b.z) / d;
    if (!std::isfinite(f.CramerU) || !std::isfinite(f.CramerV) || !std::isfinite(f.CramerW))
        throw FloatError("overflow in the 3 x 3 solver");
}

void CalStartAxis(AxisFitFrame& f) {
    const Vec3D p1 = FramePt(f, 1), p2 = FramePt(f, 2), p3 = FramePt(f, 3);
    const Vec3D p4 = FramePt(f, 4), p5 = FramePt(f, 5), p6 = FramePt(f, 6);
    SolveCramer3(f, {p1.x, p2.x, p3.x}, {p1.y, p2.y, p3.y}, {p1.z, p2.z, p3.z}, {1, 1, 1});
    f.U = {f.CramerU, f.CramerV, f.CramerW};
    SolveCramer3(f, {p4.x, p5.x, p6.x}, {p4.y, p5.y, p6.y}, {p4.z, p5.z, p6.z}, {1, 1, 1});
    f.V = {f.CramerU, f.CramerV, f.CramerW};
    f.P1 = CircleCentreInPlane(f, f.U, p1, p2, p3);
    f.P2 = CircleCentreInPlane(f, f.V, p4, p5, p6);
}

void RequireFitPoints(std::span<const double> x, std::span<const double> y,
                      std::span<const double> z, int16_t n, const char* what) {
    const auto need = static_cast<size_t>(n);
    if (x.size() <= need || y.size() <= need || z.size() <= need) throw SubscriptError(what);
}

void LoadFitPoints(AxisFitFrame& f, std::span<const double> x, std::span<const double> y,
                   std::span<const double> z, int16_t n, const char* what) {
    RequireFitPoints(x, y, z, n, what);
    f.PtCount = n;
    for (int j = 1; j <= n; ++j) {
        f.PtX[j] = x[j];
        f.PtY[j] = y[j];
        f.PtZ[j] = z[j];
    }
}

Vec3D CalStartAxisAnyOrigin(AxisFitFrame& f) {
    try {
        CalStartAxis(f);
        return {};
    } catch (const FloatError&) {
        // Either a triple on one line (no shift helps) or a section plane
        // through the origin. Move the origin onto the line through the two
        // triples' centroids, one centroid distance beyond the first: off both
        // section planes unless the sections run along that line.
        Vec3D c1, c2;
        for (int i = 1; i <= 3; ++i) {
            c1.x += f.PtX[i] / 3, c1.y += f.PtY[i] / 3, c1.z += f.PtZ[i] / 3;
            c2.x += f.PtX[i + 3] / 3, c2.y += f.PtY[i + 3] / 3, c2.z += f.PtZ[i + 3] / 3;
        }
        const Vec3D s{-(2 * c1.x - c2.x), -(2 * c1.y - c2.y), -(2 * c1.z - c2.z)};
        if (s.x == 0 && s.y == 0 && s.z == 0) throw;
        for (int i = 1; i <= f.PtCount; ++i) {
            f.PtX[i] += s.x;
            f.PtY[i] += s.y;
            f.PtZ[i] += s.z;
        }
        CalStartAxis(f);
        return s;
    }
}

namespace {
// Turns the points 1..last by `a` in the plane of their coordinates p and q
// (from p towards q).
template <class Coords> void TurnFitPts(Coords& p, Coords& q, int last, double a) {
    const double c = std::cos(a), s = std::sin(a);
    for (int i = 1; i <= last; ++i) {
        const double u = p[i], v = q[i];
        p[i] = u * c - v * s;
        q[i] = u * s + v * c;
    }
}
} // namespace

void TurnFitPtsAboutZ(AxisFitFrame& f, int last, double a) {
    TurnFitPts(f.PtX, f.PtY, last, a);
}

void TurnFitPtsInXZ(AxisFitFrame& f, int last, double a) {
    TurnFitPts(f.PtX, f.PtZ, last, a);
}

double FrameTurnAngle(double s, double c, double cn) {
    const double sg = Sgn(s);
    const double q = 1 - c * c;
    if (sg != 0 && q > 0) return sg * (std::atan(-c / std::sqrt(q)) + 2 * std::atan(1.0));
    return std::atan2(s, cn);
}

void ShiftFitPts(AxisFitFrame& f, int last) {
    for (int i = 1; i <= last; ++i) {
        f.PtX[i] += f.Shift.x;
        f.PtY[i] += f.Shift.y;
        f.PtZ[i] += f.Shift.z;
    }
}

void MoveToFitFrame(AxisFitFrame& f) {
    const int n = f.PtCount;
    f.Shift = {(f.P2.x - f.P1.x) - f.P1.x, (f.P2.y - f.P1.y) - f.P1.y, (f.P2.z - f.P1.z) - f.P1.z};
    ShiftFitPts(f, n);

    // The shifted P2. Components smaller than a hundredth of the axis length
    // (whole units, halves to even) are lifted to it, so an axis close to a
    // coordinate plane is turned as if it stood a little off it.
    double vx = 2 * (f.P2.x - f.P1.x), vy = 2 * (f.P2.y - f.P1.y), vz = 2 * (f.P2.z - f.P1.z);
    double lift = 0;
    try {
        lift = platform::basic::CInt(Dist(f.P2, f.P1) / 100);
    } catch (const platform::basic::OverflowError&) {
        throw FloatError("overflow: axis length");
    }
    if (std::fabs(vx) < lift) vx = lift;
    if (std::fabs(vy) < lift) vy = lift;
    if (std::fabs(vz) < lift) vz = lift;

    const double rho = std::sqrt(vx * vx + vy * vy);
    f.Angle1 = FrameTurnAngle(-vy, vx / rho, vx);
    TurnFitPtsAboutZ(f, n, f.Angle1);
    const double vx1 = vx * std::cos(f.Angle1) - vy * std::sin(f.Angle1);

    f.Angle2 =
        FrameTurnAngle(vx1 - vz, (vx1 + vz) / std::sqrt(2 * (vx1 * vx1 + vz * vz)), vx1 + vz);
    TurnFitPtsInXZ(f, n, f.Angle2);

    f.Angle3 = std::atan(1.0);
    TurnFitPtsAboutZ(f, n, f.Angle3);
}

void MoveBackFromFitFrame(AxisFitFrame& f) {
    const int last = f.PtCount + 2;
    if (last > kFitPtLast) throw SubscriptError("fit point index");
    f.Angle3 = -f.Angle3;
    TurnFitPtsAboutZ(f, last, f.Angle3);
    f.Angle2 = -f.Angle2;
    TurnFitPtsInXZ(f, last, f.Angle2);
    f.Angle1 = -f.Angle1;
    TurnFitPtsAboutZ(f, last, f.Angle1);
    f.Shift = {-f.Shift.x, -f.Shift.y, -f.Shift.z};
    ShiftFitPts(f, last);
}

void MoveAxisBackFromFitFrame(AxisFitFrame& f) {
    const int n = f.PtCount;
    if (n + 2 > kFitPtLast) throw SubscriptError("fit point index");
    f.PtX[n + 1] = f.P1.x, f.PtY[n + 1] = f.P1.y, f.PtZ[n + 1] = f.P1.z;
    f.PtX[n + 2] = f.P2.x, f.PtY[n + 2] = f.P2.y, f.PtZ[n + 2] = f.P2.z;
    MoveBackFromFitFrame(f);
    f.P1 = FramePt(f, n + 1);
    f.P2 = FramePt(f, n + 2);
}

void CalAxisDistStats(CylinderState& st, const Vec3D& P, const Vec3D& Q) {
    const AxisFitFrame& f = st.frame;
    const int n = f.PtCount;
    const double ux = Q.x - P.x, uy = Q.y - P.y, uz = Q.z - P.z;
    const double u2 = ux * ux + uy * uy + uz * uz;
    st.CylDistMax = 0;
    st.CylDistMin = 1e6;
    st.CylDistSum = 0;
    for (int i = 1; i <= n; ++i) {
        const double dx = f.PtX[i] - P.x, dy = f.PtY[i] - P.y, dz = f.PtZ[i] - P.z;
        const double ud = ux * dx + uy * dy + uz * dz;
        const double dist = std::sqrt((dx * dx + dy * dy + dz * dz) - ud * ud / u2);
        st.CylPtDist[i] = dist;
        st.CylDistMax = MaxDbl(st.CylDistMax, dist);
        st.CylDistMin = MinDbl(st.CylDistMin, dist);
        st.CylDistSum += dist;
    }
    const double m = st.CylDistSum / n;
    st.CylSqDev = 0;
    for (int i = 1; i <= n; ++i)
        st.CylSqDev += (st.CylPtDist[i] - m) * (st.CylPtDist[i] - m);
    // Coinciding axis points, a negative root through rounding: the old
    // runtime stopped on these with an arithmetic error.
    RequireFinite(st.CylSqDev, "invalid operation: point distances from the axis");
}

AxisPtValue CalAxisPtGradient(CylinderState& st, const Vec3D& P, const Vec3D& Q,
                              const Vec3D& plane) {
    CalAxisDistStats(st, P, Q);
    st.CylSpread = st.CylDistMax - st.CylDistMin;
    const AxisFitFrame& f = st.frame;
    const int n = f.PtCount;
    // How z of P follows x and y on its plane.
    const double kx = -plane.x / plane.z, ky = -plane.y / plane.z;
    const double ux = P.x - Q.x, uy = P.y - Q.y, uz = P.z - Q.z;
    const double l2 = ux * ux + uy * uy + uz * uz;
    std::array<double, kFitPtLast + 1> ddx{}, ddy{};
    double mx = 0, my = 0;
    for (int i = 1; i <= n; ++i) {
        const double ex = f.PtX[i] - Q.x, ey = f.PtY[i] - Q.y, ez = f.PtZ[i] - Q.z;
        const double t = ux * ex + uy * ey + uz * ez;
        const double d2x = -((ex + ez * kx) * l2 * 2 * t - 2 * (ux + uz * kx) * t * t) / (l2 * l2);
        const double d2y = -((ey + ez * ky) * l2 * 2 * t - 2 * (uy + uz * ky) * t * t) / (l2 * l2);
        ddx[i] = d2x / (2 * st.CylPtDist[i]);
        ddy[i] = d2y / (2 * st.CylPtDist[i]);
        mx += ddx[i];
        my += ddy[i];
    }
    mx /= n;
    my /= n;
    const double m = st.CylDistSum / n;
    st.CylGradX = 0;
    st.CylGradY = 0;
    for (int i = 1; i <= n; ++i) {
        st.CylGradX += 2 * (st.CylPtDist[i] - m) * (ddx[i] - mx);
        st.CylGradY += 2 * (st.CylPtDist[i] - m) * (ddy[i] - my);
    }
    // A point on the axis (distance 0) or a vertical plane (c = 0).
    RequireFinite(st.CylGradX, "division by zero: axis-point gradient");
    RequireFinite(st.CylGradY, "division by zero: axis-point gradient");
    return {st.CylGradX, st.CylGradY, st.CylSqDev};
}

AxisPtDescentEnd DescendAxisPt(const AxisPtDescent& d, const Vec3D& start, const Vec3D& plane) {
    const double tol = d.tol;
    int searches = 0;
    Vec3D p0 = start;
    Vec3D accepted = start;
    AxisPtValue v;
    for (;;) {
        // Start of a line search at p0.
        v = d.evaluate(p0);
        double gx = v.gx, gy = v.gy, S = v.sum;
        const double g2 = gx * gx + gy * gy;
        if (g2 == 0) {
            // A stationary base (exact data on the start axis): nothing to
            // step along, and the step rule would divide by zero.
            accepted = p0;
            break;
        }
        const double Gx = gx, Gy = gy, Gn = std::sqrt(g2);
        const double xa = p0.x;
        double s0 = Gn;
        auto slopeAt = [&](const Vec3D& p) {
            v = d.evaluate(p);
            return (v.gx * Gx + v.gy * Gy) / Gn;
        };

        int evals = 0;
        bool done = false;
        while (!done) {
            const double gg = gx * gx + gy * gy;
            const double dx0 = -S * gx / gg, dy0 = -S * gy / gg;
            const auto [dx, dy] = d.step(dx0, dy0, s0);
            const double dz = -(plane.x * dx + plane.y * dy) / plane.z;
            Vec3D p1{p0.x + dx, p0.y + dy, p0.z + dz};
            double s1 = slopeAt(p1);
            ++evals;
            const double S1 = v.sum;
            if (std::fabs(s1) < d.slopeEps || d.steppedLittle(p0.x, p1.x) ||
                evals >= kMaxEvalsPerSearch) {
                accepted = p1;
                break;
            }
            if (s1 > 0) {
                // The minimum along the line lies further on.
                p0 = p1;
                gx = v.gx;
                gy = v.gy;
                S = S1;
                s0 = s1;
                continue;
            }
            // Bracketed between p0 (slope > 0) and p1 (slope <= 0): fitmath's
            // secant search along the line, on x and y (z on the plane).
            using Probe = fitmath::LineProbe<2, Vec3D>;
            Probe lo{{p0.x, p0.y}, p0, s0}, hi{{p1.x, p1.y}, p1, s1}, found;
            const bool hit = fitmath::SecantBracket(
                lo, hi, found,
                [&](const std::array<double, 2>& x) {
                    const Vec3D p{x[0], x[1], PlaneZ(plane, x[0], x[1])};
                    const double s = slopeAt(p);
                    ++evals;
                    return Probe{x, p, s};
                },
                [&](const Probe& p, const Probe& a, const Probe& b) {
                    return std::fabs(p.slope) < d.slopeEps ||
                           std::fabs(a.x[0] - b.x[0]) < d.bracketEps || evals >= kMaxEvalsPerSearch;
                });
            p0 = lo.at;
            s0 = lo.slope;
            if (hit) {
                accepted = found.at;
                done = true;
            } else {
                // The slope left the bracket's range: a smaller step from p0
                // with the last base's gradient.
                S = S / d.shrink;
            }
        }

        // Acceptance; the last evaluation was made at `accepted`.
        ++searches;
        if (searches > d.maxSearches) break;
        p0 = {accepted.x, accepted.y, PlaneZ(plane, accepted.x, accepted.y)};
        const double SN = v.sum, M = MaxDbl(S, SN);
        if (std::fabs(S - SN) < tol * M) break;
        if (std::fabs(accepted.x - xa) < d.moveEps && std::fabs(S - SN) < std::sqrt(0.1 * tol) * M)
            break;
    }
    return {{accepted.x, accepted.y, PlaneZ(plane, accepted.x, accepted.y)}, v.sum, searches};
}

void MinimizeAxisPt(CylinderState& st, const Vec3D& P, const Vec3D& Q, const Vec3D& plane) {
    const double tol = st.CylTol, R = st.CylMeanRad;
    const AxisPtDescent d{
        .evaluate = [&](const Vec3D& p) { return CalAxisPtGradient(st, p, Q, plane); },
        // The linear-zero step, damped by a square root.
        .step =
            [&](double dx0, double dy0, double s0) {
                const double damp = 1 + R * tol / s0;
                return std::array<double, 2>{Sgn(dx0) * std::sqrt(std::fabs(dx0) * s0) / damp,
                                             Sgn(dy0) * std::sqrt(std::fabs(dy0) * s0) / damp};
            },
        .steppedLittle =
            [tol](double x0, double x1) {
                return std::fabs(x0 - x1) < 0.1 * tol * MaxDbl(std::fabs(x0), std::fabs(x1));
            },
        .tol = tol,
        .slopeEps = 10 * tol * tol * R, // (sqrt(10) tol)^2 R
        .bracketEps = 0.1 * tol * R,
        .shrink = 10,
        .maxSearches = kMaxSearches,
        .moveEps = std::sqrt(0.1) * tol * R,
    };
    const AxisPtDescentEnd end = DescendAxisPt(d, P, plane);
    st.CylNewPtX = end.point.x, st.CylNewPtY = end.point.y, st.CylNewPtZ = end.point.z;
    st.CylNewSqDev = end.sum;
}

namespace {

// The results of a shape the search found: the axis points at the levels
// of the lowest and the highest point, the distances of points 1..n from
// the axis.
void StoreShape(CylinderState& st, std::span<const double> x, std::span<const double> y,
                std::span<const double> z, int16_t n, AxisShape s, bool triples) {
    AxisFitFrame& f = st.frame;
    AxisEnds(x, y, z, n, s, f.P1, f.P2);
    // Points 1..3 and 4..6 that stand for two sections: the axis points lie
    // in the planes of the two triples, as the sections give them.
    if (triples) PlaceOnTriplePlanes(x, y, z, s, f.P1, f.P2);
    const Vec3D d = s.d;
    double lo = 0, hi = 0, sum = 0;
    for (int i = 1; i <= n; ++i) {
        const Vec3D w{x[i] - s.c.x, y[i] - s.c.y, z[i] - s.c.z};
        const double t = w.x * d.x + w.y * d.y + w.z * d.z;
        const double r = std::sqrt(std::fmax(0.0, w.x * w.x + w.y * w.y + w.z * w.z - t * t));
        st.CylPtDist[i] = r;
        lo = i == 1 ? r : MinDbl(lo, r);
        hi = MaxDbl(hi, r);
        sum += r;
    }
    st.CylDistMax = hi, st.CylDistMin = lo, st.CylDistSum = sum, st.CylSpread = hi - lo;
    st.CylOutLen = Dist(f.P1, f.P2);
    st.CylOutPtX = f.P2.x, st.CylOutPtY = f.P2.y, st.CylOutPtZ = f.P2.z;
    st.CylOutDirL = d.x, st.CylOutDirM = d.y, st.CylOutDirN = d.z;
    st.CylOutDia = lo + hi;
    st.CylOutForm = hi - lo;
}

} // namespace

CylinderFitEnd FitCylinder(CylinderState& st, std::span<const double> x, std::span<const double> y,
                           std::span<const double> z, double tolerance, int16_t n) {
    if (n < kAxisFitMinPtCount || n > kAxisFitMaxPtCount)
        throw SubscriptError("cylinder point count");
    RequireFitPoints(x, y, z, n, "cylinder points");
    st.CylTol = tolerance;
    const AxisFitChoice c = ChooseAxisFit(x, y, z, n, false);
    StoreShape(st, x, y, z, n, c.shape, c.triplesAsSections);
    st.CylOutSections = c.triplesAsSections;
    return c.atMinimum ? CylinderFitEnd::LeastSquares : CylinderFitEnd::MayNotBeLeastSquares;
}

} // namespace kernel
