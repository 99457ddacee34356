#include "kernel/items/LinePairDist.h"

#include <cmath>

#include "kernel/AxisOnPlane.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Solver.h"
#include "kernel/items/ItemGeometry.h"

namespace kernel::items {

int16_t LinePairMode(const MeasuPanelState& panel) {
    int16_t mode = 0;
    if (panel.OptPL) mode = 1;
    if (panel.OptMin) mode = 2;
    if (panel.OptMax) mode = 3;
    if (panel.OptAvg) mode = 4;
    return mode;
}

namespace {

// Direction d in the working plane (its component along the normal axis
// dropped), normalised; zero for an axis that stands on the plane
// (kStandsOnPlaneSine): its line there is the point where it stands. Its
// direction's scatter taken as a direction would turn the distance of two
// bores into a figure of that scatter.
Vec3d InPlane(Vec3d d, int normal) {
    d[normal] = 0;
    return Length(d) < kStandsOnPlaneSine ? Vec3d{} : UnitD(d);
}

// The reference line (p1, d1) with d1 already reduced to the working plane.
struct RefLine {
    Vec3f p1;
    Vec3d d1;
    int normal;
    // Distance of Q from the line within the working plane.
    float Dist(const Vec3f& q) const {
        Vec3d w{static_cast<double>(q[0]) - p1[0], static_cast<double>(q[1]) - p1[1],
                static_cast<double>(q[2]) - p1[2]};
        w[normal] = 0;
        const double len = Length(w);
        w = UnitD(w);
        double c = std::fabs(Dot(w, d1));
        return static_cast<float>(len * std::sin(ArcCosRound(c)));
    }
};

} // namespace

void CalLinePairDist(KernelState& ks, const MeasuPanelState& panel, float& out,
                     int16_t& linePairDistKind) {
    linePairDistKind = kPairAtStart;
    out = 0.0f;
    const int16_t mode = LinePairMode(panel);

    const ElemRecord& r1 = ks.ElemStack[1];
    const ElemRecord& r2 = ks.ElemStack[2];
    const Vec3f p1 = WorkPos(ks, r1);
    Vec3d d1 = WorkDirUnitD(ks, r1);
    const Vec3f p2 = WorkPos(ks, r2);
    Vec3d d2 = WorkDirUnitD(ks, r2);
    const float len = AxisLength(r2);
    const Vec3f q2{static_cast<float>(p2[0] + len * d2[0]), static_cast<float>(p2[1] + len * d2[1]),
                   static_cast<float>(p2[2] + len * d2[2])};

    int iu, iv, in;
    if (mode == 0 || !PlaneAxes(ks.WorkPlane, iu, iv, in)) return;

    d1 = InPlane(d1, in);
    const RefLine ref{p1, d1, in};

    if (mode == 1) {
        out = ref.Dist(p2);
        return;
    }

    d2 = InPlane(d2, in);
    const float dS = ref.Dist(p2);
    const float dE = ref.Dist(q2);

    if (mode == 3) {
        if (dS >= dE) {
            out = dS;
        } else {
            out = dE;
            linePairDistKind = kPairAtEnd;
        }
        return;
    }

    // Minimum and average: parallel lines (or a segment that stands on the
    // plane) have one distance everywhere; a reference that stands on the
    // plane is a point no segment crosses.
    const double a = d2[iu] * d1[iv];
    const double b = d1[iu] * d2[iv];
    const bool referencePoint = d1[iu] == 0 && d1[iv] == 0;
    if (a == b && !referencePoint) {
        out = dS;
        return;
    }
    bool crosses = false;
    if (!referencePoint) {
        // Distance from p2 along the segment's in-plane direction to the
        // crossing.
        const double wu = static_cast<double>(p2[iu]) - p1[iu];
        const double wv = static_cast<double>(p2[iv]) - p1[iv];
        const double t = (d1[iu] * wv - wu * d1[iv]) / (a - b);
        const double eu = static_cast<double>(q2[iu]) - p2[iu];
        const double ev = static_cast<double>(q2[iv]) - p2[iv];
        const double len2 = std::sqrt(eu * eu + ev * ev);
        crosses = t >= 0 && t <= len2;
    }

    if (mode == 2) {
        if (crosses) {
            out = 0.0f;
            linePairDistKind = kPairCrosses;
        } else if (dS < dE) {
            out = dS;
        } else {
            out = dE;
            linePairDistKind = kPairAtEnd;
        }
        return;
    }
    // mode 4
    if (crosses) {
        out = (dS >= dE ? dS : dE) / 2;
        linePairDistKind = kPairCrosses;
    } else {
        out = (dS + dE) / 2;
        linePairDistKind = kPairAverage;
    }
}

} // namespace kernel::items
