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
// of the lowest and the highest point, the largest and smallest distance
// of points 1..n from the axis.
void StoreShape(CylinderState& st, std::span<const double> x, std::span<const double> y,
                std::span<const double> z, int16_t n, AxisShape s, bool triples) {
    Vec3D P1, P2;
    AxisEnds(x, y, z, n, s, P1, P2);
    // Points 1..3 and 4..6 that stand for two sections: the axis points lie
    // in the planes of the two triples, as the sections give them.
    if (triples) PlaceOnTriplePlanes(x, y, z, s, P1, P2);
    double lo = 0, hi = 0;
    for (int i = 1; i <= n; ++i) {
        const double r = PlaceAbout(s, Vec3D{x[i], y[i], z[i]}).r;
        lo = i == 1 ? r : MinDbl(lo, r);
        hi = MaxDbl(hi, r);
    }
    st.CylDistMax = hi, st.CylDistMin = lo;
    st.CylOutLen = Dist(P1, P2);
    st.CylOutPtX = P2.x, st.CylOutPtY = P2.y, st.CylOutPtZ = P2.z;
    st.CylOutDirL = s.d.x, st.CylOutDirM = s.d.y, st.CylOutDirN = s.d.z;
    st.CylOutDia = lo + hi;
    st.CylOutForm = hi - lo;
}

} // namespace

CylinderFitEnd FitCylinder(CylinderState& st, std::span<const double> x, std::span<const double> y,
                           std::span<const double> z, int16_t n) {
    if (n < kAxisFitMinPtCount || n > kAxisFitMaxPtCount)
        throw SubscriptError("cylinder point count");
    RequireFitPoints(x, y, z, n, "cylinder points");
    const AxisFitChoice c = ChooseAxisFit(x, y, z, n, false);
    RaiseRefusal(c.refusal, false);
    StoreShape(st, x, y, z, n, c.shape, c.triplesAsSections);
    st.CylOutSections = c.triplesAsSections;
    return c.atMinimum ? CylinderFitEnd::LeastSquares : CylinderFitEnd::MayNotBeLeastSquares;
}

} // namespace kernel
