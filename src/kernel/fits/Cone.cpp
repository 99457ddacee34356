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

// The results of a shape the search found, in the terms of the section
// fit: the direction from points 1..3 towards 4..6, the height between the
// feet of points 1 and 4, the axis point at the level of point 4, the
// diameters at points 1 and 6, the residual sum of the profile line. For
// points taken section after section, the first point of the second
// section (`second`) stands for point 4.
void StoreShape(ConeState& st, std::span<const double> x, std::span<const double> y,
                std::span<const double> z, int16_t n, AxisShape s, int second) {
    Vec3D P1, P2;
    AxisEnds(x, y, z, n, s, P1, P2);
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
    st.ConeAxisLen = Dist(P1, P2);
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
