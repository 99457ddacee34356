#include "kernel/fits/Cylinder.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"

namespace kernel {

void RequireFitPoints(std::span<const double> x, std::span<const double> y,
                      std::span<const double> z, int16_t n, const char* what) {
    const auto need = static_cast<size_t>(n);
    if (x.size() <= need || y.size() <= need || z.size() <= need) throw SubscriptError(what);
}

namespace {

// The results of a shape the search found: the axis points at the levels
// of the lowest and the highest point, the distances of points 1..n from
// the axis.
void StoreShape(CylinderState& st, std::span<const double> x, std::span<const double> y,
                std::span<const double> z, int16_t n, AxisShape s, bool triples) {
    Vec3D P1, P2;
    AxisEnds(x, y, z, n, s, P1, P2);
    // Points 1..3 and 4..6 that stand for two sections: the axis points lie
    // in the planes of the two triples, as the sections give them.
    if (triples) PlaceOnTriplePlanes(x, y, z, s, P1, P2);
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
    st.CylOutLen = Dist(P1, P2);
    st.CylOutPtX = P2.x, st.CylOutPtY = P2.y, st.CylOutPtZ = P2.z;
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
