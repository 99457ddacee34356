#include "commands/SurfaceGroup.h"
#include "commands/ElementArming.h"
#include "commands/ElementGroups.h"
#include "commands/FinishTable.h"
#include "commands/GroupSteps.h"
#include "platform/basic/Vec3.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace codes = partprogram::codes;

namespace commands {
namespace b = platform::basic;
using kernel::ElemRecord;
using kernel::KernelState;
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

// ---------------------------------------------------------------------------
// Small vector arithmetic in single precision, as the measuring core keeps
// its coordinates.
using V3 = platform::basic::Vec3T<float>;
using platform::basic::Cross;
using platform::basic::Dot;
float Len(V3 a) {
    return std::sqrt(Dot(a, a));
}
bool IsZero(V3 a) {
    return a.x == 0 && a.y == 0 && a.z == 0;
}
V3 Pt(const ElemRecord& r) {
    return {r.V1, r.V2, r.V3};
}
void Put(ElemRecord& r, V3 p) {
    r.V1 = p.x, r.V2 = p.y, r.V3 = p.z;
}
using steps::Check;
float Quot(float num, float den) {
    Check(den != 0, "Division by zero");
    const float q = num / den;
    Check(std::isfinite(q), "Overflow");
    return q;
}
V3 Unit(V3 a) {
    const float l = Len(a);
    Check(l != 0, "Division by zero");
    return {a.x / l, a.y / l, a.z / l};
}

// The work coordinate system, saved on entry and put back on every exit.
struct WcsGuard {
    KernelState& k;
    steps::WorkSystem v;
    explicit WcsGuard(KernelState& ks) : k(ks), v(steps::SaveWorkSystem(ks)) {}
    ~WcsGuard() { Restore(); }
    void Restore() { steps::PutWorkSystem(k, v); }
};
void SetAxes(KernelState& ks, V3 z, V3 x) {
    ks.WcsZL = z.x, ks.WcsZM = z.y, ks.WcsZN = z.z;
    ks.WcsXL = x.x, ks.WcsXM = x.y, ks.WcsXN = x.z;
}
void SetOrigin(KernelState& ks, V3 o) {
    ks.WcsOrgX = o.x, ks.WcsOrgY = o.y, ks.WcsOrgZ = o.z;
}
V3 Origin(const KernelState& ks) {
    return {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ};
}
V3 ZAxis(const KernelState& ks) {
    return {ks.WcsZL, ks.WcsZM, ks.WcsZN};
}
V3 Perp(V3 a) {
    kernel::PerpUnitVec(a.x, a.y, a.z);
    return a;
}
V3 ToWork(KernelState& ks, V3 p) {
    kernel::MachToWorkPoint(ks, p.x, p.y, p.z);
    return p;
}
V3 ToMach(KernelState& ks, V3 p) {
    kernel::WorkToMachPoint(ks, p.x, p.y, p.z);
    return p;
}
V3 DirToMach(const KernelState& ks, V3 d) {
    kernel::WorkToMachDir(ks, d.x, d.y, d.z);
    return d;
}

using steps::PushNew;

// The points and the approach point slot after them must fit the buffer.
void CheckCount(int n, int least, int most) {
    if (n < least || n > most || n + 1 > kernel::kPointBufLast)
        throw kernel::SubscriptError("Subscript out of range");
}

// Approach point after a probe touch: the wait window writes the slot after
// the last point. True when a touch asked for one.
bool TakeApproach(CommandCycle& c, int n) {
    auto& cs = c.Counters().cs;
    if (!cs.ProbeTouched) return false;
    c.WaitApproachPoint(c.Kernel().PointBuf[static_cast<size_t>(n + 1)]);
    return true;
}
void MarkProbed(CommandCycle& c) {
    if (auto* s = c.SurfaceHost()) s->MarkResultProbed();
}
void ExtraValues(CommandCycle& c, std::vector<float> v) {
    if (auto* s = c.SurfaceHost()) s->SetResultExtraValues(v);
}

int ErrorNumber(const std::exception& e) {
    if (auto* rt = dynamic_cast<const b::RuntimeError*>(&e)) return rt->Number();
    if (dynamic_cast<const kernel::SubscriptError*>(&e)) return 9;
    return 11; // arithmetic faults
}

// Message: the points do not determine the shape (the kernel's
// IllConditionedFit).
constexpr int16_t kMsgIllConditioned = 1637;

// The failure exit of a finish: flag -1, a beep and message 372 with the
// fault (not during recognition trials, unless `always`).
void FailExit(CommandCycle& c, int16_t& flag, const std::exception& e, bool always = false) {
    flag = -1;
    c.Counters().prompt.Beep();
    if (c.Kernel().AutoRecogOn == -1 && !always) return;
    if (steps::ToldInOwnWords(c, &e)) return;
    // Points that do not determine the shape: that reason alone.
    if (dynamic_cast<const kernel::IllConditionedFit*>(&e)) {
        c.Counters().prompt.MsgBox(c.Msg(kMsgIllConditioned), platform::vbInformation,
                                   c.Counters().appTitle);
        return;
    }
    const std::string text = c.Msg(372) + "\r\nERROR CODE IS " + std::to_string(ErrorNumber(e)) +
                             "\r\n\"" + e.what() + "\"";
    c.Counters().prompt.MsgBox(text, platform::vbInformation, c.Counters().appTitle);
}

// ---------------------------------------------------------------------------
// Arming: the shared family, with the step commands' dialogs.

bool IsSurfaceCode(std::string_view code) {
    return partprogram::ArmedBy(code, partprogram::Arms::SurfaceGroup);
}

// ---------------------------------------------------------------------------
// Plane.

// The first normal of the plane fit. The plane is fitted as z over x, y,
// which has no solution for a plane containing the Z direction (a side face);
// such a plane is fitted in a frame turned off it, quietly, and only a plane
// that no frame can hold (points on one line) fails with the solver's message.
bool FirstPlaneNormal(CommandCycle& c, V3& nrm) {
    KernelState& ks = c.Kernel();
    const V3 savedZ = ZAxis(ks);
    const V3 savedX{ks.WcsXL, ks.WcsXM, ks.WcsXN};
    bool ok = kernel::FitPlaneZ(ks, nrm.x, nrm.y, nrm.z) == kernel::PlaneFit::Fitted;
    for (const V3 z : {V3{1, 1, 1}, V3{1, -1, 1}}) {
        if (ok) break;
        V3 zu = z;
        kernel::NormalizeVec(zu.x, zu.y, zu.z);
        SetAxes(ks, zu, Perp(zu));
        kernel::MachToWorkBufPts(ks);
        ok = kernel::FitPlaneZ(ks, nrm.x, nrm.y, nrm.z) == kernel::PlaneFit::Fitted;
        if (ok) nrm = DirToMach(ks, nrm);
        kernel::WorkToMachBufPts(ks);
        SetAxes(ks, savedZ, savedX);
    }
    return steps::FittedOrTold(c, ok);
}

// Least-squares plane refitted in a frame that follows the normal until the
// range of the point heights stops shrinking. Points 1..n stay in machine
// coordinates; the work axes are put back.
bool CalPlaneFitWcs(CommandCycle& c, V3& P, V3& normal, float& Flat) {
    KernelState& ks = c.Kernel();
    const V3 savedZ = ZAxis(ks);
    const V3 savedX{ks.WcsXL, ks.WcsXM, ks.WcsXN};
    V3 nrm;
    if (!FirstPlaneNormal(c, nrm)) return false;
    SetAxes(ks, nrm, Perp(nrm));
    float best = 1e9f;
    V3 bestNormal = nrm;
    const int n = ks.MeasuPtCount;
    for (;;) {
        kernel::MachToWorkBufPts(ks);
        float zmax = static_cast<float>(-999999999.99), zmin = 1e9f;
        for (int i = 1; i <= n; ++i) {
            zmax = std::max(zmax, ks.PointBuf[static_cast<size_t>(i)].V3);
            zmin = std::min(zmin, ks.PointBuf[static_cast<size_t>(i)].V3);
        }
        const float flat = zmax - zmin;
        V3 refit;
        const kernel::PlaneFit refitEnd = kernel::FitPlaneZ(ks, refit.x, refit.y, refit.z);
        if (refitEnd != kernel::PlaneFit::Fitted) {
            if (refitEnd == kernel::PlaneFit::Singular) steps::FittedOrTold(c, false);
            kernel::WorkToMachBufPts(ks);
            SetAxes(ks, savedZ, savedX);
            return false;
        }
        refit = DirToMach(ks, refit);
        kernel::NormalizeVec(refit.x, refit.y, refit.z);
        if (flat < best) {
            best = flat;
            bestNormal = refit;
            kernel::WorkToMachBufPts(ks);
            SetAxes(ks, bestNormal, Perp(bestNormal));
            continue;
        }
        Flat = best;
        normal = bestNormal;
        const auto& p1 = ks.PointBuf[1];
        P = ToMach(ks, {p1.V1, p1.V2, (zmin + zmax) / 2});
        kernel::WorkToMachBufPts(ks);
        SetAxes(ks, savedZ, savedX);
        return true;
    }
}

// The face a plane is drawn with: the smallest rectangle in the plane that
// holds the touched points (one of its sides lies along an edge of their
// convex hull; `side` is tried first and kept on a tie, so three points
// touched at a corner and along its two edges give that corner's
// rectangle). `onPlane` is a point of the plane, `normal` its unit normal,
// `side` a unit direction in it. Double precision: the face is only drawn.
std::array<float, 12> TouchedFace(const std::vector<V3>& pts, V3 onPlane, V3 normal, V3 side) {
    using D3 = platform::basic::Vec3;
    auto d3 = [](V3 v) { return D3{v.x, v.y, v.z}; };
    const D3 o = d3(onPlane), n = d3(normal), a = d3(side), bAxis = Cross(n, a);
    struct Q {
        double x, y;
    };
    std::vector<Q> q;
    q.reserve(pts.size());
    for (const V3& p : pts) {
        const D3 r = d3(p) - o;
        q.push_back({Dot(r, a), Dot(r, bAxis)});
    }
    // Convex hull, monotone chain, counterclockwise.
    std::sort(q.begin(), q.end(), [](Q l, Q r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    auto turn = [](Q o2, Q p1, Q p2) {
        return (p1.x - o2.x) * (p2.y - o2.y) - (p1.y - o2.y) * (p2.x - o2.x);
    };
    std::vector<Q> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t floor = hull.size();
        for (size_t k = 0; k < q.size(); ++k) {
            const Q p = pass == 0 ? q[k] : q[q.size() - 1 - k];
            while (hull.size() >= floor + 2 && turn(hull[hull.size() - 2], hull.back(), p) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back(); // the first point of the other chain
    }
    if (hull.empty()) hull.push_back(q.front());
    struct Box {
        double cx, cy, s0, s1, t0, t1;
        double Area() const { return (s1 - s0) * (t1 - t0); }
    };
    auto boxAlong = [&](double cx, double cy) {
        Box bx{cx, cy, 1e300, -1e300, 1e300, -1e300};
        for (const Q& p : hull) {
            const double s = p.x * cx + p.y * cy, t = -p.x * cy + p.y * cx;
            bx.s0 = std::min(bx.s0, s), bx.s1 = std::max(bx.s1, s);
            bx.t0 = std::min(bx.t0, t), bx.t1 = std::max(bx.t1, t);
        }
        return bx;
    };
    Box best = boxAlong(1, 0);
    for (size_t k = 0; k < hull.size(); ++k) {
        const Q p = hull[k], r = hull[(k + 1) % hull.size()];
        const double len = std::hypot(r.x - p.x, r.y - p.y);
        if (len == 0) continue;
        const Box bx = boxAlong((r.x - p.x) / len, (r.y - p.y) / len);
        // Smaller by more than rounding: a tie keeps the earlier direction.
        if (bx.Area() < best.Area() * (1 - 1e-9) - 1e-12) best = bx;
    }
    const D3 u = best.cx * a + best.cy * bAxis, v = Cross(n, u);
    const D3 c = o + (0.5 * (best.s0 + best.s1)) * u + (0.5 * (best.t0 + best.t1)) * v;
    std::array<float, 12> face{};
    const D3 values[] = {c, n, u};
    for (int k = 0; k < 3; ++k) {
        face[size_t(3 * k)] = static_cast<float>(values[k].x);
        face[size_t(3 * k + 1)] = static_cast<float>(values[k].y);
        face[size_t(3 * k + 2)] = static_cast<float>(values[k].z);
    }
    face[9] = static_cast<float>((best.s1 - best.s0) / 2);
    face[10] = static_cast<float>((best.t1 - best.t0) / 2);
    return face;
}

// Three points on one line (or all points so): message 1388 in the failure box.
struct CollinearPoints : std::runtime_error {
    CollinearPoints() : std::runtime_error("collinear") {}
};

void PlaneFinish(CommandCycle& c, int16_t& flag) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& cs = c.Counters().cs;
    const int n = ks.MeasuPtCount;
    // The copy of the points while the buffer is transformed holds 500.
    CheckCount(n, 3, 500);
    auto& buf = ks.PointBuf;
    const auto at = [&](int i) { return Pt(buf[static_cast<size_t>(i)]); };

    if (TakeApproach(c, n)) {
        cs.ProbeTouched = true;
        MarkProbed(c);
    } else {
        Put(buf[static_cast<size_t>(n + 1)], at(1));
    }
    const V3 A = at(n + 1);
    const V3 P1 = at(1);

    bool allZero = IsZero(Cross(at(2) - P1, at(3) - P1));
    for (int i = 3; i <= n - 1 && allZero; ++i)
        allZero = IsZero(Cross(at(i) - P1, at(i + 1) - P1));
    if (allZero) throw CollinearPoints();

    V3 ref, normal, dir;
    float half1 = 0, half2 = 0, flat = 0;
    std::vector<ElemRecord> saved;
    // A point of the plane and the side the face is first tried along.
    V3 onPlane = P1, faceSide;
    if (n == 3) {
        ref = P1;
        const V3 e1 = at(2) - P1, e3 = at(3) - P1;
        const V3 m = Cross(e1, e3);
        const float k = Quot(1, Len(m));
        normal = Dot(A - P1, m) >= 0 ? k * m : -k * m;
        half1 = Len(e1);
        const float d13 = Dot(e3, e1);
        half2 = Quot(std::sqrt(std::max(0.0f, Dot(e3, e3) * Dot(e1, e1) - d13 * d13)), half1);
        dir = Unit(e1);
        faceSide = dir;
    } else {
        V3 P0;
        if (!CalPlaneFitWcs(c, P0, normal, flat)) {
            flag = -1; // the solver has shown its message
            return;
        }
        // Towards the approach side.
        const V3 F = A + Dot(P0 - A, normal) * normal;
        if (Len(A - F) > 0) normal = Unit(A - F);
        normal = Unit(normal);

        // Principal direction of the points in a chord frame.
        saved.assign(buf.begin() + 1, buf.begin() + n + 1);
        {
            WcsGuard user(ks);
            SetOrigin(ks, P1);
            const V3 x = Unit(at(n) - P1);
            ks.WcsXL = x.x, ks.WcsXM = x.y, ks.WcsXN = x.z;
            kernel::MachToWorkBufPts(ks);
            float S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0, S6 = 0, S7 = 0;
            for (int i = 1; i <= n; ++i) {
                const V3 p = at(i);
                S1 += p.x, S2 += p.y, S3 += p.z, S4 += p.x * p.y, S5 += p.x * p.x;
                S6 += p.y * p.z, S7 += p.y * p.y;
            }
            const float dn = static_cast<float>(n);
            const float c1 = Quot(S1 * S2 - dn * S4, dn * S5 - S1 * S1);
            const float c2 = Quot(S2 * S3 - dn * S6, dn * S7 - S2 * S2);
            V3 d{1, -c1, c1 * c2};
            d = Quot(1, std::sqrt(1 + c1 * c1 + (c1 * c2) * (c1 * c2))) * d;
            dir = DirToMach(ks, d);
            std::copy(saved.begin(), saved.end(), buf.begin() + 1);
        }
        const V3 D = Unit(dir - Dot(dir, normal) * normal);
        onPlane = P0, faceSide = D;

        // Extents in the plane, along D and across it.
        {
            WcsGuard user(ks);
            SetAxes(ks, normal, D);
            kernel::MachToWorkBufPts(ks);
            float xmax = -1e9f, ymax = -1e9f, xmin = 1e9f, ymin = 1e9f;
            for (int i = 1; i <= n; ++i) {
                const V3 p = at(i);
                if (p.x > xmax) xmax = p.x;
                if (p.y > ymax) ymax = p.y;
                if (p.x < xmin) xmin = p.x;
                if (p.y < ymin) ymin = p.y;
            }
            const float z1 = at(1).z;
            const float ex = xmax - xmin, ey = ymax - ymin;
            half1 = (ey > ex ? ey : ex) / 2;
            half2 = (ey > ex ? ex : ey) / 2;
            ref = ToMach(ks, {(xmin + xmax) / 2, (ymin + ymax) / 2, z1});
        }
        std::copy(saved.begin(), saved.end(), buf.begin() + 1);
    }

    std::vector<V3> touched;
    for (int i = 1; i <= n; ++i)
        touched.push_back(at(i));
    std::array<float, 12> face = TouchedFace(touched, onPlane, Unit(normal), faceSide);
    if (st.ProbeDia > 0.01f && cs.ProbeTouched) {
        ExtraValues(c, {ref.x, ref.y, ref.z});
        const V3 toSurface = (st.ProbeDia / 2) * Unit(normal);
        ref = ref - toSurface;
        face[0] -= toSurface.x, face[1] -= toSurface.y, face[2] -= toSurface.z;
        cs.ProbeTouched = false;
    }
    normal = Unit(normal);

    if (n > 3) {
        V3 C;
        for (int i = 1; i <= n; ++i)
            C = C + at(i);
        C = (1.0f / static_cast<float>(n)) * C;
        const float e = Dot(C - P1, normal);
        dir = Unit((P1 + e * normal) - C);
    }
    st.CurFormErr = flat;

    ElemRecord& rec = PushNew(c);
    rec.Type = "PL";
    Put(rec, ref);
    rec.V4 = normal.x, rec.V5 = normal.y, rec.V6 = normal.z;
    rec.V7 = dir.x, rec.V8 = dir.y, rec.V9 = dir.z;
    rec.V10 = half1, rec.V11 = half2, rec.V12 = flat;
    face[11] = flat;
    // The drawing takes millimetres.
    if (ks.WorkUnitIsInch())
        for (size_t k : {0u, 1u, 2u, 9u, 10u, 11u})
            face[k] *= 25.4f;
    rec.Face = face;
    c.Host().RecordLearnStep();
}

// ---------------------------------------------------------------------------
// Section helpers of the cylinder commands. The work system is their frame.

// Origin at the first point, Z the normal of the three points (never
// pointing down), X towards the second point.
bool CalThreePtNormal(CommandCycle& c, int first) {
    auto& ks = c.Kernel();
    const V3 q1 = Pt(ks.PointBuf[static_cast<size_t>(first)]);
    const V3 q2 = Pt(ks.PointBuf[static_cast<size_t>(first + 1)]);
    const V3 q3 = Pt(ks.PointBuf[static_cast<size_t>(first + 2)]);
    SetOrigin(ks, q1);
    const V3 nrm = Cross(q2 - q1, q3 - q1);
    if (IsZero(nrm)) {
        c.ShowMessage(372, platform::vbCritical);
        return false;
    }
    const V3 u = Unit(nrm);
    SetAxes(ks, nrm.z >= 0 ? u : -1.0f * u, Unit(q2 - q1));
    return true;
}

// Circle through three points in the work X-Y plane: p1 becomes its centre
// (machine coordinates).
bool CalCircle3PtWcs(CommandCycle& c, V3& p1, V3 p2, V3 p3, float& dia) {
    KernelState& ks = c.Kernel();
    V3 w[3] = {ToWork(ks, p1), ToWork(ks, p2), ToWork(ks, p3)};
    for (auto& p : w)
        p.z = 0;
    if (w[0].x == w[1].x && w[0].y == w[1].y) return false;
    auto& m = ks.WorkMatrix;
    for (int r = 0; r < 3; ++r) {
        m[r + 1][1] = w[r].x, m[r + 1][2] = w[r].y, m[r + 1][3] = 1;
        m[r + 1][4] = -(w[r].x * w[r].x + w[r].y * w[r].y);
    }
    if (!steps::FittedOrTold(c, kernel::SolveLinearSysQuiet(ks, 3))) return false;
    const float D = m[1][4], E = m[2][4], F = m[3][4];
    const float s = D * D + E * E - 4 * F;
    Check(s >= 0, "Invalid procedure call");
    dia = std::sqrt(s);
    p1 = ToMach(ks, {-D / 2, -E / 2, 0});
    return true;
}

// The same circle in the plane across the work Z axis at the level of p1;
// the work origin is left at that level.
bool CalCircle3PtLevel(CommandCycle& c, V3& p1, V3 p2, V3 p3, float& dia) {
    KernelState& ks = c.Kernel();
    const V3 z = ZAxis(ks);
    SetOrigin(ks, Origin(ks) + Dot(p1 - Origin(ks), z) * z);
    return CalCircle3PtWcs(c, p1, p2, p3, dia);
}

// Unit direction from a to b; coincident points: beep and message 1405.
bool CalTwoPtDist(CommandCycle& c, V3 a, V3 b2, V3& dir) {
    const V3 d = b2 - a;
    const float s = Dot(d, d);
    if (s == 0) {
        c.Counters().prompt.Beep();
        c.ShowMessage(1405, platform::vbOKOnly);
        return false;
    }
    dir = (1 / std::sqrt(s)) * d;
    return true;
}

// Distance of p from the line through the work origin along the work Z axis.
float PointLineDist(const KernelState& ks, V3 p) {
    const V3 z = Unit(ZAxis(ks));
    const V3 d = p - Origin(ks);
    return Len(d - Dot(d, z) * z);
}

// Sections 1 (points 1..3) and 2 (points 4..6): plane-circle centres C1,
// C2, the axis C1 -> C2 set as the work system, level-circle diameters.
// p1, p4: where the level-circle centres go.
bool Sections(CommandCycle& c, V3& C1, V3& C2, V3& axis, V3& p1, V3& p4, float& D1, float& D2) {
    auto& ks = c.Kernel();
    const auto at = [&](int i) { return Pt(ks.PointBuf[static_cast<size_t>(i)]); };
    float unused = 0;
    if (!CalThreePtNormal(c, 1)) return false;
    C1 = at(1);
    if (!CalCircle3PtWcs(c, C1, at(2), at(3), unused)) return false;
    if (!CalThreePtNormal(c, 4)) return false;
    C2 = at(4);
    if (!CalCircle3PtWcs(c, C2, at(5), at(6), unused)) return false;
    if (!CalTwoPtDist(c, C1, C2, axis)) return false;
    SetOrigin(ks, C1);
    SetAxes(ks, axis, Perp(axis));
    if (!CalCircle3PtLevel(c, p1, at(2), at(3), D1)) return false;
    if (!CalCircle3PtLevel(c, p4, at(5), at(6), D2)) return false;
    V3 z = ZAxis(ks);
    kernel::NormalizeVec(z.x, z.y, z.z);
    ks.WcsZL = z.x, ks.WcsZM = z.y, ks.WcsZN = z.z;
    return true;
}

using FitArray = std::array<double, kernel::kFitPtLast + 1>;
void CopyToFitArrays(const KernelState& ks, int n, FitArray& x, FitArray& y, FitArray& z) {
    if (n > kernel::kFitPtLast) throw kernel::SubscriptError("Subscript out of range");
    for (int i = 1; i <= n; ++i) {
        const auto& p = ks.PointBuf[static_cast<size_t>(i)];
        x[static_cast<size_t>(i)] = p.V1, y[static_cast<size_t>(i)] = p.V2,
        z[static_cast<size_t>(i)] = p.V3;
    }
}

// The points of an axis fit (cylinder, cone) after the count check, with
// the approach point taken and the result marked as probed after a touch.
int AxisFitPoints(CommandCycle& c, int least, FitArray& x, FitArray& y, FitArray& z) {
    auto& ks = c.Kernel();
    const int n = ks.MeasuPtCount;
    CheckCount(n, least, kernel::kFitPtLast);
    if (TakeApproach(c, n)) {
        c.Counters().cs.ProbeTouched = true;
        MarkProbed(c);
    }
    CopyToFitArrays(ks, n, x, y, z);
    return n;
}

// A step height or depth as typed: its leading number, within the stage's
// reach (so it stays finite in single precision).
std::optional<double> StepValue(const std::string& text) {
    return b::ValChecked(text, b::kCoordinateRange);
}
// " Value out of range."
constexpr int16_t kMsgValueOutOfRange = 365;
// A cylinder that may not be the least-squares one: both texts in one box.
constexpr int16_t kMsgObjectiveGrew = 1466;
constexpr int16_t kMsgLastAccepted = 1467;

// Runs a finish body with the common failure exit.
template <class Body> void Guarded(CommandCycle& c, int16_t& flag, Body body, bool always = false) {
    flag = 0;
    try {
        body();
    } catch (const std::exception& e) {
        FailExit(c, flag, e, always);
    }
}

// The frame of the axis fits: the work system kept, the points in the fit
// arrays, a fault ends in the failure exit.
template <class Fit> void AxisFinish(CommandCycle& c, int16_t& flag, int least, Fit&& fit) {
    WcsGuard wcs(c.Kernel());
    Guarded(c, flag, [&] {
        FitArray x{}, y{}, z{};
        const int n = AxisFitPoints(c, least, x, y, z);
        fit(n, x, y, z, c.Kernel(), c.State(), c.Counters().cs);
    });
}

} // namespace

// ---------------------------------------------------------------------------

bool StartSurfaceCommand(CommandCycle& c, const std::string& code, int16_t HidePanel) {
    if (!IsSurfaceCode(code)) return false;
    SurfaceGroupHost* dialogs = c.SurfaceHost();
    std::function<void()> afterCode, afterArming;
    if (code == codes::kStepPlane && dialogs) {
        // The depths below the step plane are asked before the points, also
        // during a replay (a taught step carries none).
        afterCode = [dialogs] { dialogs->ShowPlaneOffsetDialog(); };
    }
    if (code == codes::kStepLine && dialogs) {
        afterArming = [&c, dialogs] {
            if (!c.State().RepeatActive) dialogs->ShowStepLineDialog();
            if (c.Model().pnlPointCount == 2 &&
                c.Model().Panel3D12 == CommandName{CommandName::Message, 559, {}})
                dialogs->ShowRecallWindow();
        };
    }
    return ArmElementCommand(c, code, HidePanel, afterCode, afterArming);
}

void CalPlaneMeasu(CommandCycle& c, int16_t& flag) {
    flag = 0;
    auto& ks = c.Kernel();
    WcsGuard wcs(ks);
    // A fault while the points stand in a scratch frame must not leave them there.
    const int n = std::clamp<int>(ks.MeasuPtCount, 0, kernel::kPointBufLast);
    const std::vector<ElemRecord> taken(ks.PointBuf.begin() + 1, ks.PointBuf.begin() + n + 1);
    try {
        PlaneFinish(c, flag);
    } catch (const std::exception& e) {
        std::copy(taken.begin(), taken.end(), ks.PointBuf.begin() + 1);
        flag = -1;
        c.Counters().prompt.Beep();
        std::string detail;
        if (dynamic_cast<const CollinearPoints*>(&e))
            detail = c.Msg(1388);
        else
            detail = "The error message for error number " + std::to_string(ErrorNumber(e)) +
                     " is:\"" + e.what() + "\"";
        c.Counters().prompt.MsgBox(c.Msg(372) + detail, platform::vbOKOnly, c.Counters().appTitle);
    }
}

void CalStepLineMeasu(CommandCycle& c, int16_t& flag) {
    auto& ks = c.Kernel();
    flag = 0;
    if (c.State().CurMeasuCode != codes::kStepLine || ks.MeasuPtCount != 2) {
        flag = -1;
        return;
    }
    SurfaceGroupHost* host = c.SurfaceHost();
    StepValueTexts none;
    StepValueTexts& box = host ? host->StepValues : none;
    const ElemRecord keep1 = ks.PointBuf[1], keep2 = ks.PointBuf[2];
    auto putBack = [&] { ks.PointBuf[1] = keep1, ks.PointBuf[2] = keep2; };
    const int16_t plane = ks.WorkPlane;
    Guarded(c, flag, [&] {
        float pq[2][2];
        for (int i = 1; i <= 2; ++i) {
            V3 w = ToWork(ks, Pt(ks.PointBuf[static_cast<size_t>(i)]));
            if (plane == 2)
                pq[i - 1][0] = w.y, pq[i - 1][1] = w.z;
            else if (plane == 3)
                pq[i - 1][0] = w.z, pq[i - 1][1] = w.x;
            else
                pq[i - 1][0] = w.x, pq[i - 1][1] = w.y;
        }
        float Dp = pq[1][0] - pq[0][0], Dq = pq[1][1] - pq[0][1], Dz = 0;
        kernel::NormalizeVec(Dp, Dq, Dz);
        const double dp = static_cast<double>(pq[1][0]) - pq[0][0];
        const double dq = static_cast<double>(pq[1][1]) - pq[0][1];
        const double L = std::sqrt(dp * dp + dq * dq);
        if (L == 0) {
            flag = -1; // the points coincide in the working plane
            return;
        }
        // The heights as typed (or replayed): no length the stage cannot reach.
        const auto h1 = StepValue(box.txth1Value), h2 = StepValue(box.txth2Value);
        if (!h1 || !h2) {
            c.ShowMessage(kMsgValueOutOfRange, platform::vbInformation);
            flag = -1;
            return;
        }
        double a = *h1, bb = *h2;
        float u = Dp, v = Dq, length = static_cast<float>(L);
        if (a != 0 || bb != 0) {
            auto tooLong = [&] {
                c.ShowMessage(372, platform::vbInformation);
                flag = -1;
            };
            if (a == 0) {
                if (L < std::fabs(bb)) return tooLong();
                a = -std::sqrt(L * L - bb * bb);
                box.txth1Value = b::CStr(a);
            }
            a = StepValue(box.txth1Value).value_or(0), bb = StepValue(box.txth2Value).value_or(0);
            if (bb == 0 && a != 0) {
                if (L < std::fabs(a)) return tooLong();
                bb = -std::sqrt(L * L - a * a);
                box.txth2Value = b::CStr(bb);
            }
            a = StepValue(box.txth1Value).value_or(0), bb = StepValue(box.txth2Value).value_or(0);
            Check(a != 0, "Division by zero");
            const double theta = std::atan(bb / a);
            u = static_cast<float>(Dp * std::cos(theta) + Dq * std::sin(theta));
            v = static_cast<float>(-Dp * std::sin(theta) + Dq * std::cos(theta));
            length = static_cast<float>(std::fabs(a));
            if (a > 0) u = -u, v = -v;
        }
        auto fromPlane = [&](float p, float q) -> V3 {
            if (plane == 2) return {0, p, q};
            if (plane == 3) return {q, 0, p};
            return {p, q, 0};
        };
        V3 dir = fromPlane(u, v);
        const V3 ref = fromPlane(pq[0][0], pq[0][1]);
        Put(ks.PointBuf[1], ref);
        Put(ks.PointBuf[2], fromPlane(pq[1][0], pq[1][1]));
        kernel::NormalizeVec(dir.x, dir.y, dir.z);
        dir = DirToMach(ks, dir);
        const V3 P = ToMach(ks, ref);
        kernel::WorkToMachBufPts(ks);
        ks.CurDirL = dir.x, ks.CurDirM = dir.y, ks.CurDirN = dir.z;
        ElemRecord& rec = PushNew(c);
        rec.Type = "LI";
        Put(rec, P);
        rec.V4 = dir.x, rec.V5 = dir.y, rec.V6 = dir.z;
        rec.V7 = length, rec.V8 = 0;
        c.Host().RecordLearnStep();
    });
    if (flag == -1) putBack();
}

void CalStepPlaneMeasu(CommandCycle& c, int16_t& flag) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& cs = c.Counters().cs;
    SurfaceGroupHost* host = c.SurfaceHost();
    Guarded(c, flag, [&] {
        if (TakeApproach(c, 3))
            cs.ProbeTouched = false;
        else
            ks.PointBuf[4].V1 = ks.PointBuf[1].V1, ks.PointBuf[4].V2 = ks.PointBuf[1].V2,
            ks.PointBuf[4].V3 = ks.PointBuf[1].V3;
        if (st.CurMeasuCode != codes::kStepPlane) return;

        const V3 P1 = Pt(ks.PointBuf[1]), P2 = Pt(ks.PointBuf[2]), P3 = Pt(ks.PointBuf[3]);
        float o[3] = {0, 0, 0};
        if (host)
            for (int i = 0; i < 3; ++i) {
                const auto depth = StepValue(host->StepValues.PlaneOffset[static_cast<size_t>(i)]);
                if (!depth) {
                    c.ShowMessage(kMsgValueOutOfRange, platform::vbInformation);
                    flag = -1;
                    return;
                }
                o[i] = -static_cast<float>(*depth);
            }
        const V3 u = P1 - P3, w = P2 - P3;
        const float k1 = o[0] - o[2], k2 = o[1] - o[2];
        float a0, a1, b0, b1;
        int order = 0;
        if (const float D = u.x * w.y - u.y * w.x; D != 0) {
            order = 1;
            a0 = (w.y * k1 - u.y * k2) / D, a1 = (u.y * w.z - u.z * w.y) / D;
            b0 = (u.x * k2 - w.x * k1) / D, b1 = (w.x * u.z - u.x * w.z) / D;
        } else if (const float D2 = u.x * w.z - u.z * w.x; D2 != 0) {
            order = 2;
            a0 = (w.z * k1 - u.z * k2) / D2, a1 = (u.z * w.y - u.y * w.z) / D2;
            b0 = (u.x * k2 - w.x * k1) / D2, b1 = (w.x * u.y - u.x * w.y) / D2;
        } else if (const float D3 = u.y * w.z - u.z * w.y; D3 != 0) {
            order = 3;
            a0 = (w.z * k1 - u.z * k2) / D3, a1 = (w.x * u.z - u.x * w.z) / D3;
            b0 = (u.y * k2 - w.y * k1) / D3, b1 = (u.x * w.y - w.x * u.y) / D3;
        } else {
            c.ShowMessage(578, platform::vbCritical);
            flag = -1;
            return;
        }
        const float A = 1 + a1 * a1 + b1 * b1, B = 2 * (a0 * a1 + b0 * b1),
                    C = a0 * a0 + b0 * b0 - 1;
        const float disc = B * B - 4 * A * C;
        Check(disc >= 0, "Invalid procedure call");
        const float s = Quot(std::sqrt(disc) - B, 2 * A);
        const float p = a0 + a1 * s, q = b0 + b1 * s;
        V3 nrm = order == 1 ? V3{p, q, s} : order == 2 ? V3{p, s, q} : V3{s, p, q};
        Check(std::isfinite(nrm.x) && std::isfinite(nrm.y) && std::isfinite(nrm.z), "Overflow");
        V3 Q = P1 - o[0] * nrm;
        kernel::NormalizeVec(nrm.x, nrm.y, nrm.z);

        // Extents of the points in the plane.
        float Length = 0, Width = 0;
        {
            V3 e1, e2;
            if (std::fabs(nrm.z) != 1) {
                const float r = std::sqrt(1 - nrm.z * nrm.z);
                e1 = {nrm.z * nrm.x / r, nrm.z * nrm.y / r, -r};
                e2 = {-nrm.y / r, nrm.x / r, 0};
            } else {
                e1 = {nrm.z, 0, 0};
                e2 = {0, 1, 0};
            }
            float xmax = -1000000, ymax = -1000000, xmin = 1000000, ymin = 1000000;
            for (int i = 1; i <= ks.MeasuPtCount; ++i) {
                const V3 pt = Pt(ks.PointBuf[static_cast<size_t>(i)]);
                const float x = Dot(e1, pt), y = Dot(e2, pt);
                if (x > xmax) xmax = x;
                if (y > ymax) ymax = y;
                if (x < xmin) xmin = x;
                if (y < ymin) ymin = y;
            }
            Length = xmax - xmin, Width = ymax - ymin;
        }
        // The depths are of the probe centre: the surface lies a tip radius
        // further down whenever a tip is set.
        if (st.ProbeDia > 0) Q = Q - (st.ProbeDia / 2) * Unit(nrm);
        Check(std::isfinite(Q.x) && std::isfinite(Q.y) && std::isfinite(Q.z), "Overflow");

        ElemRecord& rec = PushNew(c);
        rec.Type = "PL";
        Put(rec, Q);
        rec.V4 = nrm.x, rec.V5 = nrm.y, rec.V6 = nrm.z;
        V3 d = Perp(nrm);
        kernel::NormalizeVec(d.x, d.y, d.z);
        rec.V7 = d.x, rec.V8 = d.y, rec.V9 = d.z;
        rec.V10 = Length, rec.V11 = Width;
        st.CurFormErr = 0;
        rec.V12 = 0;
        c.Host().RecordLearnStep();
    });
}

void CalSphereMeasu(CommandCycle& c, int16_t& flag) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    if (st.CurMeasuCode != codes::kSphere) {
        flag = 0;
        return;
    }
    Guarded(c, flag, [&] {
        const int n = ks.MeasuPtCount;
        CheckCount(n, 4, kernel::kPointBufLast - 1);
        const bool approach = TakeApproach(c, n);
        if (approach) MarkProbed(c);
        c.Counters().cs.ProbeTouched = false;
        float X = 0, Y = 0, Z = 0, D = 0;
        if (n == 4) {
            int16_t fitFlag = 0;
            kernel::FitSphereFourPointsQuiet(ks, X, Y, Z, D, fitFlag);
            if (!steps::FittedOrTold(c, fitFlag != -1)) {
                flag = -1;
                return;
            }
        } else {
            int16_t fitFlag = 0;
            kernel::FitSphereQuiet(ks, X, Y, Z, D, fitFlag);
            if (!steps::FittedOrTold(c, fitFlag != -1)) {
                flag = -1;
                return;
            }
        }
        Check(std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z) && std::isfinite(D),
              "Overflow");
        if (ks.AutoRecogOn == -1 && D > 5000) flag = -1;
        const V3 centre{X, Y, Z};
        ExtraValues(c, {D});
        // The side is judged by the approach point, which exists only after
        // a probe touch: points taken otherwise keep the fitted size.
        if (approach) {
            steps::TouchBand touches;
            for (int i = 1; i <= n; ++i)
                touches.Add(Len(Pt(ks.PointBuf[static_cast<size_t>(i)]) - centre));
            const float dist = Len(centre - Pt(ks.PointBuf[static_cast<size_t>(n + 1)]));
            D = steps::ApproachInside(c, touches, dist) ? D + st.ProbeDia : D - st.ProbeDia;
        }
        float form = 0;
        if (n > 4) {
            float big = 0, small = 999999999;
            for (int i = 1; i <= n; ++i) {
                const float d = Len(Pt(ks.PointBuf[static_cast<size_t>(i)]) - centre);
                big = std::max(big, d);
                small = std::min(small, d);
            }
            form = big - small;
        }
        st.CurFormErr = form;
        if (ks.AutoRecogOn == -1) {
            st.AutoRecogRec.Type = "SP";
            st.AutoRecogRec.V5 = form;
            return;
        }
        ElemRecord& rec = PushNew(c);
        rec.Type = "SP";
        Put(rec, centre);
        rec.V4 = D, rec.V5 = form;
        c.Host().RecordLearnStep();
    });
}

