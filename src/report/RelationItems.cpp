// Items relating the two newest elements (stack records 1 and 2): position
// differences, angle and distance differences, in-plane and spatial
// distances, relation angles and the orientation deviations.
#include <array>
#include <cmath>

#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/items/AngleDistItems.h"
#include "kernel/items/ExtentItems.h"
#include "kernel/items/ItemGeometry.h"
#include "kernel/items/LinePairDist.h"
#include "platform/basic/Basic.h"
#include "report/ParallelItem.h"
#include "report/ReportRun.h"

namespace report::detail {

namespace {

// The working-plane axes (first, second, normal); X-Y outside 1..4.
void Axes(int16_t workPlane, int& a, int& b, int& n) {
    if (!it::PlaneAxes(workPlane, a, b, n)) a = 0, b = 1, n = 2;
}

bool IsAxis(const ElemRecord& e) {
    return it::IsAxisType(e.Type);
}

// Radius of a circle or arc for LS and LL.
float RimRadius(const ElemRecord& e) {
    // V7 and V10 are used as diameters. Other types give 0, and LS and LL then equal LC.
    if (e.Type == "CI") return e.V7 / 2;
    if (e.Type == "AR") return e.V10 / 2;
    return 0.0f;
}

// The tolerance dialog and texts as the kernel's VT and NN evaluators use
// them; a pending label lands in the report's state.
class HostAdapter : public it::RelationReportHost {
public:
    explicit HostAdapter(ReportRun& r) : r_(r) {}
    int16_t Get_TOL() override { return r_.tol ? 1 : 0; }
    bool RepeatActive() override { return r_.repeat; }
    kernel::TolDialogState& TolDialog() override { return r_.host.TolDialog(); }
    void ShowTolDialogModal() override { r_.host.ShowTolDialogModal(); }
    void SetPendingTolLabel(const std::string& label) override { r_.st.PendingTolLabel = label; }
    std::string MsgText(int16_t number) override { return r_.Msg(number); }
    std::string DecimalFmt() override { return r_.set.DecimalFmt; }
    char DecimalSeparator() override { return r_.set.DecimalSeparator; }

private:
    // A reference, so the adapter must not outlive the run; OrientationItems keeps it as a local.
    ReportRun& r_;
};

} // namespace

// Reports record 1 minus record 2 in work coordinates, first by fixed axis, then in working-plane
// order, then along the host's chosen axis. With none of the seven boxes ticked it returns before
// touching the point buffer.
void DifferenceItems(ReportRun& r) {
    const int boxes[7] = {item::XD, item::YD, item::ZD, item::ID, item::JD, item::KD, item::UD};
    bool any = false;
    for (int b : boxes)
        any = any || r.Ticked(b);
    if (!any) return;

    kernel::KernelState& ks = r.ks;
    std::array<float, 3> d{};
    for (int m = 1; m <= 2; ++m) {
        ElemRecord& buf = ks.PointBuf[m];
        const ElemRecord& e = ks.ElemStack[m];
        // The transform works in place, so the coordinates are copied to the buffer and the stack
        // records keep their machine values.
        buf.V1 = e.V1, buf.V2 = e.V2, buf.V3 = e.V3;
        kernel::MachToWorkPoint(ks, buf.V1, buf.V2, buf.V3);
    }
    d[0] = ks.PointBuf[1].V1 - ks.PointBuf[2].V1;
    d[1] = ks.PointBuf[1].V2 - ks.PointBuf[2].V2;
    d[2] = ks.PointBuf[1].V3 - ks.PointBuf[2].V3;

    const int own[3] = {item::XD, item::YD, item::ZD};
    float* axisHold[3] = {&r.hold.RptValXD, &r.hold.RptValYD, &r.hold.RptValZD};
    for (int a = 0; a < 3; ++a) {
        if (!r.Ticked(own[a])) continue;
        // Names and labels alternate in the message list: axis 0 uses 517 and 518, axis 2 uses 521
        // and 522.
        const int16_t name = static_cast<int16_t>(517 + 2 * a);
        ItemBlock(r, d[a], r.Msg(name), r.Msg(name + 1), r.Msg(name + 1));
        *axisHold[a] = d[a];
    }

    int axes[3];
    const bool planeKnown = it::PlaneAxes(ks.WorkPlane, axes[0], axes[1], axes[2]);
    const int planeBoxes[3] = {item::ID, item::JD, item::KD};
    const char* planeTags[3] = {"ID", "JD", "KD"};
    float* planeHold[3] = {&r.hold.RptValID, &r.hold.RptValJD, &r.hold.RptValKD};
    for (int k = 0; k < 3; ++k) {
        if (!r.Ticked(planeBoxes[k])) continue;
        // As with I, J and K, the plane test guards the index into `axes`, and a difference
        // already reported under its fixed axis gets kNoValue here.
        if (!planeKnown || r.Ticked(own[axes[k]])) {
            *planeHold[k] = kNoValue;
            continue;
        }
        const int a = axes[k];
        const std::string label = r.Msg(static_cast<int16_t>(517 + 2 * a));
        if (r.tol) {
            // The caption names the axis (XD, YD, ZD); the taught line names
            // the plane's own item, so the replay reports the same one.
            r.st.TolCompTag = planeTags[k];
            TolPath(r, label + "  ", r.Pad(d[a]), label + " = ", label);
        } else {
            // Only the printed text loses its sign under SetABS; the held value stays signed.
            r.text += label + " = " + r.Pad(r.set.SetABS ? std::fabs(d[a]) : d[a]) + "\r\n";
        }
        *planeHold[k] = d[a];
    }

    if (r.Ticked(item::UD)) {
        const AxisChoice ax = r.host.EndFaceAxis();
        int a = -1;
        // These are separate tests, so a later match replaces an earlier one, and -1 remains when
        // nothing matches.
        if (ax.Option3D1 && !r.Ticked(item::X)) a = 0;
        if (ax.Option3D2 && !r.Ticked(item::Y)) a = 1;
        if (ax.Option3D3 && !r.Ticked(item::Z)) a = 2;
        if (a < 0) {
            r.hold.RptValUD = kNoValue;
        } else {
            const std::string label = std::string(1, "XYZ"[a]) + "D";
            if (r.tol)
                TolPath(r, label + r.Msg(583), r.Pad(d[a]), label + r.Msg(584), label + r.Msg(584));
            else
                r.text +=
                    label + r.Msg(584) + r.Pad(r.set.SetABS ? std::fabs(d[a]) : d[a]) + "\r\n";
            r.hold.RptValUD = d[a];
        }
    }
}

void AngleDiffItems(ReportRun& r) {
    kernel::KernelState& ks = r.ks;
    // The kernel routines fill slots 1 and 2; slot 0 is not used.
    std::array<float, 3> pair{};
    if (r.Ticked(item::AD)) {
        float a = 0;
        it::CalItemAD(ks, a);
        RadiansItem(r, a, 523, r.hold.RptValAD);
    }
    if (r.Ticked(item::BD)) {
        it::CalItemBD(ks, pair);
        float a = pair[2] - pair[1];
        // Brings a negative difference back into one turn: 0.5 - 6.0 = -5.5 becomes about 0.783.
        if (a < 0) a = static_cast<float>(a + kernel::kTwoPi);
        RadiansItem(r, a, 525, r.hold.RptValBD);
    }
    if (r.Ticked(item::CD)) {
        it::CalItemCD(ks, pair);
        RadiansItem(r, pair[2] - pair[1], 527, r.hold.RptValCD);
    }
    if (r.Ticked(item::LD)) {
        it::CalItemLD(ks, pair);
        const float l = std::fabs(pair[2] - pair[1]);
        LengthItem(r, l, 529, r.hold.RptValLD);
    }
}

// Works out the in-plane distance of the pair and stores LC, LS and LL even when their boxes are
// unticked. It also sets r.bothAxis, which SpatialItems reads, so it must run before that method.
void DistanceItems(ReportRun& r) {
    kernel::KernelState& ks = r.ks;
    if (r.Ticked(item::SD)) {
        std::array<float, 3> pair{};
        it::CalItemSD(ks, pair);
        const float s = std::fabs(pair[2] - pair[1]);
        LengthItem(r, s, 531, r.hold.RptValSD);
    }

    // Work positions (and axis directions) of the pair, kept in the point
    // buffer for the image mark.
    const ElemRecord& e1 = ks.ElemStack[1];
    const ElemRecord& e2 = ks.ElemStack[2];
    for (int m = 1; m <= 2; ++m) {
        ElemRecord& buf = ks.PointBuf[m];
        const ElemRecord& e = ks.ElemStack[m];
        buf.V1 = e.V1, buf.V2 = e.V2, buf.V3 = e.V3;
        kernel::MachToWorkPoint(ks, buf.V1, buf.V2, buf.V3);
        // For other types V4 to V6 of the buffer keep whatever stood there, so the code below may
        // read them only behind axis1 or axis2. The type is not copied either; type tests must go
        // to the stack records.
        if (IsAxis(e)) {
            buf.V4 = e.V4, buf.V5 = e.V5, buf.V6 = e.V6;
            kernel::MachToWorkDir(ks, buf.V4, buf.V5, buf.V6);
        }
    }
    const bool axis1 = IsAxis(e1), axis2 = IsAxis(e2);
    r.bothAxis = axis1 && axis2;
    int ia, ib, in;
    Axes(ks.WorkPlane, ia, ib, in);
    const ElemRecord& b1 = ks.PointBuf[1];
    const ElemRecord& b2 = ks.PointBuf[2];
    // Picks the coordinates of the working plane: with ia 0 and ib 1 these are V1 and V2 of each
    // buffer record.
    const float a1 = b1.V(1 + ia), bb1 = b1.V(1 + ib), a2 = b2.V(1 + ia), bb2 = b2.V(1 + ib);

    float d = 0;
    if (!axis1 && !axis2) {
        const double da = static_cast<double>(a1) - a2, db = static_cast<double>(bb1) - bb2;
        d = static_cast<float>(std::sqrt(da * da + db * db));
    } else if (axis1 && !axis2) {
        // In-plane cross product of the offset and the line's direction. It is the perpendicular
        // distance when the in-plane direction has length 1: a line through (0, 0) along (1, 0)
        // and a point (5, 3) give 5 * 0 - 3 * 1 = -3. The sign is dropped further down.
        d = (a2 - a1) * b1.V(4 + ib) - (bb2 - bb1) * b1.V(4 + ia);
    } else if (!axis1 && axis2) {
        d = (a1 - a2) * b2.V(4 + ib) - (bb1 - bb2) * b2.V(4 + ia);
    } else {
        int16_t kind = 0;
        it::CalLinePairDist(ks, r.panel, d, kind);
        // Written only for a pair of axes; after any other pair the state keeps the kind stored
        // before.
        r.st.LinePairDistKind = kind;
    }
    const float radii = RimRadius(e1) + RimRadius(e2);
    d = std::fabs(d);
    // Nearest and farthest rim distances: circles of diameter 10 and 6 with centres 20 apart have
    // radii adding to 8, so LS is 12 and LL 28. With centres only 5 apart LS is 3, as the sign is
    // lost.
    const float ls = std::fabs(d - radii);
    const float ll = std::fabs(d + radii);
    r.st.LastMeasuDist = d;
    r.hold.RptValLC = d;
    r.hold.RptValLS = ls;
    r.hold.RptValLL = ll;

    if (r.Ticked(item::LC)) {
        // End points of the distance on the camera image: the two positions,
        // or a position and its foot on the other element's line. A pair of
        // lines, or a line normal to the working plane, has no such points.
        if (!r.bothAxis) {
            std::array<float, 3> p{b1.V1, b1.V2, b1.V3}, q{b2.V1, b2.V2, b2.V3};
            bool ok = true;
            // Moves `onLine` from the line's base point to the foot of the perpendicular from
            // `from`. Only the two in-plane coordinates change; the third stays that of the base
            // point.
            auto foot = [&](std::array<float, 3>& onLine, const std::array<float, 3>& from,
                            const ElemRecord& line) {
                const float da = line.V(4 + ia), db = line.V(4 + ib);
                const float len2 = da * da + db * db;
                // The line stands normal to the working plane and has no in-plane direction;
                // leaving here avoids a division by zero and drops the mark, while LC is still
                // reported.
                if (len2 == 0) {
                    ok = false;
                    return;
                }
                // Dividing by the squared length makes the foot right for a direction of any
                // length: base (0, 0), direction (2, 0) and point (5, 3) give u = 10 / 4 = 2.5 and
                // the foot (5, 0).
                const float u =
                    ((from[ia] - onLine[ia]) * da + (from[ib] - onLine[ib]) * db) / len2;
                onLine[ia] += u * da;
                onLine[ib] += u * db;
            };
            if (axis1) foot(p, q, b1);
            if (axis2) {
                // The second element's foot comes first, the newest position second.
                std::array<float, 3> f{b2.V1, b2.V2, b2.V3};
                foot(f, p, b2);
                // The position must move to q before p is overwritten with the foot, or it would
                // be lost.
                q = p;
                p = f;
            }
            if (ok) {
                // The points were formed in work coordinates; both are turned back in place to
                // machine coordinates, which is what the mark is given.
                kernel::WorkToMachPoint(ks, p[0], p[1], p[2]);
                kernel::WorkToMachPoint(ks, q[0], q[1], q[2]);
                r.host.AddDistanceMark(p, q, d);
            }
        }
        ItemBlock(r, d, r.Msg(533), r.Msg(534), r.Msg(534));
    }
    if (r.Ticked(item::LS)) ItemBlock(r, ls, r.Msg(535), r.Msg(536), r.Msg(536));
    if (r.Ticked(item::LL)) ItemBlock(r, ll, r.Msg(537), r.Msg(538), r.Msg(538));
}

// Finds the spatial distance between a point or sphere and a point, sphere, axis or plane,
// straight from the stack records without the work transform. Two axes, or a pair with no mode,
// return early and leave the held SC, SS and SL as they were.
void SpatialItems(ReportRun& r) {
    if (r.bothAxis) return;
    const ElemRecord& e1 = r.ks.ElemStack[1];
    const ElemRecord& e2 = r.ks.ElemStack[2];
    const std::string& t1 = e1.Type;
    const std::string& t2 = e2.Type;
    const bool pt1 = t1 == "PT", pt2 = t2 == "PT", sp1 = t1 == "SP", sp2 = t2 == "SP";
    const bool ax1 = IsAxis(e1), ax2 = IsAxis(e2);
    const bool pl1 = t1 == "PL", pl2 = t2 == "PL";
    // Only a sphere has a radius here, so SS and SL equal SC when neither element is one.
    auto radius = [](const ElemRecord& e) { return e.Type == "SP" ? e.V4 / 2 : 0.0f; };

    enum { kNone, kLine, kPoints, kPlane } mode = kNone;
    const ElemRecord* from = nullptr; // point or sphere measured from
    const ElemRecord* ref = nullptr;  // point, line or plane measured to
    if ((pt1 || sp1) && ax2) {
        mode = kLine, from = &e1, ref = &e2;
    } else if (ax1 && (pt2 || sp2)) {
        // Roles are swapped so that `ref` holds the line or plane in either order of measuring,
        // and one formula per mode is enough.
        mode = kLine, from = &e2, ref = &e1;
    } else if ((pt1 || sp1) && (pt2 || sp2)) {
        mode = kPoints, from = &e2, ref = &e1;
    } else if ((pt1 || sp1) && pl2) {
        mode = kPlane, from = &e1, ref = &e2;
    } else if (pl1 && (pt2 || sp2)) {
        mode = kPlane, from = &e2, ref = &e1;
    }
    if (mode == kNone) return;

    const float rsum = radius(e1) + radius(e2);
    float e = 0;
    if (mode == kLine) {
        float y0 = from->V2, z0 = from->V3, l = ref->V4, m = ref->V5, n = ref->V6;
        float x1 = ref->V1, y1 = ref->V2, z1 = ref->V3;
        e = it::PointLineDist(from->V1, y0, z0, l, m, n, x1, y1, z1);
    } else if (mode == kPoints) {
        const double dx = static_cast<double>(from->V1) - ref->V1;
        const double dy = static_cast<double>(from->V2) - ref->V2;
        const double dz = static_cast<double>(from->V3) - ref->V3;
        e = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    } else {
        // Signed: positive behind the plane, against its normal.
        e = (ref->V1 - from->V1) * ref->V4 + (ref->V2 - from->V2) * ref->V5 +
            (ref->V3 - from->V3) * ref->V6;
    }
    r.hold.RptValSC = e;
    // Unlike LS, this keeps its sign: two spheres with radii adding to 8 and centres 5 apart give
    // -3, an overlap.
    r.hold.RptValSS = e - rsum;
    r.hold.RptValSL = e + rsum;
    if (r.Ticked(item::SC)) ItemBlock(r, r.hold.RptValSC, r.Msg(539), r.Msg(540), r.Msg(540));
    if (r.Ticked(item::SS)) ItemBlock(r, r.hold.RptValSS, r.Msg(541), r.Msg(542), r.Msg(542));
    if (r.Ticked(item::SL)) ItemBlock(r, r.hold.RptValSL, r.Msg(543), r.Msg(544), r.Msg(544));
}

// Angle between two lines seen from their crossing point, worked out in X and Y of the stack
// records. It returns false and leaves `angle` unchanged when the system cannot be solved, as with
// parallel lines. WorkMatrix is overwritten.
bool CalLastTwoAngle(kernel::KernelState& ks, float& angle) {
    const ElemRecord& r1 = ks.ElemStack[1];
    const ElemRecord& r2 = ks.ElemStack[2];
    float i1 = r1.V4, j1 = r1.V5, k1 = r1.V6;
    float i2 = r2.V4, j2 = r2.V5, k2 = r2.V6;
    kernel::NormalizeVec(i1, j1, k1);
    kernel::NormalizeVec(i2, j2, k2);
    const float x1 = r1.V1, y1 = r1.V2, x2 = r2.V1, y2 = r2.V2;
    auto& m = ks.WorkMatrix;
    // Each row is the line equation i * y - j * x = i * y1 - j * x1, with y and -x as the
    // unknowns. That is why the solution column is read back as cy from row 1 and as -cx from row
    // 2. A line through (0, 2) along X and one through (3, 0) along Y give right-hand sides 2 and
    // -3, so the crossing is (3, 2).
    m[1][1] = i1, m[1][2] = j1, m[1][3] = i1 * y1 - j1 * x1;
    m[2][1] = i2, m[2][2] = j2, m[2][3] = i2 * y2 - j2 * x2;
    if (!kernel::SolveLinearSysQuiet(ks, 2)) return false;
    const float cx = -m[2][3], cy = m[1][3];
    // Each ray runs from the crossing to the point half of V7 along its line, so the side on which
    // the element lies counts and not the sense of its stored direction. Rays along (1, 0) and
    // (-0.5, 0.866) give 120 degrees, even if the stored directions are 60 apart.
    float w1x = x1 + i1 * r1.V7 / 2 - cx, w1y = y1 + j1 * r1.V7 / 2 - cy, w1z = k1;
    float w2x = x2 + i2 * r2.V7 / 2 - cx, w2y = y2 + j2 * r2.V7 / 2 - cy, w2z = k2;
    kernel::NormalizeVec(w1x, w1y, w1z);
    kernel::NormalizeVec(w2x, w2y, w2z);
    double c = static_cast<double>(w1x) * w2x + static_cast<double>(w1y) * w2y;
    angle = kernel::ArcCosRound(c);
    return true;
}

void RelationAngleItems(ReportRun& r) {
    kernel::KernelState& ks = r.ks;
    const ElemRecord& e1 = ks.ElemStack[1];
    const ElemRecord& e2 = ks.ElemStack[2];
    if (r.Ticked(item::CA) || r.Ticked(item::CA2)) {
        int ia, ib, in;
        Axes(ks.WorkPlane, ia, ib, in);
        const it::Vec3f d1 = it::WorkDir(ks, e1), d2 = it::WorkDir(ks, e2);
        float alpha = kernel::CalVecAngle(d1[ia], d1[ib]) - kernel::CalVecAngle(d2[ia], d2[ib]);
        // Keeps the difference within one turn: 10 - 350 = -340 degrees becomes 20.
        if (alpha < 0) alpha = static_cast<float>(alpha + kernel::kTwoPi);
        // CA2 replaces the angle found above, so with both boxes ticked a single value is
        // reported. If the lines have no crossing, the failure is shown and the plain CA angle is
        // still reported.
        if (r.Ticked(item::CA2) && !CalLastTwoAngle(ks, alpha)) r.host.ShowSolverFailure();
        RadiansItem(r, alpha, 545, r.hold.RptValCA);
    }
    if (r.Ticked(item::WA)) {
        // Spatial angle from the machine directions, independent of the working plane. Both must
        // have length 1 for the sum to be a cosine.
        const double c = static_cast<double>(e1.V4) * e2.V4 + static_cast<double>(e1.V5) * e2.V5 +
                         static_cast<double>(e1.V6) * e2.V6;
        int err = 0;
        const double deg = Degrees(ArcCosChecked(c, err));
        CheckedAngleItem(r, deg, err, true, 547, r.hold.RptValWA);
    }
}

// The three evaluators add their own lines to the report text, so the calls fix the order PA, VT,
// NN. The values start at 0 because EvalItemPA writes nothing when its box is unticked, and the
// held PA is then 0.
void OrientationItems(ReportRun& r) {
    HostAdapter adapter(r);
    float pa = 0, vt = 0, nn = 0;
    EvalItemPA(r.ks, r.panel, adapter, r.text, pa);
    r.hold.RptValPA = std::fabs(pa);
    int16_t outFlag = 0;
    it::EvalItemVT(r.ks, r.panel, adapter, outFlag, r.text, vt);
    r.hold.RptValVT = std::fabs(vt);
    it::EvalItemNN(r.ks, r.panel, adapter, outFlag, r.text, nn);
    r.hold.RptValNN = std::fabs(nn);
}

} // namespace report::detail
