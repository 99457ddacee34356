#include "kernel/fits/Cone.h"

#include <cmath>
#include <optional>

#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/FitMath.h"
#include "platform/basic/Angles.h"

namespace kernel {

namespace {

// An angle in degrees as the single-precision radians the cone finish
// stores.
float StoredRadians(double deg) {
    const auto r = static_cast<float>(platform::basic::DegToRad(static_cast<float>(deg)));
    if (!std::isfinite(r)) throw FloatError("overflow: angle");
    return r;
}

// Half-angle value of the profile slope a: atan(a) in degrees + 90.
double HalfAngleDeg(double slope) {
    return platform::basic::RadToDeg(std::atan(slope)) + 90;
}

// The profile of the points about the axis of s: each point's axial
// coordinate t and radial distance r, the least-squares line t = a r + b
// through them and its residual sum.
void StoreProfile(ConeState& st, std::span<const double> x, std::span<const double> y,
                  std::span<const double> z, int16_t n, const AxisShape& s) {
    fitmath::LineSums sums;
    for (int i = 1; i <= n; ++i) {
        const AxisPlace at = PlaceAbout(s, Vec3D{x[i], y[i], z[i]});
        st.ConeT[i] = at.t, st.ConeR[i] = at.r;
        sums.Add(at.r, at.t);
    }
    const fitmath::StraightLine line = fitmath::FitLine(sums).value_or(fitmath::StraightLine{});
    st.ConeSlope = line.slope, st.ConeIntercept = line.intercept;
    st.ConeResSum = 0;
    for (int i = 1; i <= n; ++i) {
        const double e = st.ConeT[i] - (st.ConeSlope * st.ConeR[i] + st.ConeIntercept);
        st.ConeResSum += e * e;
    }
}

// The results of a shape the search found, in the terms of the section
// fit: the direction from points 1..3 towards 4..6, the height between the
// feet of points 1 and 4, the axis point at the level of point 4, the
// diameters at points 1 and 6, the residual sum of the profile line. For
// points taken section after section, the first point of the second
// section (`second`) stands for point 4.
void StoreShape(ConeState& st, std::span<const double> x, std::span<const double> y,
                std::span<const double> z, int16_t n, const AxisShape& s, int second) {
    StoreProfile(st, x, y, z, n, s);
    const Vec3D d = s.d;
    st.ConeDirL = d.x, st.ConeDirM = d.y, st.ConeDirN = d.z;
    st.ConeHeight = std::fabs(st.ConeT[1] - st.ConeT[second]);
    const Vec3D foot1 = s.c + st.ConeT[1] * d;
    st.ConeAxisX = foot1.x + st.ConeHeight * d.x;
    st.ConeAxisY = foot1.y + st.ConeHeight * d.y;
    st.ConeAxisZ = foot1.z + st.ConeHeight * d.z;
    st.ConeDia1 = 2 * st.ConeR[1];
    st.ConeDia2 = 2 * st.ConeR[6];
    // Half-angle values as the section fit forms them, from P2 towards P1
    // and back: the included angle when the cone widens towards the second
    // point triple, its complement to 360 degrees when it narrows.
    const double A1 = HalfAngleDeg(-1 / s.k), A2 = HalfAngleDeg(1 / s.k);
    st.ConeAngle = StoredRadians(A1 + 180 - A2);
    st.ConeSqSum = st.ConeResSum;
}

} // namespace

void FitCone(ConeState& st, std::span<const double> x, std::span<const double> y,
             std::span<const double> z, int16_t n) {
    // Fewer than six points leave the start axis undefined; more than 119
    // leave no room for the two axis points after the last point.
    if (!IsConePtCountOk(n)) throw SubscriptError("cone point count");
    RequireFitPoints(x, y, z, n, "cone point arrays");
    const AxisFitChoice c = ChooseAxisFit(x, y, z, n, true);
    RaiseRefusal(c.refusal, true);
    StoreShape(st, x, y, z, n, c.shape, c.secondSection);
}

} // namespace kernel