void CalCylinderMeasu(CommandCycle& c, int16_t& flag) {
    AxisFinish(
        c, flag, 6,
        [&](const int n, FitArray& x, FitArray& y, FitArray& z, auto& ks, auto& st, auto& cs) {
            // Every taken point goes into the fit. Points 1..3 and 4..6
            // that stand for two sections (as the fit judges them: taken
            // in turn they do not) give the section circles, the rest the
            // fitted cylinder's own axis.
            kernel::CylinderState fit;
            if (kernel::FitCylinder(fit, x, y, z, static_cast<int16_t>(n)) ==
                kernel::CylinderFitEnd::MayNotBeLeastSquares)
                c.Counters().prompt.MsgBox(c.Msg(kMsgObjectiveGrew) + " " + c.Msg(kMsgLastAccepted),
                                           platform::vbOKOnly);
            const V3 P{static_cast<float>(fit.CylOutPtX), static_cast<float>(fit.CylOutPtY),
                       static_cast<float>(fit.CylOutPtZ)};
            const V3 L{static_cast<float>(fit.CylOutDirL), static_cast<float>(fit.CylOutDirM),
                       static_cast<float>(fit.CylOutDirN)};
            const bool sections = fit.CylOutSections;
            // The side the probe came from: the approach point's distance
            // from the fitted axis, against the nearest and the farthest
            // touch (the sections' circles lean with their touches' heights
            // by more than a lifted probe stands off the touches).
            double approachDist = 0;
            if (cs.ProbeTouched) {
                const auto& a = ks.PointBuf[static_cast<size_t>(n + 1)];
                const double w[3] = {a.V1 - fit.CylOutPtX, a.V2 - fit.CylOutPtY,
                                     a.V3 - fit.CylOutPtZ};
                const double t =
                    w[0] * fit.CylOutDirL + w[1] * fit.CylOutDirM + w[2] * fit.CylOutDirN;
                approachDist =
                    std::sqrt(std::fmax(0.0, w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - t * t));
            }

            // Two sections: the level circles through points 1..3 and 4..6
            // about the line through their centres. Every point: the fitted
            // cylinder's own axis and diameter stand in for them.
            float D1 = 0, D2 = 0;
            if (sections) {
                V3 C1, C2, axis;
                V3 p1 = Pt(ks.PointBuf[1]), p4 = Pt(ks.PointBuf[4]);
                if (!Sections(c, C1, C2, axis, p1, p4, D1, D2)) {
                    flag = -1;
                    return;
                }
            } else {
                D1 = D2 = static_cast<float>(fit.CylOutDia);
                SetOrigin(ks, P);
                SetAxes(ks, L, Perp(L));
            }
            const float form = static_cast<float>(fit.CylOutForm);
            if (ks.AutoRecogOn == -1) {
                st.AutoRecogRec.Type = "CY";
                st.AutoRecogRec.V8 = form;
                return;
            }
            float dia = static_cast<float>(fit.CylOutDia);
            if (cs.ProbeTouched)
                dia = steps::ApproachInside(c, {fit.CylDistMin, fit.CylDistMax}, approachDist)
                          ? dia + st.ProbeDia
                          : dia - st.ProbeDia;
            const float len = static_cast<float>(fit.CylOutLen);
            Check(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z) &&
                      std::isfinite(L.x) && std::isfinite(L.y) && std::isfinite(L.z) &&
                      std::isfinite(dia) && std::isfinite(form) && std::isfinite(len),
                  "Overflow");
            ExtraValues(c, {(D1 + D2) / 2});
            cs.ProbeTouched = false;
            ElemRecord& rec = PushNew(c);
            rec.Type = "CY";
            Put(rec, P);
            rec.V4 = L.x, rec.V5 = L.y, rec.V6 = L.z;
            rec.V7 = dia, rec.V8 = form, rec.V9 = len;
            c.Host().RecordLearnStep();
        });
}

