/*
 * Turns the newest element on the stack into a report: a result record, item lines, log and print
 * text, and the value record sent to the spreadsheet. The item groups share one ReportRun,
 * appending lines to its text and values to its hold. The block helpers here choose between a
 * plain line, the tolerance dialog and a pending label for the replay. The coordinate system is
 * settled first and any inch conversion undone last, because the items and the work point read the
 * stack and origin in between.
 */
#include "report/ResultReport.h"
#include "programlines/CommandCodes.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "kernel/KernelState.h"
#include "kernel/NumberText.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "report/ReportRun.h"

namespace codes = partprogram::codes;

namespace report {

namespace pb = platform::basic;
using detail::ReportRun;

namespace detail {

std::string ReportRun::PadText(const std::string& numberText) const {
    return kernel::PadNumText(numberText, set.DecimalFmt, set.DecimalSeparator);
}
std::string ReportRun::Pad(double v) const {
    return PadText(pb::Str(v));
}
std::string ReportRun::Pad(float v) const {
    return PadText(pb::Str(v));
}
// PadText writes the configured separator, which is turned back into a point before parsing. Text
// that does not parse as a 32-bit float counts as 0.
float ReportRun::PaddedValue(const std::string& numberText) const {
    std::string t = PadText(numberText);
    if (set.DecimalSeparator != '.') t = pb::Replace(t, std::string(1, set.DecimalSeparator), ".");
    return pb::ValCheckedFloat(t).value_or(0.0f);
}

double Degrees(float radians) {
    // The product is rounded to 32 bits before the division in double; doing it all in double
    // could change the last digits shown.
    return static_cast<double>(radians * 180.0f) / kernel::kPi;
}

float ArcCosChecked(double x, int& errorNumber) {
    errorNumber = 0;
    // Unit vectors kept in 32-bit floats give dot products a few units of
    // the last place beyond 1: those are 0 or 180 degrees, not a fault.
    if (std::fabs(x) > 1.0) {
        // An x of 1.0000001 passes as noise and becomes 1, so 0 degrees; 1.00001 is refused. The 0
        // returned with an error is no angle, so callers have to look at errorNumber.
        if (std::fabs(x) - 1.0 > 1e-6) {
            errorNumber = pb::errInvalidCall;
            return 0.0f;
        }
        x = x > 0 ? 1.0 : -1.0;
    }
    return kernel::ArcCosRound(x);
}

void TolPath(ReportRun& r, const std::string& name, const std::string& shown,
             const std::string& lineLabel, const std::string& pendingLabel) {
    kernel::TolDialogState& dlg = r.host.TolDialog();
    // Name and value are filled in even during a replay, when the dialog is not shown.
    dlg.pnl3dMeasuName = name;
    dlg.txtMeasuValue = shown;
    if (!r.repeat) {
        r.host.ShowTolDialogModal();
        r.text += lineLabel + dlg.txtTolJudgeResult;
    } else {
        // Assigned, not appended: of several ticked items only the last label remains. Nothing is
        // added to r.text on this branch.
        r.st.PendingTolLabel = pendingLabel;
    }
    // A tag the dialog's OK did not take (ignored, or no dialog during a
    // replay) must not name the next item's taught line.
    r.st.TolCompTag.clear();
}

void ItemBlock(ReportRun& r, float value, const std::string& name, const std::string& label,
               const std::string& plainLabel) {
    if (r.tol) {
        TolPath(r, name, r.Pad(value), label, label);
        return;
    }
    // SetABS affects the plain line only. A value of -0.5 prints as 0.5, while the dialog above
    // gets -0.5 and the held value stays signed until StoreValues.
    const float v = r.set.SetABS ? std::fabs(value) : value;
    r.text += plainLabel + r.Pad(v) + "\r\n";
}

void AngleBlock(ReportRun& r, double degrees, const std::string& name, const std::string& label,
                const std::string& decimalLabel, const std::string& dmsLabel) {
    if (r.tol) {
        TolPath(r, name, r.Pad(degrees), label, label);
        return;
    }
    const double a = r.set.SetABS ? std::fabs(degrees) : degrees;
    if (r.set.DecimalDegrees) {
        r.text += decimalLabel + r.Pad(a);
    } else {
        kernel::NumberTextSettings ns;
        ns.DecimalFmt = r.set.DecimalFmt;
        ns.DecimalSeparator = r.set.DecimalSeparator;
        // Decimal degrees were handled above by Pad, so the formatter is asked for D:M:S here.
        ns.DecimalDegrees = false;
        r.text += dmsLabel + kernel::FormatAngleText(static_cast<float>(a), ns);
    }
    r.text += "\r\n";
}

void LengthItem(ReportRun& r, float value, int16_t nameMsg, float& held) {
    const std::string label = r.Msg(static_cast<int16_t>(nameMsg + 1));
    ItemBlock(r, value, r.Msg(nameMsg), label, label);
    held = value;
}

void AngleItem(ReportRun& r, double degrees, int16_t nameMsg, float& held) {
    const std::string label = r.Msg(static_cast<int16_t>(nameMsg + 1));
    AngleBlock(r, degrees, r.Msg(nameMsg), label, label, label);
    held = static_cast<float>(degrees);
}

void RadiansItem(ReportRun& r, float radians, int16_t nameMsg, float& held) {
    AngleItem(r, Degrees(radians), nameMsg, held);
}

void CheckedAngleItem(ReportRun& r, double degrees, int err, bool reportError, int16_t nameMsg,
                      float& held) {
    // The error box replaces both the line and the dialog, and the item adds no text. With
    // reportError false the error is ignored and the block runs with the degrees as passed.
    if (err != 0 && reportError) {
        r.host.ShowErrReport(static_cast<int16_t>(err), "Invalid procedure call or argument");
        held = static_cast<float>(degrees);
        return;
    }
    AngleItem(r, degrees, nameMsg, held);
}

} // namespace detail

namespace {

const std::string kCrLf = "\r\n";

// Maps measurement numbers to slots 1 to 500: 499 gives 499, 500 gives 500 rather than 0, and 501
// starts again at 1.
int16_t RingOf(int32_t measuNo) {
    int32_t ring = measuNo % 500;
    if (ring == 0) ring = 500;
    return static_cast<int16_t>(ring);
}

// Caption message of a recalled element's type (command 291).
int16_t RecallCaptionMsg(const std::string& type) {
    static const std::pair<const char*, int16_t> table[] = {
        {"PT", 1214}, {"LI", 1215}, {"CI", 1216}, {"CO", 1217}, {"SP", 1218},
        {"EL", 1219}, {"CU", 1220}, {"PL", 1221}, {"CY", 1222}, {"AR", 1223}};
    for (const auto& [code, msg] : table)
        if (type == code) return msg;
    return 487;
}

// Word shown in the element-type box for an automatically recognised type.
const char* AutoTypeWord(const std::string& type) {
    static const std::pair<const char*, const char*> table[] = {
        {"PT", "Point"},   {"LI", "Line"},     {"CI", "Circle"}, {"PL", "Plane"}, {"SP", "Sphere"},
        {"EL", "Ellipse"}, {"CY", "Cylinder"}, {"CO", "Cone"},   {"AR", "Arc"}};
    for (const auto& [code, word] : table)
        if (type == code) return word;
    // Null leaves the element-type box as it was; CU, for one, has a recall caption but no word
    // here.
    return nullptr;
}

// Values of the items as the value record keeps them: absolute under SetABS,
// except the circle area; H's members are written by H itself.
void StoreValues(const ReportValues& hold, bool setAbs, ReportValues& out) {
    ReportValues v = hold;
    // The H members are carried over from the target, since assigning the whole struct at the end
    // would overwrite them with the defaults in hold.
    v.RptValHMeasI = out.RptValHMeasI;
    v.RptValHNomI = out.RptValHNomI;
    v.RptValHMeasJ = out.RptValHMeasJ;
    v.RptValHNomJ = out.RptValHNomJ;
    v.RptValHDev = out.RptValHDev;
    v.RptValHTol = out.RptValHTol;
    v.RptValHJudge = out.RptValHJudge;
    if (setAbs) {
        // A field not listed here keeps its sign, so a new signed item has to be added. The 9999
        // marker is positive and passes through unchanged.
        for (float* m :
             {&v.RptValX,  &v.RptValY,  &v.RptValZ,  &v.RptValI,  &v.RptValJ,  &v.RptValK,
              &v.RptValU,  &v.RptValA,  &v.RptValB,  &v.RptValC,  &v.RptValW,  &v.RptValQ,
              &v.RptValL,  &v.RptValS,  &v.RptValF,  &v.RptValP,  &v.RptValV,  &v.RptValN,
              &v.RptValD1, &v.RptValD2, &v.RptValR,  &v.RptValT,  &v.RptValXD, &v.RptValYD,
              &v.RptValZD, &v.RptValID, &v.RptValJD, &v.RptValKD, &v.RptValUD, &v.RptValAD,
              &v.RptValBD, &v.RptValCD, &v.RptValLD, &v.RptValSD, &v.RptValLC, &v.RptValLS,
              &v.RptValLL, &v.RptValSC, &v.RptValSS, &v.RptValSL, &v.RptValCA, &v.RptValWA,
              &v.RptValPA, &v.RptValVT, &v.RptValNN})
            *m = std::fabs(*m);
    }
    out = v;
}

} // namespace

void PrintResultLine(ReportHost& host, const std::string& text) {
    if (host.PrintingOn()) host.PrintText(text);
}

void ReportMeasuResult(ReportContext& cx) {
    ReportElemResult(cx, 0);
    // Reached after a failed report too, because ReportElemResult catches standard exceptions from
    // its main block; the replay is still told that the step is done.
    if (cx.host.RepeatActive()) cx.host.SetStepDone();
}

// Mode 0 is the full report: it builds the heading, adds the document node, advances the
// measurement number and stores the item lines. Mode 1 leaves the record's name and kind
// untouched.
void ReportElemResult(ReportContext& cx, int16_t reportMode) {
    kernel::KernelState& ks = cx.ks;
    ReportState& st = cx.st;
    ReportHost& host = cx.host;

    st.TolJudgeCount = 0;
    if (ks.WorkPlane == 4) {
        // Back from the inclined plane's system the finish ran in.
        const SavedWcs& s = st.InclinedSaved;
        ks.WcsZL = s.ZL, ks.WcsZM = s.ZM, ks.WcsZN = s.ZN;
        ks.WcsOrgX = s.OrgX, ks.WcsOrgY = s.OrgY, ks.WcsOrgZ = s.OrgZ;
        ks.WcsXL = s.XL, ks.WcsXM = s.XM, ks.WcsXN = s.XN;
    }

    // A motorised stage keeps millimetres; an inch display then reports the
    // two newest elements converted for the length of the report.
    const bool inch = ks.Unit == "INCH" && !ks.LinearCard.empty() && ks.LinearCard[0] == 'O';
    // Copied after the coordinate system is restored, so undoing the inch conversion returns to
    // that origin and not to the inclined plane's.
    const kernel::ElemRecord keep1 = ks.ElemStack[1], keep2 = ks.ElemStack[2];
    const float keepX = ks.WcsOrgX, keepY = ks.WcsOrgY, keepZ = ks.WcsOrgZ;
    bool converted = false;
    auto undoInch = [&] {
        // The flag makes an unneeded or second call harmless, so the early return, the normal end
        // and the catch can all call it.
        if (!converted) return;
        ks.ElemStack[1] = keep1;
        ks.ElemStack[2] = keep2;
        // The saved origin, not origin x 25.4: a float round trip could drift.
        ks.WcsOrgX = keepX, ks.WcsOrgY = keepY, ks.WcsOrgZ = keepZ;
        converted = false;
    };

    try {
        if (inch) {
            // Set before the first change, so an exception halfway through the conversion still
            // restores everything. An origin of 50.8 becomes 2.
            converted = true;
            ks.WcsOrgX = static_cast<float>(ks.WcsOrgX / 25.4);
            ks.WcsOrgY = static_cast<float>(ks.WcsOrgY / 25.4);
            ks.WcsOrgZ = static_cast<float>(ks.WcsOrgZ / 25.4);
            kernel::ElemToInch(ks, 1);
            kernel::ElemToInch(ks, 2);
        }
        const std::string type1 = ks.ElemStack[1].Type;
        const std::string code = host.CurMeasuCode();

        std::string heading;
        int32_t measuNo = host.Get_MeasuNo();
        if (reportMode == 0) {
            // The caption has to be set before it is read below, as it becomes part of the
            // heading.
            if (code == codes::kSimpleCombination)
                host.SetCommandCaption(host.MsgText(RecallCaptionMsg(type1)));
            const std::string caption = host.CommandCaption();
            const bool isAuto = caption == "AUTO";
            if (isAuto) {
                if (const char* word = AutoTypeWord(type1)) host.SetEleTypeText(word);
            }
            // Measurement 12 with caption AUTO and type CI gives "No. 12    AUTO(CI)".
            heading = "No. " + std::to_string(measuNo) + "    " + caption;
            if (isAuto) heading += "(" + type1 + ")";
        }

        st.MeasuRingNo = RingOf(measuNo);
        const int16_t cur = cx.doc.CurResultTextNo();
        ResultRecordFields& rec = cx.doc.Record(cur);
        rec.Owner = st.MeasuRingNo;
        if (reportMode != 1) {
            if (code == codes::kImageLineTool) {
                rec.Name = heading + " Line";
                rec.Kind = 2;
            } else if (code == codes::kImageArcTool) {
                rec.Name = heading + " Arc";
                rec.Kind = 10;
            } else if (code == codes::kImagePointTool) {
                rec.Name = heading + " " + host.MsgText(1102);
                rec.Kind = 1;
            } else {
                rec.Name = heading;
                rec.Kind = host.GraphKindOfRing(st.MeasuRingNo);
            }
        }
        host.EnableDevCurveMenu(rec.Kind == 2 || rec.Kind == 4 || rec.Kind == 10);
        // Owner, name and kind are already filled in when the record becomes a node.
        if (reportMode == 0) cx.doc.AddMeasuDataN(cur, 0);

        // Initialised by position, so the order must match the members of ReportRun. The empty
        // hold makes items that store nothing report 0 instead of the last report's value.
        ReportRun run{ks, st, host, host.Panel(), host.Settings(), false, false, {}, {}, false};
        run.tol = host.Get_TOL() == 1;
        run.repeat = host.RepeatActive();
        rec.DetailKind = run.tol ? 2 : 1;

        std::string logged = heading.empty() ? std::string() : kCrLf + heading + kCrLf;
        // The recall list counts from 1; at() throws if the count exceeds the list, which ends the
        // report in the catch below.
        for (int i = 1; i <= ks.RecallCount; ++i) {
            int16_t flag = 0;
            const std::string line =
                "RECALL " + pb::Str(ks.RecallNoList.at(static_cast<size_t>(i)));
            cx.doc.AddResultText(cur, line, flag);
            logged += line + kCrLf;
        }
        ks.RecallCount = 0;

        if (reportMode == 0) {
            // Tested before adding, because signed overflow is undefined; the exception is shown
            // as a report error.
            if (measuNo == std::numeric_limits<int32_t>::max()) throw pb::OverflowError();
            host.Set_MeasuNo(measuNo + 1);
        }
        // These two tools get a heading and recall lines but no items, and the value record keeps
        // its earlier contents. The measurement number has already advanced.
        if (code == codes::kImageLineTool || code == codes::kImageArcTool) {
            host.AppendReportLog(logged);
            undoInch();
            return;
        }

        run.text.clear();
        // Call order is line order in the report. The groups run before RptElemRecs is replaced,
        // so it still holds the previous report's elements.
        detail::PositionItems(run);
        detail::CheckItems(run);
        detail::PolarItems(run);
        detail::SizeItems(run);
        detail::FormItems(run);
        detail::DifferenceItems(run);
        detail::AngleDiffItems(run);
        detail::DistanceItems(run);
        detail::SpatialItems(run);
        detail::RelationAngleItems(run);
        detail::OrientationItems(run);

        PrintResultLine(host, run.text);
        host.AppendReportLog(logged + run.text);
        // In tolerance mode during a replay the items leave a pending label instead of lines, so
        // the detail text is not written here.
        if (!(run.tol && run.repeat) && reportMode == 0) {
            rec.DetailText = run.text;
            int16_t flag = 1;
            cx.doc.AddResultText(cur, "###", flag);
        }
        // Copied before undoInch: after a conversion these records and the work point below are in
        // inches.
        st.RptElemRecs[1] = ks.ElemStack[1];
        st.RptElemRecs[2] = ks.ElemStack[2];
        ks.WorkPtX = ks.ElemStack[1].V1;
        ks.WorkPtY = ks.ElemStack[1].V2;
        ks.WorkPtZ = ks.ElemStack[1].V3;
        kernel::MachToWorkPoint(ks, ks.WorkPtX, ks.WorkPtY, ks.WorkPtZ);
        // X, Y and Z are overwritten with the work point, whatever the position items held and
        // whether or not they were ticked.
        run.hold.RptValX = ks.WorkPtX;
        run.hold.RptValY = ks.WorkPtY;
        run.hold.RptValZ = ks.WorkPtZ;
        kernel::SnapMeasuChecks(run.panel, st.Flags);
        // The number is read again after mode 0 advanced it, so the slot now belongs to the next
        // measurement: after number 500 it is 1, while the record keeps owner 500.
        st.MeasuRingNo = RingOf(host.Get_MeasuNo());
        // Must precede the spreadsheet call, which sends the stored values with SetABS already
        // applied.
        StoreValues(run.hold, run.set.SetABS, st.Values);
        host.SendResultToExcel(st.Values);
        host.PlotNextMeasuElem();
        undoInch();
    } catch (const std::exception& e) {
        // Stack and origin are restored before the error box opens, so nothing that runs while it
        // is shown sees converted values.
        undoInch();
        host.ShowReportError(e.what());
    }
}

} // namespace report
