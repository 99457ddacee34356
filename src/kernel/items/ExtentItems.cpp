/*
 * Measures how far stack record 1 reaches in the working plane, and how record 2 lies relative to
 * record 1, from the positions, directions and lengths held in the element stack. Directions are
 * first turned into work coordinates; a length, or a number typed in the item's box in its place,
 * is then weighted by a cosine or by SinAcos to get its part along or across an axis. The
 * single-element items only write `out`. The two relation items also pass their value to
 * RelationText, which extends the report or hands over to the tolerance dialog.
 */
#include "kernel/items/ExtentItems.h"

#include <algorithm>
#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/NumberText.h"
#include "kernel/Solver.h"
#include "kernel/Tolerance.h"
#include "kernel/items/ItemGeometry.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace kernel::items {

namespace pb = platform::basic;

namespace {

// sin of the rounded arc cosine of |c|.
double SinAcos(double c) {
    // Dropping the sign is harmless because opposite directions have the same sine: 0.6 and -0.6
    // both give 0.8. With the cosine to an axis as input, the result is the share of a length
    // lying across that axis.
    double x = std::fabs(c);
    return std::sin(ArcCosRound(x));
}

bool IsOneOf(const std::string& t, std::initializer_list<const char*> types) {
    for (const char* x : types)
        if (t == x) return true;
    return false;
}

Vec3d Scaled(const Vec3d& a, double k) {
    return {a[0] * k, a[1] * k, a[2] * k};
}
Vec3d Plus(const Vec3d& a, const Vec3d& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3d Minus(const Vec3d& a, const Vec3d& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3d ToD(float x, float y, float z) {
    return {x, y, z};
}

// The in-plane pair of a work direction, normalised to unit length in the
// plane afterwards; `inPlaneLength` is its length before.
bool InPlaneUnit(int16_t plane, const Vec3d& d, double& du, double& dv, double& inPlaneLength) {
    if (!InPlane(plane, d, du, dv)) return false;
    inPlaneLength = std::sqrt(du * du + dv * dv);
    // A direction normal to the working plane has no in-plane length; du and dv then stay 0
    // instead of being divided by zero, and the caller still gets true.
    if (inPlaneLength != 0) {
        du /= inPlaneLength;
        dv /= inPlaneLength;
    }
    return true;
}

// A plane record's three directions in work coordinates, unit length:
// n the normal, e the first extent direction, f = n x e (formed in machine
// coordinates).
struct PlaneDirs {
    Vec3d n, e, f;
};
// In a plane record V4..V6 hold n and V7..V9 hold e; the evaluators pair e with length V10, f with
// V11 and n with V12, so the order of the returned directions must stay as it is.
PlaneDirs PlaneDirections(const KernelState& ks, const ElemRecord& r) {
    const Vec3d n = ToD(r.V4, r.V5, r.V6);
    const Vec3d e = ToD(r.V7, r.V8, r.V9);
    return {ToWorkUnitD(ks, n), ToWorkUnitD(ks, e), ToWorkUnitD(ks, Cross(n, e))};
}

// With the setting at anything but 1 the term becomes 0, so the callers can add it without a
// branch of their own.
float ExtraTerm(const ElemRecord& r, float value) {
    return ReadCalAddF() == 1 ? value : 0.0f;
}

// The text steps of VT and NN once the value is formed.
// A line's or an axis element's extent terms along the first in-plane
// axis: du its direction's component there, `length` its length in the
// plane (the typed one when given), `extra` a line's extra term.
struct AxisExtent {
    double du = 0;
    double length = 0;
    float extra = 0;
    bool line = false;
};

// The result of InPlaneUnit is not looked at here, so callers must first have tested the working
// plane, as V and P do with PlaneAxes.
AxisExtent AxisExtentOf(const KernelState& ks, const ElemRecord& r, std::optional<double> typed) {
    const Vec3d d = WorkDirUnitD(ks, r);
    double du, dv, planeLen;
    InPlaneUnit(ks.WorkPlane, d, du, dv, planeLen);
    AxisExtent a;
    a.du = du;
    a.line = r.Type == "LI";
    // A stored length is shortened to its in-plane part, a typed one is taken as already in-plane.
    // Direction (0.6, 0, 0.8) with length 50 in X-Y gives 30, but a typed 50 stays 50; du is 1 in
    // both cases.
    a.length = typed ? *typed : planeLen * (a.line ? r.V7 : AxisLength(r));
    if (a.line) a.extra = ExtraTerm(r, r.V8);
    return a;
}

void RelationText(RelationReportHost& host, float value, int16_t labelMsg, int16_t captionMsg,
                  std::string& resultText) {
    const std::string valueText = pb::CStr(value);
    const std::string fmt = host.DecimalFmt();
    const char sep = host.DecimalSeparator();
    if (host.Get_TOL() == 1) {
        TolDialogState& dlg = host.TolDialog();
        dlg.pnl3dMeasuName = host.MsgText(captionMsg);
        dlg.txtMeasuValue = PadNumText(valueText, fmt, sep);
        // The value must be in the dialog before it is shown, and the judgement can be read only
        // after the modal call returns. While a part program runs no dialog opens: only the label
        // is stored and `resultText` stays unchanged.
        if (!host.RepeatActive()) {
            host.ShowTolDialogModal();
            resultText += host.MsgText(labelMsg) + dlg.txtTolJudgeResult;
        } else {
            host.SetPendingTolLabel(host.MsgText(labelMsg));
        }
        return;
    }
    resultText += host.MsgText(labelMsg) + PadNumText(valueText, fmt, sep) + "\r\n";
}

} // namespace

// None means "use the record's own length", so a typed 0 is different from an empty box: it is a
// real length of 0.
std::optional<double> TypedNumber(const std::string& box) {
    if (!pb::IsNumeric(box)) return std::nullopt;
    return pb::ValChecked(pb::Trim(box));
}

int16_t ReadCalAddF() {
    // Any whole number (only 1 adds the terms); a value no 16-bit number can
    // be reads as 1 and is told once.
    const std::string text =
        platform::profile::GetPrivateProfileString("SYSTEM", "CalAddF", "1", 21, "Tav25D.INI");
    const auto v = pb::ValChecked(pb::Replace(text, " ", ""));
    const auto whole = v ? pb::CheckedInt16(*v) : std::nullopt;
    return static_cast<int16_t>(
        platform::profile::CheckedSetting("Tav25D.INI", "SYSTEM", "CalAddF", text, whole, 1));
}

void CalItemN(KernelState& ks, const MeasuPanelState& panel, float& out) {
    const ElemRecord& r = ks.ElemStack[1];
    if (!IsOneOf(r.Type, {"CO", "LI", "CY", "CS"})) {
        out = 0.0f;
        return;
    }
    const Vec3f p = WorkPos(ks, r);
    Vec3f d = WorkDir(ks, r);
    NormalizeVec(d[0], d[1], d[2]);
    const auto typed = TypedNumber(panel.TxtN);
    // The typed number is a length along the axis in space, unlike in V and P, where it replaces
    // the in-plane length.
    const float len = typed ? static_cast<float>(*typed) : AxisLength(r);
    const Vec3f q{p[0] + len * d[0], p[1] + len * d[1], p[2] + len * d[2]};
    float pu, pv, qu, qv;
    // Without an in-plane pair for the working plane `out` keeps its old value, whereas a type
    // without an axis sets it to 0.
    if (!InPlane(ks.WorkPlane, p, pu, pv) || !InPlane(ks.WorkPlane, q, qu, qv)) return;
    const float r1 = std::sqrt(pu * pu + pv * pv);
    const float r2 = std::sqrt(qu * qu + qv * qv);
    // Radii count from the work origin. In X-Y, an axis from (3, 4, 0) along X with length 5 ends
    // at (8, 4, 0): radii 5 and about 8.94, so the result is about 17.89.
    out = r1 > r2 ? 2 * r1 : 2 * r2;
}

void CalItemV(KernelState& ks, const MeasuPanelState& panel, float& out) {
    const ElemRecord& r = ks.ElemStack[1];
    const auto typed = TypedNumber(panel.TxtV);
    int iu, iv, in;
    if (!PlaneAxes(ks.WorkPlane, iu, iv, in)) return;

    if (r.Type == "PL") {
        PlaneDirs pd = PlaneDirections(ks, r);
        const float g = ExtraTerm(r, r.V12);
        const Vec3d& n = pd.n;
        Vec3d w{};
        // w is the working plane's normal crossed with n, so it runs along the line in which the
        // two planes meet.
        switch (in) {
        case 2:
            w = {-n[1], n[0], 0};
            break; // X-Y and the inclined plane
        case 0:
            w = {0, -n[2], n[1]};
            break; // Y-Z
        case 1:
            w = {n[2], 0, -n[0]};
            break; // Z-X
        }
        w = UnitD(w);
        // Clearing the component along the working plane's normal projects the three directions
        // into the plane; their remaining lengths then shorten V10, V11 and g below.
        pd.n[in] = pd.e[in] = pd.f[in] = 0;
        // No trace exists when the plane is parallel to the working plane; the larger side is
        // taken and a typed number has no effect.
        if (IsZero(w)) {
            out = std::max(r.V10, r.V11);
            return;
        }
        double result = 0;
        const std::pair<const Vec3d*, float> terms[] = {{&pd.e, r.V10}, {&pd.f, r.V11}, {&pd.n, g}};
        for (const auto& [vec, factor] : terms) {
            // A typed number replaces the length of all three terms. Without one, n = (0.6, 0,
            // 0.8), e = (0.8, 0, -0.6) and V10 = 50 in X-Y give w along Y: e adds 40, f lies along
            // w and adds 0, n adds 0.6 g.
            const double len = typed ? *typed : Length(*vec) * factor;
            result += len * SinAcos(Dot(w, UnitD(*vec)));
        }
        out = static_cast<float>(result);
        return;
    }
    if (!IsOneOf(r.Type, {"LI", "CY", "CO", "CS"})) return;
    const AxisExtent a = AxisExtentOf(ks, r, typed);
    // A line's extra term lies across its direction, so it takes the sine where the length takes
    // the cosine: du 0.6, length 50 and extra 10 give 30 + 8 = 38.
    out = static_cast<float>(a.line ? std::fabs(a.du) * a.length + SinAcos(a.du) * a.extra
                                    : std::fabs(a.du) * a.length);
}

void CalItemP(KernelState& ks, const MeasuPanelState& panel, float& out) {
    const ElemRecord& r = ks.ElemStack[1];
    int iu, iv, in;
    if (!PlaneAxes(ks.WorkPlane, iu, iv, in)) return;

    if (r.Type == "PL") {
        const PlaneDirs pd = PlaneDirections(ks, r);
        const float g = ExtraTerm(r, r.V12);
        // Each side adds its component along the working plane's normal, which gives the height of
        // the box. With e = (0.8, 0, -0.6) and V10 = 50 in X-Y, that side adds 30. TxtP is not
        // used for a plane.
        out = static_cast<float>(std::fabs(pd.n[in]) * g + std::fabs(pd.e[in]) * r.V10 +
                                 std::fabs(pd.f[in]) * r.V11);
        return;
    }
    if (!IsOneOf(r.Type, {"LI", "CY", "CO", "CS"})) return;
    const AxisExtent a = AxisExtentOf(ks, r, TypedNumber(panel.TxtP));
    // Sine and cosine change places against V because this is the other in-plane axis: du 0.6,
    // length 50 and extra 10 give 6 + 40 = 46.
    out = static_cast<float>(a.line ? std::fabs(a.du) * a.extra + SinAcos(a.du) * a.length
                                    : SinAcos(a.du) * a.length);
}

void EvalItemNN(KernelState& ks, const MeasuPanelState& panel, RelationReportHost& host,
                int16_t& outFlag, std::string& resultText, float& out) {
    if (!panel.Check3D(item::NN)) return;
    const ElemRecord& r1 = ks.ElemStack[1];
    const ElemRecord& r2 = ks.ElemStack[2];
    // The order of the records matters: record 1 supplies an endless line, record 2 the two ends
    // measured from it. For other pairs the report below still uses `out`, so the caller must pass
    // it in with a value.
    if (IsOneOf(r1.Type, {"CO", "LI", "CY", "CS"}) && IsOneOf(r2.Type, {"CO", "LI", "CY", "CS"})) {
        const Vec3f p1 = WorkPos(ks, r1);
        Vec3f d1 = WorkDir(ks, r1);
        NormalizeVec(d1[0], d1[1], d1[2]);
        const Vec3f p2 = WorkPos(ks, r2);
        Vec3f d2 = WorkDir(ks, r2);
        NormalizeVec(d2[0], d2[1], d2[2]);
        const auto typed = TypedNumber(panel.TxtNN);
        const float len = typed ? static_cast<float>(*typed) : AxisLength(r2);
        // Distance of an end of record 2's axis from record 1's axis line.
        auto dist = [&](const Vec3f& x) {
            const Vec3f a{x[0] - p1[0], x[1] - p1[1], x[2] - p1[2]};
            // t is the part of a along the axis, and taking it away leaves the perpendicular
            // offset. This holds only because d1 was normalised above.
            const float t = d1[0] * a[0] + d1[1] * a[1] + d1[2] * a[2];
            const Vec3f o{a[0] - t * d1[0], a[1] - t * d1[1], a[2] - t * d1[2]};
            return std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
        };
        const float dA = dist(p2);
        const float dB = dist({p2[0] + len * d2[0], p2[1] + len * d2[1], p2[2] + len * d2[2]});
        out = dA > dB ? 2 * dA : 2 * dB;
    }
    if (outFlag == 0) outFlag = 1;
    RelationText(host, out, 633, 1093, resultText);
}

void EvalItemVT(KernelState& ks, const MeasuPanelState& panel, RelationReportHost& host,
                int16_t& outFlag, std::string& resultText, float& out) {
    if (!panel.Check3D(item::VT)) return;
    if (outFlag == 0) outFlag = 1;
    float result = 0;
    const ElemRecord& r1 = ks.ElemStack[1];
    const ElemRecord& r2 = ks.ElemStack[2];
    const auto typed = TypedNumber(panel.TxtVT);
    // Used only in the branches where record 2 is a line, cylinder or cone type; in a plane record
    // V9 is a component of e, not a length.
    const float len2 = typed ? static_cast<float>(*typed) : (r2.Type == "LI" ? r2.V7 : r2.V9);
    const bool axis1 = IsOneOf(r1.Type, {"LI", "CO", "CY"});

    // Corner vectors of a plane record in work coordinates: H1 e, H2 f, their sum.
    auto corners = [&](const ElemRecord& pl, Vec3d& h, std::array<Vec3d, 4>& P) {
        const PlaneDirs pd = PlaneDirections(ks, pl);
        h = pd.n;
        P[0] = Scaled(pd.e, pl.V10);
        P[1] = Scaled(pd.f, pl.V11);
        P[2] = Plus(P[0], P[1]);
        P[3] = Scaled(pd.n, pl.V12);
    };

    if (r1.Type == "PL" && r2.Type == "PL") {
        // The cross product of the normals is the line where the planes meet. It is zero for
        // parallel planes, which have no such line, so the larger side of record 2 is used.
        const Vec3d cMach = Cross(ToD(r1.V4, r1.V5, r1.V6), ToD(r2.V4, r2.V5, r2.V6));
        if (IsZero(cMach)) {
            result = std::max(r2.V10, r2.V11);
        } else {
            const Vec3d h1 = WorkDirUnitD(ks, r1);
            const Vec3d c = ToWorkUnitD(ks, cMach);
            Vec3d h2;
            std::array<Vec3d, 4> P;
            corners(r2, h2, P);
            for (auto& v : P)
                v = Minus(v, Scaled(h1, Dot(h1, v))); // onto record 1's plane
            // The projected thickness vector must be saved before its slot is reused for the
            // second diagonal. The loop then covers both sides and both diagonals, and the largest
            // part across the meeting line wins; the thickness is added once afterwards.
            const Vec3d P5 = P[3];
            P[3] = Minus(P[1], P[0]);
            for (const auto& v : P) {
                const double len = typed ? *typed : Length(v);
                const float value = static_cast<float>(len * SinAcos(Dot(c, UnitD(v))));
                if (value > result) result = value;
            }
            const double len5 = typed ? *typed : Length(P5);
            result = static_cast<float>(result + len5 * SinAcos(Dot(c, UnitD(P5))));
        }
    } else if (IsOneOf(r2.Type, {"CY", "CO"}) && r1.Type == "PL") {
        const Vec3d d2 = WorkDirUnitD(ks, r2);
        const Vec3d h1 = WorkDirUnitD(ks, r1);
        // h1 is a normal, so the sine gives the part of the axis lying in record 1's plane; an
        // axis parallel to that normal gives 0.
        result = static_cast<float>(len2 * SinAcos(Dot(d2, h1)));
    } else if (r2.Type == "LI" && r1.Type == "PL") {
        const Vec3d d2 = WorkDirUnitD(ks, r2);
        const Vec3d h1 = WorkDirUnitD(ks, r1);
        const double c = Dot(d2, h1);
        result = static_cast<float>(std::fabs(c) * r2.V8 + len2 * SinAcos(c));
    } else if (axis1 && r2.Type == "PL") {
        const Vec3d a1 = WorkDirUnitD(ks, r1);
        Vec3d h2;
        std::array<Vec3d, 4> P;
        corners(r2, h2, P);
        if (IsZero(a1)) {
            result = r2.V11;
        } else {
            // Both limits start at 0 because the corner the vectors start from is itself a corner
            // of the plane. Dots of 30, -10 and their sum 20 give 30 - (-10) = 40. P[3], the
            // thickness, is left out of the loop and added separately.
            double hi = 0, lo = 0;
            for (int k = 0; k < 3; ++k) {
                const double v = Dot(a1, P[k]);
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
            result = static_cast<float>(std::fabs(Dot(h2, a1)) * r2.V12 + (hi - lo));
        }
    } else if (IsOneOf(r2.Type, {"CY", "CO"}) && axis1) {
        const Vec3d d1 = WorkDirUnitD(ks, r1);
        const Vec3d d2 = WorkDirUnitD(ks, r2);
        result = static_cast<float>(len2 * std::fabs(Dot(d2, d1)));
    } else if (r2.Type == "LI" && axis1) {
        const Vec3d d1 = WorkDirUnitD(ks, r1);
        const Vec3d d2 = WorkDirUnitD(ks, r2);
        const double c = Dot(d2, d1);
        result = static_cast<float>(len2 * std::fabs(c) + r2.V8 * SinAcos(c));
    }
    // Pairs that matched no branch arrive here with 0 and are reported like the others.
    out = result;
    RelationText(host, out, 632, 1092, resultText);
}

float PointLineDist(float x0, float& y0, float& z0, float& l, float& m, float& n, float& x1,
                    float& y1, float& z1) {
    // Widening one operand makes the subtraction 64-bit, so small differences between large
    // coordinates are not rounded to 32 bits. The reference arguments are only read.
    const double ax = static_cast<double>(x1) - x0;
    const double ay = static_cast<double>(y1) - y0;
    const double az = static_cast<double>(z1) - z0;
    const double cx = ay * n - az * m;
    const double cy = az * l - ax * n;
    const double cz = ax * m - ay * l;
    return static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz));
}

} // namespace kernel::items