void CalStepCylinderMeasu(CommandCycle& c, int16_t& flag) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    WcsGuard wcs(ks);
    Guarded(
        c, flag,
        [&] {
            const int n = ks.MeasuPtCount;
            CheckCount(n, 6, kernel::kPointBufLast - 1);
            const bool approach = TakeApproach(c, n);
            c.Counters().cs.ProbeTouched = false;
            std::vector<V3> taken;
            for (int i = 1; i <= n; ++i)
                taken.push_back(Pt(ks.PointBuf[static_cast<size_t>(i)]));
            V3 C1, C2, axis;
            V3 p1 = Pt(ks.PointBuf[1]), p4 = Pt(ks.PointBuf[4]);
            float D1 = 0, D2 = 0;
            const bool ok = Sections(c, C1, C2, axis, p1, p4, D1, D2);
            // The level-circle centres replace points 1 and 4.
            if (!ok) {
                flag = -1;
                return;
            }
            Put(ks.PointBuf[1], p1);
            Put(ks.PointBuf[4], p4);
            const V3 O = Origin(ks), Z = ZAxis(ks);
            float V7 = D1, V8 = D2;
            // Only an approach point tells a bore from a shaft: against the
            // touches of both sections, for the step may lie anywhere between
            // them (a probe lifted off a touch of the wider section stands
            // outside the narrower one, bore or shaft).
            if (approach) {
                steps::TouchBand touches;
                for (const V3& p : taken)
                    touches.Add(PointLineDist(ks, p));
                const float dist = PointLineDist(ks, Pt(ks.PointBuf[static_cast<size_t>(n + 1)]));
                const float r =
                    steps::ApproachInside(c, touches, dist) ? st.ProbeDia : -st.ProbeDia;
                V7 = D1 + r, V8 = D2 + r;
            }
            ElemRecord& rec = PushNew(c);
            rec.Type = "CS";
            Put(rec, O);
            rec.V4 = Z.x, rec.V5 = Z.y, rec.V6 = Z.z;
            rec.V7 = V7, rec.V8 = V8, rec.V9 = 0, rec.V10 = Len(C2 - C1);
            c.Host().RecordLearnStep();
        },
        true);
}

