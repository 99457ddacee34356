#include "kernel/items/AngleDistItems.h"

#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/items/ItemGeometry.h"

namespace kernel::items {

namespace {

void NeedPair(std::span<float> out) {
    if (out.size() < 3) throw SubscriptError("pair item needs elements 1 and 2");
}

// Record `index`'s work position moved into the shared work point as its
// in-plane pair (WorkPtX, WorkPtY) with WorkPtZ 0, and its position angle.
// A WorkPlane outside 1..4 leaves the work point as (x, y, z).
float PositionAngleOfRecord(KernelState& ks, int index) {
    const Vec3f p = WorkPos(ks, ks.ElemStack[index]);
    ks.WorkPtX = p[0], ks.WorkPtY = p[1], ks.WorkPtZ = p[2];
    switch (ks.WorkPlane) {
    case 1:
    case 4:
        ks.WorkPtZ = 0;
        break;
    case 2:
        ks.WorkPtX = p[1], ks.WorkPtY = p[2], ks.WorkPtZ = 0;
        break;
    case 3:
        ks.WorkPtY = p[0], ks.WorkPtX = p[2], ks.WorkPtZ = 0;
        break;
    default:
        break;
    }
    return PositionAngle(ks.WorkPtX, ks.WorkPtY);
}

// Slope angle of record `index`'s work direction (not normalised).
float SlopeAngleOfRecord(KernelState& ks, int index) {
    const Vec3f d = WorkDir(ks, ks.ElemStack[index]);
    float du = d[0], dv = d[1]; // (x, y) when the plane has no in-plane pair
    InPlane(ks.WorkPlane, d, du, dv);
    return SlopeAngle(du, dv);
}

// Work position left in the shared work point.
Vec3f WorkPosIntoWorkPt(KernelState& ks, int index) {
    const Vec3f p = WorkPos(ks, ks.ElemStack[index]);
    ks.WorkPtX = p[0], ks.WorkPtY = p[1], ks.WorkPtZ = p[2];
    return p;
}

bool IsLineLike(const std::string& t) {
    return t == "PL" || t == "LI" || t == "CY";
}

} // namespace

float PositionAngle(float u, float v) {
    // The origin itself has no angle: 0, where a direction's angle is 3pi/2.
    if (u == 0.0f && v == 0.0f) return 0.0f;
    return CalVecAngle(u, v);
}

float SlopeAngle(float du, float dv) {
    if (du != 0.0f) return static_cast<float>(std::atan(static_cast<double>(dv / du)));
    return platform::basic::kPiF; // no slope
}

float InPlaneLineDist(float pu, float pv, float du, float dv) {
    if (du == 0.0f) return std::fabs(pu);
    if (dv == 0.0f) return std::fabs(pv);
    // Foot of the perpendicular from the origin onto the line.
    const float s = dv / du;
    const float k = -1.0f / s;
    const float b = pv - s * pu;
    const float X = b / (k - s);
    const float Y = k * X;
    return std::sqrt(X * X + Y * Y);
}

void CalItemA(KernelState& ks, float& out) {
    const ElemRecord& rec = ks.ElemStack[1];
    if (rec.Type == "LI" || rec.Type == "CY") {
        // The direction's angle in the working plane, 0 <= a < 2pi by the
        // same rule as a position's angle.
        const Vec3f d = WorkDir(ks, rec);
        float du = d[0], dv = d[1];
        InPlane(ks.WorkPlane, d, du, dv);
        out = PositionAngle(du, dv);
        return;
    }
    out = PositionAngleOfRecord(ks, 1);
}

void CalItemB(KernelState& ks, float& out) {
    const ElemRecord& rec = ks.ElemStack[1];
    if (rec.Type == "LI" || rec.Type == "CY") return;
    out = PositionAngleOfRecord(ks, 1);
}

void CalItemL(KernelState& ks, float& out) {
    const ElemRecord& rec = ks.ElemStack[1];
    const Vec3f p = WorkPosIntoWorkPt(ks, 1);
    float pu = 0, pv = 0;
    if (!InPlane(ks.WorkPlane, p, pu, pv)) return;
    float result = std::sqrt(pu * pu + pv * pv);
    if (IsLineLike(rec.Type)) {
        const Vec3f d = WorkDir(ks, rec); // a plane's normal
        float du = 0, dv = 0;
        InPlane(ks.WorkPlane, d, du, dv);
        result = result == 0.0f ? std::fabs(pu) : InPlaneLineDist(pu, pv, du, dv);
    }
    out = result;
}

void CalItemAD(KernelState& ks, float& out) {
    float angle[3] = {0, 0, 0};
    for (int k = 1; k <= 2; ++k)
        angle[k] = IsAxisElem(ks.ElemStack[k].Type) ? SlopeAngleOfRecord(ks, k)
                                                    : PositionAngleOfRecord(ks, k);
    float result = angle[1] - angle[2];
    if (result < 0) result = static_cast<float>(result + kTwoPi);
    out = result;
}

void CalItemBD(KernelState& ks, std::span<float> out) {
    NeedPair(out);
    for (int k = 1; k <= 2; ++k) {
        const std::string& t = ks.ElemStack[k].Type;
        out[k] =
            (t == "CY" || t == "LI") ? SlopeAngleOfRecord(ks, k) : PositionAngleOfRecord(ks, k);
    }
}

void CalItemCD(KernelState& ks, std::span<float> out) {
    NeedPair(out);
    for (int k = 1; k <= 2; ++k) {
        const Vec3f p = WorkPosIntoWorkPt(ks, k);
        const float s = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        if (s == 0.0f) {
            out[k] = 0.0f;
            continue;
        }
        // The angle between the work Z axis and the position vector. The
        // rounding arc cosine takes a cosine a hair beyond 1 without failing.
        double c = p[2] / std::sqrt(s);
        out[k] = ArcCosRound(c);
    }
}

void CalItemLD(KernelState& ks, std::span<float> out) {
    NeedPair(out);
    for (int k = 1; k <= 2; ++k) {
        const ElemRecord& rec = ks.ElemStack[k];
        const Vec3f p = WorkPosIntoWorkPt(ks, k);
        float pu = 0, pv = 0;
        if (!InPlane(ks.WorkPlane, p, pu, pv)) continue;
        out[k] = std::sqrt(pu * pu + pv * pv);
        if (IsLineLike(rec.Type)) {
            const Vec3f d = WorkDir(ks, rec);
            float du = 0, dv = 0;
            InPlane(ks.WorkPlane, d, du, dv);
            out[k] = InPlaneLineDist(pu, pv, du, dv);
        }
    }
}

void CalItemSD(KernelState& ks, std::span<float> out) {
    NeedPair(out);
    for (int k = 1; k <= 2; ++k) {
        const ElemRecord& rec = ks.ElemStack[k];
        ElemRecord& buf = ks.PointBuf[k];
        buf.V1 = rec.V1, buf.V2 = rec.V2, buf.V3 = rec.V3;
        MachToWorkPoint(ks, buf.V1, buf.V2, buf.V3);
        out[k] = std::sqrt(buf.V1 * buf.V1 + buf.V2 * buf.V2 + buf.V3 * buf.V3);
        if (rec.Type == "PL") {
            // Distance of the work origin from the plane.
            const Vec3f n = WorkDir(ks, rec);
            out[k] = std::fabs(buf.V1 * n[0] + buf.V2 * n[1] + buf.V3 * n[2]);
        }
    }
}

void PlotNextMeasuElem(GraphStepState& st, GraphStepHost& host) {
    if (!host.GraphFileLoaded()) return;
    int32_t ring = host.Get_MeasuNo() % 500;
    if (ring == 0) ring = 500;
    st.MeasuRingNo = static_cast<int16_t>(ring);
    st.GraphMeasuNo = static_cast<int16_t>(st.MeasuRingNo - 1);
    st.GraphStepNo = static_cast<int16_t>(st.GraphStepNo + 1);
    host.SelectGraphElem(st.GraphStepNo);
}

} // namespace kernel::items
