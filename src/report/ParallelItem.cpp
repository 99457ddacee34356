/*
 * Reports how far two elements are from parallel, as a length. ParallelDeviation picks a formula
 * from the type codes of stack records 1 and 2, multiplies the sine or cosine between their work
 * directions by an extent, and can add form terms. EvalItemPA calls it once the panel box is
 * ticked, formats the number and sends it either to the tolerance dialog or to the report text. A
 * length typed on the panel replaces the element's own extent in each formula.
 */
#include "report/ParallelItem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/NumberText.h"
#include "kernel/Solver.h"
#include "kernel/Tolerance.h"
#include "kernel/items/ItemGeometry.h"
#include "platform/basic/Basic.h"

namespace report {

namespace pb = platform::basic;
using kernel::ElemRecord;
using kernel::items::Vec3d;

namespace {

bool Is(const std::string& t, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return t == c; });
}
bool IsAxisBody(const std::string& t) {
    return Is(t, {"CY", "CO", "CS"});
}
// Any code but CS reads V9, so the caller must already know the record is an axis body.
float BodyLength(const ElemRecord& r) {
    return r.Type == "CS" ? r.V10 : r.V9;
}
Vec3d Scaled(const Vec3d& a, double k) {
    return {a[0] * k, a[1] * k, a[2] * k};
}
// Callers pass absolute cosines, so this is the sine of the acute angle: 0.6 gives 0.8.
double SinAcos(double c) {
    return std::sin(static_cast<double>(kernel::ArcCosRound(c)));
}

} // namespace

float ParallelDeviation(kernel::KernelState& ks, const kernel::MeasuPanelState& panel,
                        int16_t calAddF) {
    using namespace kernel::items;
    const ElemRecord& r1 = ks.ElemStack[1];
    const ElemRecord& r2 = ks.ElemStack[2];
    const auto typed = TypedNumber(panel.TxtPA);
    const bool form = calAddF == 1;

    if (r1.Type == "PL" && r2.Type == "PL") {
        const Vec3d n1 = WorkDirUnitD(ks, r1);
        const Vec3d n2m{r2.V4, r2.V5, r2.V6};
        const Vec3d d2m{r2.V7, r2.V8, r2.V9};
        const Vec3d n2 = ToWorkUnitD(ks, n2m);
        const Vec3d d2 = ToWorkUnitD(ks, d2m);
        const Vec3d w = ToWorkUnitD(ks, Cross(n2m, d2m));
        const double h3 = form ? r2.V12 : 0.0;
        const Vec3d e1 = Scaled(d2, r2.V10);
        const Vec3d e2 = Scaled(w, r2.V11);
        // Both sides and both diagonals of the second plane are tried, because a diagonal can rise
        // more than either side: rises of 0.3 and 0.4 along n1 add up to 0.7 on the sum diagonal.
        const std::array<Vec3d, 4> edges{e1, e2, Vec3d{e1[0] + e2[0], e1[1] + e2[1], e1[2] + e2[2]},
                                         Vec3d{e2[0] - e1[0], e2[1] - e1[1], e2[2] - e1[2]}};
        float value = 0;
        for (const Vec3d& e : edges) {
            // With a typed length all four directions are judged over that same length, so the
            // steepest one decides whatever the plane's real size.
            const double len = typed ? *typed : Length(e);
            const float dk = static_cast<float>(std::fabs(Dot(n1, UnitD(e))) * len);
            if (dk > value) value = dk;
        }
        const Vec3d e5 = Scaled(n2, h3);
        const double len5 = typed ? *typed : Length(e5);
        return static_cast<float>(value + std::fabs(Dot(n1, UnitD(e5))) * len5);
    }
    if ((r1.Type == "PL" && r2.Type == "LI") || (r1.Type == "LI" && r2.Type == "PL")) {
        const ElemRecord& pl = r1.Type == "PL" ? r1 : r2;
        const ElemRecord& li = r1.Type == "PL" ? r2 : r1;
        // The cosine to the normal is the sine of the angle to the plane, so a parallel line gives
        // 0; c 0.01 over a length of 100 gives 1.
        const double c = std::fabs(Dot(WorkDirUnitD(ks, li), WorkDirUnitD(ks, pl)));
        const double len = typed ? *typed : li.V7;
        const double f = form ? li.V8 : 0.0;
        return static_cast<float>(c * len + SinAcos(c) * f);
    }
    if ((r1.Type == "PL" && IsAxisBody(r2.Type)) || (IsAxisBody(r1.Type) && r2.Type == "PL")) {
        const ElemRecord& pl = r1.Type == "PL" ? r1 : r2;
        const ElemRecord& ax = r1.Type == "PL" ? r2 : r1;
        const double c = std::fabs(Dot(WorkDirUnitD(ks, ax), WorkDirUnitD(ks, pl)));
        const double len = typed ? *typed : BodyLength(ax);
        return static_cast<float>(c * len);
    }
    // Between two axes parallel means c near 1, so the length goes with the sine here and the form
    // term with the cosine, the reverse of the plane case. Extents come from record 2.
    const bool axis1 = Is(r1.Type, {"LI", "CY", "CS", "CO"});
    if (axis1 && r2.Type == "LI") {
        const double c = std::fabs(Dot(WorkDirUnitD(ks, r2), WorkDirUnitD(ks, r1)));
        const double len = typed ? *typed : r2.V7;
        const double f = form ? r2.V8 : 0.0;
        return static_cast<float>(c * f + SinAcos(c) * len);
    }
    if (axis1 && IsAxisBody(r2.Type)) {
        const double c = std::fabs(Dot(WorkDirUnitD(ks, r2), WorkDirUnitD(ks, r1)));
        const double len = typed ? *typed : BodyLength(r2);
        return static_cast<float>(SinAcos(c) * len);
    }
    return 0.0f;
}

void EvalItemPA(kernel::KernelState& ks, const kernel::MeasuPanelState& panel,
                kernel::items::RelationReportHost& host, std::string& text, float& value) {
    // Returns with `value` untouched, so the caller must set it beforehand.
    if (!panel.Check3D(kernel::item::PA)) return;
    value = ParallelDeviation(ks, panel, kernel::items::ReadCalAddF());
    const std::string fmt = host.DecimalFmt();
    const char sep = host.DecimalSeparator();
    const std::string shown = kernel::PadNumText(pb::Str(value), fmt, sep);
    if (host.Get_TOL() == 1) {
        kernel::TolDialogState& dlg = host.TolDialog();
        dlg.pnl3dMeasuName = host.MsgText(593);
        dlg.txtMeasuValue = shown;
        // The dialog is modal and its result is read right after it closes, so its fields are
        // filled first. During a repeat it is not shown; the label is left pending and no text is
        // added.
        if (!host.RepeatActive()) {
            host.ShowTolDialogModal();
            text += host.MsgText(631) + dlg.txtTolJudgeResult;
        } else {
            host.SetPendingTolLabel(host.MsgText(631));
        }
        return;
    }
    text += host.MsgText(631) + shown + "\r\n";
}

} // namespace report
