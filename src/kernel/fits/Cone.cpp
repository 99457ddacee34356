#include "kernel/fits/Cone.h"

#include <cmath>
#include <cstdlib>

#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "platform/basic/Pi.h"

namespace kernel {

namespace {

// Degrees to radians as the 3-D view converts its angles: single precision.
float DegToRadV(float deg) {
    const double r = static_cast<double>(deg) / 180 * platform::basic::kPi;
    if (!std::isfinite(static_cast<float>(r))) throw FloatError("overflow: angle");
    return static_cast<float>(r);
}

// Half-angle value of the profile slope a: atan(a) in degrees + 90.
double HalfAngleDeg(double slope) {
    const double pi = 4 * std::atan(1.0);
    return (180 / pi) * std::atan(slope) + 90;
}

} // namespace

void MoveConeToFitFrame(AxisFitFrame& f) {
    const int n = f.PtCount;
    f.Shift = {(f.P1.x - f.P2.x) - f.P2.x, (f.P1.y - f.P2.y) - f.P2.y, (f.P1.z - f.P2.z) - f.P2.z};
    ShiftFitPts(f, n);
    // The shifted P1; the shifted P2 lies halfway between it and the origin.
    const double dx = 2 * (f.P1.x - f.P2.x), dy = 2 * (f.P1.y - f.P2.y), dz = 2 * (f.P1.z - f.P2.z);

    f.Angle1 = FrameTurnAngle(-dy, dx / std::sqrt(dx * dx + dy * dy), dx);
    TurnFitPtsAboutZ(f, n, f.Angle1);
    const double ex = std::cos(f.Angle1) * dx - std::sin(f.Angle1) * dy;

    f.Angle2 = FrameTurnAngle(ex - dz, (ex + dz) / std::sqrt(2 * (ex * ex + dz * dz)), ex + dz);
    TurnFitPtsInXZ(f, n, f.Angle2);

    f.Angle3 = std::atan(1.0);
    TurnFitPtsAboutZ(f, n, f.Angle3);
}

void CalConeAxisCoords(ConeState& st, const Vec3D& M, const Vec3D& F) {
    const AxisFitFrame& f = st.frame;
    const double ax = M.x - F.x, ay = M.y - F.y, az = M.z - F.z;
    st.ConeLen = Dist(M, F);
    for (int i = 1; i <= f.PtCount; ++i) {
        const double px = f.PtX[i] - F.x, py = f.PtY[i] - F.y, pz = f.PtZ[i] - F.z;
        const double t = (px * ax + py * ay + pz * az) / st.ConeLen;
        st.ConeT[i] = t;
        st.ConeR[i] = std::sqrt((px * px + py * py + pz * pz) - t * t);
    }
}

void CalConeProfile(ConeState& st, const Vec3D& M, const Vec3D& F) {
    CalConeAxisCoords(st, M, F);
    const int n = st.frame.PtCount;
    st.ConeSumR = st.ConeSumT = st.ConeSumR2 = st.ConeSumTR = 0;
    for (int i = 1; i <= n; ++i) {
        st.ConeSumR += st.ConeR[i];
        st.ConeSumT += st.ConeT[i];
        st.ConeSumR2 += st.ConeR[i] * st.ConeR[i];
        st.ConeSumTR += st.ConeT[i] * st.ConeR[i];
    }
    const double d = n * st.ConeSumR2 - st.ConeSumR * st.ConeSumR;
    // All radial distances equal: no profile line (a cylinder, not a cone).
    if (d == 0) throw FloatError("division by zero: equal radial distances");
    st.ConeSlope = (n * st.ConeSumTR - st.ConeSumT * st.ConeSumR) / d;
    st.ConeIntercept = (st.ConeSumR2 * st.ConeSumT - st.ConeSumTR * st.ConeSumR) / d;
}

void CalConeResidual(ConeState& st, const Vec3D& M, const Vec3D& F) {
    CalConeProfile(st, M, F);
    st.ConeResSum = 0;
    for (int i = 1; i <= st.frame.PtCount; ++i) {
        const double e = st.ConeT[i] - (st.ConeSlope * st.ConeR[i] + st.ConeIntercept);
        st.ConeResSum += e * e;
    }
    // Coinciding axis points or a negative root for a point on the axis.
    RequireFinite(st.ConeResSum, "invalid operation: cone residual");
}

AxisPtValue CalConeAxisPtGradient(ConeState& st, const Vec3D& M, const Vec3D& F, const Vec3D& C) {
    CalConeResidual(st, M, F);
    const AxisFitFrame& f = st.frame;
    const int n = f.PtCount;
    const double L = st.ConeLen;
    const double a = st.ConeSlope, b = st.ConeIntercept;
    const double sr = st.ConeSumR, stt = st.ConeSumT, sr2 = st.ConeSumR2, str = st.ConeSumTR;
    const double nu = n * str - sr * stt;
    const double dn = n * sr2 - sr * sr;
    const double nb = sr2 * stt - str * sr;

    // One coordinate of M at a time: pF, pP, pM pick x or y of F, the point
    // and M; k is how M's z follows that coordinate on C.
    auto derivative = [&](auto pick, double k) {
        std::array<double, kFitPtLast + 1> dT{}, dR{};
        double sdT = 0, sdR = 0, s2rdR = 0, srdTtdR = 0;
        const double mF = pick(M) - pick(F) + (M.z - F.z) * k;
        for (int i = 1; i <= n; ++i) {
            const Vec3D p = FramePt(f, i);
            const double t = st.ConeT[i], r = st.ConeR[i];
            const double pF = (pick(F) - pick(p)) + (F.z - p.z) * k;
            dR[i] = (pF * (t / L) - (-mF) * (t / L) * (t / L)) / r;
            if (t != 0) {
                dT[i] = -dR[i] * (2 * r) / (2 * t);
            } else {
                // r^2 + t^2 is fixed, so dt = -r dr / t, which is 0/0 for a
                // point exactly level with F; its limit is the direct
                // derivative of t = (p - F).(M - F) / L.
                dT[i] = -pF / L - t * mF / (L * L);
            }
            sdT += dT[i];
            sdR += dR[i];
            s2rdR += 2 * r * dR[i];
            srdTtdR += r * dT[i] + t * dR[i];
        }
        const double dNu = n * srdTtdR - (sr * sdT + stt * sdR);
        const double dDn = n * s2rdR - 2 * sr * sdR;
        const double dNb = sr2 * sdT + stt * s2rdR - sr * srdTtdR - str * sdR;
        const double da = dNu / dn - nu * dDn / (dn * dn);
        const double db = dNb / dn - nb * dDn / (dn * dn);
        double g = 0;
        for (int i = 1; i <= n; ++i) {
            const double t = st.ConeT[i], r = st.ConeR[i];
            g += 2 * (t - a * r - b) * (dT[i] - (r * da + a * dR[i]) - db);
        }
        return g;
    };
    const double kx = -C.x / C.z, ky = -C.y / C.z;
    st.ConeGradX = derivative([](const Vec3D& v) { return v.x; }, kx);
    st.ConeGradY = derivative([](const Vec3D& v) { return v.y; }, ky);
    // A point on the axis (r = 0) or a plane with C3 = 0.
    RequireFinite(st.ConeGradX, "division by zero: cone axis-point gradient");
    RequireFinite(st.ConeGradY, "division by zero: cone axis-point gradient");
    return {st.ConeGradX, st.ConeGradY, st.ConeResSum};
}

void MinimizeConeAxisPt(ConeState& st, int16_t limit, const Vec3D& M, const Vec3D& F,
                        const Vec3D& C) {
    const double tol = st.ConeTol, R = st.ConeMeanRad;
    const double epsX = 0.1 * tol * R;
    double capX = R, capY = R;
    const AxisPtDescent d{
        .evaluate = [&](const Vec3D& p) { return CalConeAxisPtGradient(st, p, F, C); },
        // The linear-zero step, square-rooted, then held to 1/64 of the
        // previous step (the cap starts at R).
        .step =
            [&](double dx0, double dy0, double) {
                const double dx1 = Sgn(dx0) * std::sqrt(std::fabs(dx0));
                const double dy1 = Sgn(dy0) * std::sqrt(std::fabs(dy0));
                capX = Sgn(dx1) * MinDbl(std::fabs(dx1), std::fabs(0.125 * capX)) / 8;
                capY = Sgn(dy1) * MinDbl(std::fabs(dy1), std::fabs(0.125 * capY)) / 8;
                return std::array<double, 2>{capX, capY};
            },
        .steppedLittle = [epsX](double x0, double x1) { return std::fabs(x0 - x1) < epsX; },
        .tol = tol,
        .slopeEps = R * tol * tol,
        .bracketEps = epsX,
        .shrink = 5,
        .maxSearches = limit,
        .moveEps = epsX,
    };
    const AxisPtDescentEnd end = DescendAxisPt(d, M, C);
    st.ConeStepCount = static_cast<int16_t>(end.searches);
    st.ConeNewPtX = end.point.x, st.ConeNewPtY = end.point.y, st.ConeNewPtZ = end.point.z;
    st.ConeNewResSum = end.sum;
}

namespace {

// The results of a shape the search found, in the terms of the section
// fit: the direction from points 1..3 towards 4..6, the height between the
// feet of points 1 and 4, the axis point at the level of point 4, the
// diameters at points 1 and 6, the residual sum of the profile line. For
// points taken section after section, the first point of the second
// section (`second`) stands for point 4.
void StoreShape(ConeState& st, std::span<const double> x, std::span<const double> y,
                std::span<const double> z, int16_t n, AxisShape s, int second) {
    AxisFitFrame& f = st.frame;
    AxisEnds(x, y, z, n, s, f.P1, f.P2);
    const Vec3D d = s.d;
    double sr = 0, stt = 0, sr2 = 0, str = 0;
    for (int i = 1; i <= n; ++i) {
        const Vec3D w{x[i] - s.c.x, y[i] - s.c.y, z[i] - s.c.z};
        const double t = w.x * d.x + w.y * d.y + w.z * d.z;
        st.ConeT[i] = t;
        st.ConeR[i] = std::sqrt(std::fmax(0.0, w.x * w.x + w.y * w.y + w.z * w.z - t * t));
        sr += st.ConeR[i], stt += t, sr2 += st.ConeR[i] * st.ConeR[i], str += t * st.ConeR[i];
    }
    // The profile line t = a r + b of the kept axis and its residual sum.
    const double D = n * sr2 - sr * sr;
    st.ConeSlope = D != 0 ? (n * str - stt * sr) / D : 0;
    st.ConeIntercept = D != 0 ? (sr2 * stt - str * sr) / D : 0;
    st.ConeResSum = 0;
    for (int i = 1; i <= n; ++i) {
        const double e = st.ConeT[i] - (st.ConeSlope * st.ConeR[i] + st.ConeIntercept);
        st.ConeResSum += e * e;
    }
    st.ConeAxisLen = Dist(f.P1, f.P2);
    st.ConeDirL = d.x, st.ConeDirM = d.y, st.ConeDirN = d.z;
    st.ConeHeight = std::fabs(st.ConeT[1] - st.ConeT[second]);
    const Vec3D foot1{s.c.x + d.x * st.ConeT[1], s.c.y + d.y * st.ConeT[1],
                      s.c.z + d.z * st.ConeT[1]};
    st.ConeAxisX = foot1.x + st.ConeHeight * d.x;
    st.ConeAxisY = foot1.y + st.ConeHeight * d.y;
    st.ConeAxisZ = foot1.z + st.ConeHeight * d.z;
    st.ConeDia1 = 2 * st.ConeR[1];
    st.ConeDia2 = 2 * st.ConeR[6];
    // Half-angle values as the section fit forms them, from P2 towards P1
    // and back: the included angle when the cone widens towards the second
    // point triple, its complement to 360 degrees when it narrows.
    const double A1 = HalfAngleDeg(-1 / s.k), A2 = HalfAngleDeg(1 / s.k);
    st.ConeAngle = DegToRadV(static_cast<float>(A1 + 180 - A2));
    st.ConeSqSum = st.ConeResSum;
}

} // namespace

void FitCone(ConeState& st, std::span<const double> x, std::span<const double> y,
             std::span<const double> z, double tolerance, int16_t cycleLimit,
             int16_t lineSearchLimit, int16_t n) {
    // Fewer than six points leave the start axis undefined; more than 119
    // leave no room for the two axis points after the last point.
    if (!IsConePtCountOk(n)) throw SubscriptError("cone point count");
    RequireFitPoints(x, y, z, n, "cone point arrays");
    st.ConeTol = tolerance;
    const AxisFitChoice c = ChooseAxisFit(x, y, z, n, true);
    StoreShape(st, x, y, z, n, c.shape, c.secondSection);
}

} // namespace kernel