void CalConeMeasu(CommandCycle& c, int16_t& flag) {
    AxisFinish(
        c, flag, kernel::kConeMinPtCount,
        [&](const int n, FitArray& x, FitArray& y, FitArray& z, auto& ks, auto& st, auto& cs) {
            kernel::ConeState fit;
            kernel::FitCone(fit, x, y, z, static_cast<int16_t>(n));
            const float residual = static_cast<float>(fit.ConeSqSum);
            if (ks.AutoRecogOn == -1) {
                st.AutoRecogRec.Type = "CO";
                st.AutoRecogRec.V10 = residual;
                return;
            }
            const V3 P{static_cast<float>(fit.ConeAxisX), static_cast<float>(fit.ConeAxisY),
                       static_cast<float>(fit.ConeAxisZ)};
            V3 L{static_cast<float>(fit.ConeDirL), static_cast<float>(fit.ConeDirM),
                 static_cast<float>(fit.ConeDirN)};
            const float angle = static_cast<float>(fit.ConeAngle);
            const float height = static_cast<float>(fit.ConeHeight);
            float dia = static_cast<float>(fit.ConeDia2);

            // The cone's own frame: origin at the axis point, Z along the axis.
            V3 Zc = L;
            kernel::NormalizeVec(Zc.x, Zc.y, Zc.z);
            SetOrigin(ks, P);
            SetAxes(ks, Zc, Perp(Zc));
            const V3 a3 = ToWork(ks, Pt(ks.PointBuf[static_cast<size_t>(n + 1)]));
            const float a = 2 * std::sqrt(a3.x * a3.x + a3.y * a3.y);
            // The cone's diameter at the approach point's level: the first
            // section's, grown (or shrunk) along the axis by the signed
            // distance from it; past the apex it falls below zero, and
            // every point there stands outside.
            const auto coneRadius = [&](float level) {
                return static_cast<float>(fit.ConeDia1) / 2 +
                       (level + height) * std::tan(angle / 2);
            };
            const float cdia = 2 * coneRadius(a3.z);
            const float uncompensated = dia;
            if (cs.ProbeTouched) {
                // The touches as they stand off the cone, each at its own
                // level, brought to the approach point's level.
                steps::TouchBand touches;
                for (int i = 1; i <= n; ++i) {
                    const V3 t = ToWork(ks, Pt(ks.PointBuf[static_cast<size_t>(i)]));
                    touches.Add(std::hypot(t.x, t.y) - coneRadius(t.z) + cdia / 2);
                }
                const float cosHalf = std::cos(angle / 2);
                const float offset = std::fabs(Quot(st.ProbeDia / 2, cosHalf));
                dia =
                    steps::ApproachInside(c, touches, a / 2) ? dia + 2 * offset : dia - 2 * offset;
            }
            Check(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z) &&
                      std::isfinite(L.x) && std::isfinite(L.y) && std::isfinite(L.z) &&
                      std::isfinite(dia) && std::isfinite(angle) && std::isfinite(height) &&
                      std::isfinite(residual),
                  "Overflow");
            ExtraValues(c, {uncompensated});
            cs.ProbeTouched = false;
            ElemRecord& rec = PushNew(c);
            rec.Type = "CO";
            Put(rec, P);
            rec.V4 = L.x, rec.V5 = L.y, rec.V6 = L.z;
            rec.V7 = dia, rec.V8 = angle, rec.V9 = height, rec.V10 = residual;
            c.Host().RecordLearnStep();
        });
}

// ---------------------------------------------------------------------------

bool StartSurfaceGroup(CommandCycle& c, const std::string& code, int16_t HidePanel) {
    return StartSurfaceCommand(c, code, HidePanel);
}

void RegisterSurfaceGroup(CommandFinishTable& table) {
    table.Register(codes::kStepLine, [](CommandCycle& c, int16_t& f) { CalStepLineMeasu(c, f); });
    table.Register(codes::kPlane, [](CommandCycle& c, int16_t& f) { CalPlaneMeasu(c, f); });
    table.Register(codes::kStepPlane, [](CommandCycle& c, int16_t& f) { CalStepPlaneMeasu(c, f); });
    table.Register(codes::kSphere, [](CommandCycle& c, int16_t& f) { CalSphereMeasu(c, f); });
    table.Register(codes::kCylinder, [](CommandCycle& c, int16_t& f) { CalCylinderMeasu(c, f); });
    table.Register(codes::kStepCylinder,
                   [](CommandCycle& c, int16_t& f) { CalStepCylinderMeasu(c, f); });
    table.Register(codes::kCone, [](CommandCycle& c, int16_t& f) { CalConeMeasu(c, f); });
}

} // namespace commands
