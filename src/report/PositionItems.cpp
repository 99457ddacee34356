// Items of the newest element alone: position (X Y Z I J K), position check
// and chosen coordinate (H U), polar and angular values (A B C W Q L S).
#include <cmath>

#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/items/AngleDistItems.h"
#include "kernel/items/ItemGeometry.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "report/ReportRun.h"

namespace report::detail {

namespace {

const char kCrLf[] = "\r\n";

// In-plane pair (u, v) of a work vector; X-Y for a working plane outside 1..4.
template <class T> void PlanePair(int16_t workPlane, const std::array<T, 3>& p, T& u, T& v) {
    if (!it::InPlane(workPlane, p, u, v)) {
        u = p[0];
        v = p[1];
    }
}

const char* AxisLetter(int axis) {
    static const char* letters[] = {"X", "Y", "Z"};
    return letters[axis];
}

} // namespace

// Stores the work position in the kernel state whether or not a box is ticked, then reports it
// twice over: by fixed axis X, Y, Z and by working-plane order I, J, K.
void PositionItems(ReportRun& r) {
    const it::Vec3f p = it::WorkPos(r.ks, r.ks.ElemStack[1]);
    r.ks.WorkPtX = p[0], r.ks.WorkPtY = p[1], r.ks.WorkPtZ = p[2];
    const int own[3] = {item::X, item::Y, item::Z};
    const int16_t names[3] = {489, 490, 491};
    const int16_t labels[3] = {580, 581, 582};
    for (int a = 0; a < 3; ++a)
        if (r.Ticked(own[a]))
            ItemBlock(r, p[a], r.Msg(names[a]), r.Msg(labels[a]), r.Msg(labels[a]));

    // I, J, K: the same coordinates in working-plane order, each reported only
    // when its axis has no line of its own.
    int axes[3];
    const bool planeKnown = it::PlaneAxes(r.ks.WorkPlane, axes[0], axes[1], axes[2]);
    const int boxes[3] = {item::I, item::J, item::K};
    float* holders[3] = {&r.hold.RptValI, &r.hold.RptValJ, &r.hold.RptValK};
    const char* tags[3] = {"I ", "J ", "K "};
    for (int k = 0; k < 3; ++k) {
        if (!r.Ticked(boxes[k])) continue;
        // The plane test must come first: `axes` has no initial value and may serve as an index
        // only when the plane is known. If K stands for Y and the Y box is ticked, K is set to
        // kNoValue.
        if (!planeKnown || r.Ticked(own[axes[k]])) {
            *holders[k] = kNoValue;
            continue;
        }
        const std::string letter = AxisLetter(axes[k]);
        const float v = p[axes[k]];
        // The tag is set before TolPath runs, so that the state already names I, J or K rather
        // than the axis letter.
        if (r.tol) {
            r.st.TolCompTag = tags[k];
            TolPath(r, letter + r.Msg(583), r.Pad(v), letter + r.Msg(584), letter + r.Msg(584));
        } else {
            // SetABS changes only the printed number; the holder below keeps the sign, so -2.5
            // prints as 2.5 and is held as -2.5.
            r.text += letter + r.Msg(584) + r.Pad(r.set.SetABS ? std::fabs(v) : v) + kCrLf + kCrLf;
        }
        *holders[k] = v;
    }
}

// H compares the in-plane position with nominals entered in a modal dialog; U reports one
// coordinate along the axis the host has chosen.
void CheckItems(ReportRun& r) {
    const ElemRecord& r1 = r.ks.ElemStack[1];
    if (r.Ticked(item::H)) {
        const it::Vec3f p = it::WorkPos(r.ks, r1);
        float mi, mj;
        PlanePair(r.ks.WorkPlane, p, mi, mj);
        ReportValues& out = r.st.Values;
        out.RptValHMeasI = mi;
        out.RptValHMeasJ = mj;
        NominalPosDialog& dlg = r.st.NewMeasu;
        dlg.txtMeasuValuei = pb::Str(mi);
        // The nominals start as the measured values in a one-decimal format, so the operator edits
        // a near value instead of an empty field.
        dlg.txtNominali = pb::Format(mi, " 0.0");
        dlg.txtMeasuValuej = pb::Str(mj);
        dlg.txtNominalj = pb::Format(mj, " 0.0");
        // Cleared before the dialog opens, so a -1 left by an earlier check cannot print lines for
        // this one.
        dlg.NewMeasuOK = 0;
        r.host.ShowNominalPosModal(dlg);

        // A nominal that does not read (the dialog was cancelled with it) is
        // reported as no judgement at all.
        const auto Ni = pb::ValChecked(dlg.txtNominali, pb::kCoordinateRange);
        const auto Nj = pb::ValChecked(dlg.txtNominalj, pb::kCoordinateRange);
        if (!Ni || !Nj) dlg.NewMeasuOK = 0;
        // An unreadable nominal falls back on the measured value, which makes that axis add
        // nothing to the deviation. The stored report values are still filled, but the cleared
        // flag keeps the text lines out.
        const double ni = Ni.value_or(mi), nj = Nj.value_or(mj);
        // Twice the distance from the nominal point, thus a diameter: offsets of 0.03 and 0.04 lie
        // 0.05 away and give 0.1.
        const float dev =
            static_cast<float>(2 * std::sqrt((mi - ni) * (mi - ni) + (mj - nj) * (mj - nj)));
        out.RptValHNomI = r.PaddedValue(dlg.txtNominali);
        out.RptValHNomJ = r.PaddedValue(dlg.txtNominalj);
        out.RptValHDev = r.PaddedValue(pb::Str(dev));
        out.RptValHTol = r.PaddedValue(dlg.UpperTol);
        out.RptValHJudge = pb::LSet(dlg.txtResult, 2);

        if (dlg.NewMeasuOK == -1) {
            const bool abs = r.set.SetABS;
            // A tolerance that does not read counts as 0, but this number is printed only under
            // SetABS; otherwise the dialog's own text is padded and shown.
            const double tolValue = pb::ValChecked(dlg.UpperTol).value_or(0);
            const std::string lines[7] = {
                r.Msg(893) + " =" + (abs ? r.Pad(std::fabs(mi)) : r.Pad(mi)),
                r.Msg(896) + " =" + (abs ? r.Pad(std::fabs(ni)) : r.PadText(dlg.txtNominali)),
                r.Msg(894) + " =" + (abs ? r.Pad(std::fabs(mj)) : r.Pad(mj)),
                r.Msg(897) + " =" + (abs ? r.Pad(std::fabs(nj)) : r.PadText(dlg.txtNominalj)),
                r.Msg(895) + "  " + " =" + (abs ? r.Pad(std::fabs(dev)) : r.Pad(dev)),
                r.Msg(898) + "  " + " =" +
                    (abs ? r.Pad(std::fabs(tolValue)) : r.PadText(dlg.UpperTol)),
                r.Msg(899) + "     =    " + dlg.txtResult};
            for (const std::string& line : lines)
                r.text += line + kCrLf;
        }
    }

    if (r.Ticked(item::U)) {
        const it::Vec3f p = it::WorkPos(r.ks, r1);
        const AxisChoice ax = r.host.EndFaceAxis();
        int axis = -1;
        // The first chosen option whose own axis box is unticked wins; if there is none, the axis
        // stays -1 and U gets kNoValue, so a coordinate is not reported twice.
        if (ax.Option3D1 && !r.Ticked(item::X))
            axis = 0;
        else if (ax.Option3D2 && !r.Ticked(item::Y))
            axis = 1;
        else if (ax.Option3D3 && !r.Ticked(item::Z))
            axis = 2;
        if (axis < 0) {
            r.hold.RptValU = kNoValue;
        } else {
            // Same message numbers as the X, Y, Z tables in PositionItems: axis 2 gives 491 and
            // 582.
            const int16_t name = static_cast<int16_t>(489 + axis);
            const int16_t label = static_cast<int16_t>(580 + axis);
            ItemBlock(r, p[axis], r.Msg(name), r.Msg(label), r.Msg(label));
            r.hold.RptValU = p[axis];
        }
    }
}

// Each item fetches its own vector and depends on no other item's result, so the blocks matter
// only for the order of the report.
void PolarItems(ReportRun& r) {
    kernel::KernelState& ks = r.ks;
    const ElemRecord& r1 = ks.ElemStack[1];
    const bool lineLike = r1.Type == "LI" || r1.Type == "CY";

    if (r.Ticked(item::A)) {
        // A line's or cylinder's direction, or a position, 0..2pi.
        float a = 0;
        it::CalItemA(ks, a);
        RadiansItem(r, a, 493, r.hold.RptValA);
    }
    if (r.Ticked(item::B)) {
        if (lineLike) {
            // A line or cylinder has no position angle: no line, no value.
            r.hold.RptValB = kNoValue;
        } else {
            float b = 0;
            it::CalItemB(ks, b);
            // The angle is turned to the opposite sense: 90 degrees becomes 270, and 0 goes on as
            // 360.
            const double deg = 360 - Degrees(b);
            AngleItem(r, deg, 495, r.hold.RptValB);
        }
    }
    if (r.Ticked(item::C)) {
        const it::Vec3f d = it::WorkDir(ks, r1);
        float u, v;
        PlanePair(ks.WorkPlane, d, u, v);
        RadiansItem(r, kernel::CalVecAngle(u, v), 497, r.hold.RptValC);
    }
    if (r.Ticked(item::W)) {
        // Axis normal to the working plane, in machine components.
        double n[3] = {ks.WcsZL, ks.WcsZM, ks.WcsZN};
        // Plane 2 takes the work X axis as normal, plane 3 the work Y axis; any other value keeps
        // Z.
        if (ks.WorkPlane == 2) {
            n[0] = ks.WcsXL, n[1] = ks.WcsXM, n[2] = ks.WcsXN;
        } else if (ks.WorkPlane == 3) {
            // Y is formed as Z cross X. Swapping the factors would reverse the normal and turn an
            // angle of 30 into 150.
            const it::Vec3d y =
                it::Cross({ks.WcsZL, ks.WcsZM, ks.WcsZN}, {ks.WcsXL, ks.WcsXM, ks.WcsXN});
            n[0] = y[0], n[1] = y[1], n[2] = y[2];
        }
        // Both vectors are in machine components, so no transform is needed. The sum is a cosine
        // only while both have length 1.
        const double c = r1.V4 * n[0] + r1.V5 * n[1] + r1.V6 * n[2];
        int err = 0;
        const double deg = Degrees(ArcCosChecked(c, err));
        CheckedAngleItem(r, deg, err, true, 499, r.hold.RptValW);
    }
    if (r.Ticked(item::Q)) {
        const it::Vec3f p = it::WorkPos(ks, r1);
        const double len =
            std::sqrt(static_cast<double>(p[0]) * p[0] + static_cast<double>(p[1]) * p[1] +
                      static_cast<double>(p[2]) * p[2]);
        int err = 0;
        // Angle between the position vector and work Z, whatever the working plane: (3, 0, 4) has
        // length 5 and cosine 0.8, about 36.87 degrees. A position at the origin has no direction
        // and is given 0, which also avoids dividing by zero.
        const float angle = len == 0 ? 0.0f : ArcCosChecked(p[2] / len, err);
        const double deg = Degrees(angle);
        CheckedAngleItem(r, deg, err, !r.tol, 501, r.hold.RptValQ);
    }
    if (r.Ticked(item::L)) {
        float l = 0;
        it::CalItemL(ks, l);
        LengthItem(r, l, 503, r.hold.RptValL);
    }
    if (r.Ticked(item::S)) {
        const it::Vec3f p = it::WorkPos(ks, r1);
        float s = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // For a plane the stored position is just one point on it, so the distance from the origin
        // is taken along the normal: (3, 4, 5) with normal (0, 0, 1) gives 5, not 7.07.
        if (r1.Type == "PL") {
            const it::Vec3f n = it::WorkDir(ks, r1);
            s = std::fabs(p[0] * n[0] + p[1] * n[1] + p[2] * n[2]);
        }
        LengthItem(r, s, 506, r.hold.RptValS);
    }
}

} // namespace report::detail
