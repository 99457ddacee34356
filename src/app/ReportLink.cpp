/*
 * Carries a measurement into the result document and the report log. OpenResultBlock allots the
 * record for a ring slot and copies the measured points, Report and ReplayTolerance run the report
 * with this object as its host, and the short methods answer what the report asks or take what it
 * writes. They share the document, its store, the report state and the tolerance values, so a
 * block must be open before texts or marks can go into it. Document and log text live outside the
 * windows, which may be absent.
 */
#include "app/ReportLink.h"
#include "programlines/CommandCodes.h"

#include "commands/EdgeGroup.h"
#include "commands/GroupSteps.h"
#include "measuring/MeasuringHost.h"

#include "counters/CounterContext.h"
#include "dialogs/frmVETOLIN.h"
#include "dialogs/newMeasu.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/frmVEMM.h"
#include "report/ResultReport.h"
#include "resultdoc/frmEdit.h"
#include "shell/ErrorReports.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace app {

ReportLink::ReportLink(const std::unique_ptr<measuring::CommandCycle>& cycle,
                       const commands::EdgeGroupHost& edge, platform::UserPrompt& ui,
                       shell::MessageText msg, std::string appTitle)
    : cycle_(cycle), edge_(edge), ui_(ui), msg_(std::move(msg)), appTitle_(std::move(appTitle)) {}

void ReportLink::SetWindow(resultdoc::frmEdit* edit, measuring::frmVEMM* vemm) {
    edit_ = edit;
    vemm_ = vemm;
    store_.SetWindow(edit);
    // Qt may destroy the window while this link lives on; the store then has to drop its pointer
    // and work on the document alone.
    if (edit) QObject::connect(edit, &QObject::destroyed, [this] { store_.SetWindow(nullptr); });
}

void ReportLink::ShowNominalPosModal(report::NominalPosDialog& dlg) {
    // A set answer function takes the place of the dialog and fills in the values with no window
    // shown; otherwise the call blocks until the dialog is closed.
    if (NominalPosAnswer) {
        NominalPosAnswer(dlg);
        return;
    }
    dialogs::newMeasu dialog(dlg, msg_, vemm_, &ui_);
    dialog.exec();
}

int16_t ReportLink::GraphKindOfRing(int16_t) {
    // The ring number is not used: the kind is that of the newest element on the stack.
    return kernel::ElemKindOfType(cycle_->Kernel().ElemStack[1].Type);
}

kernel::MeasuPanelState ReportLink::OutputTicks() {
    return Panel();
}

void ReportLink::Report() {
    // With the inclined working plane the report goes back to the work
    // system the dispatcher saved.
    auto& ks = cycle_->Kernel();
    if (cycle_->InclinedInForce()) {
        const auto w = cycle_->SavedWorkSystem();
        // The saved system holds the origin at 0 to 2, the Z axis at 3 to 5 and the X axis at 6 to
        // 8. The report wants the Z axis first, as in the other branch, hence the changed order.
        st_.InclinedSaved = {w[3], w[4], w[5], w[0], w[1], w[2], w[6], w[7], w[8]};
    } else {
        st_.InclinedSaved = {ks.WcsZL,   ks.WcsZM, ks.WcsZN, ks.WcsOrgX, ks.WcsOrgY,
                             ks.WcsOrgZ, ks.WcsXL, ks.WcsXM, ks.WcsXN};
    }
    report::ReportContext cx{ks, st_, *this, store_};
    report::ReportMeasuResult(cx);
}

void ReportLink::ReplayTolerance(const std::string& itemCode, const std::string& nominal,
                                 const std::string& upper, const std::string& lower,
                                 bool firstOfStep, bool lastOfStep) {
    auto& ks = cycle_->Kernel();
    auto& panel = cycle_->State().Panel;
    const int16_t cur = store_.CurResultTextNo();
    // The details are written into the document itself: the report's handed
    // copies of a record carry only the fields the report changed.
    auto details = [&]() -> std::string& {
        // The record is looked up at each use, because the report may add records and so move them
        // in memory; a kept reference could dangle. A number without a record makes at() throw.
        return doc_.ResultRecords.at(static_cast<size_t>(cur)).DetailText;
    };
    // The items of one step gather their lines in the same text, so it is emptied only at the
    // first item.
    if (firstOfStep) details().clear();
    kernel::ParseMeasuSetting(ks, panel, itemCode);
    report::ReportContext cx{ks, st_, *this, store_};
    report::ReportElemResult(cx, 1);
    if (cycle_->Get_TOL() == 1) {
        tol_.txtNominal = nominal;
        tol_.UpperTol = upper;
        tol_.LowerTol = lower;
        kernel::JudgeTolerance(tol_, TolSettings());
        details() += st_.PendingTolLabel + tol_.txtTolJudgeResult;
        AppendReportLog(st_.PendingTolLabel + tol_.txtTolJudgeResult);
    }
    if (lastOfStep && details() != " ") {
        int16_t flag = 1;
        store_.AddResultText(cur, "###", flag);
    }
    // The item's checks were set in the shared panel for this call alone; left there, they would
    // also be reported with the next measurement.
    kernel::ClearMeasuChecks(ks, panel);
}

void ReportLink::OpenResultBlock(int16_t ring, int32_t measureNo, const std::string& code) {
    if (measureNo > 500 && ring >= 1 && ring <= resultdoc::kRingSize) {
        // The ring wraps: the measurement whose slot this one takes (measure
        // number 500 lower) leaves the document, wherever its block stands.
        // Not the first block of the outline: after a block was removed by
        // hand or the document begun anew, that is a later measurement whose
        // slot stays in use, or there is none.
        const int16_t oldest = doc_.ResultTextNos[static_cast<size_t>(ring)];
        // The slot may hold an outdated record number, so the record goes only if the number is in
        // range and the record still names this slot as its owner.
        if (oldest >= 1 && oldest <= doc_.HighestRecord() &&
            doc_.ResultRecords[static_cast<size_t>(oldest)].OwnerSlot == ring) {
            if (edit_)
                edit_->RmvRingBlock(oldest);
            else
                resultdoc::RemoveRingRecord(doc_, oldest);
        }
    }
    // Allotting gives the slot a new record number, so the old block had to be found and removed
    // before this.
    resultdoc::TextDecaler::AllocResultTextNo(doc_, ring);
    doc_.MeasuRingNo = ring;
    doc_.CurResultTextNo = doc_.ResultTextNos[static_cast<size_t>(ring)];
    const int16_t cur = doc_.CurResultTextNo;
    // The blank goes to the block before the new one, for example to record 6 when record 7 is
    // opened. Record 1 has none before it.
    if (cur > 1) {
        const int16_t quiet = 0;
        resultdoc::TextDecaler::AddResultText(doc_, edit_, static_cast<int16_t>(cur - 1), " ",
                                              quiet);
    }
    if (cur < 1 || cur > doc_.HighestRecord()) return;
    // A key-in's lines of what was typed open the typed element's block.
    std::vector<std::string> held = std::move(heldLines_);
    // A moved-from vector has no promised content, so it is cleared; otherwise old lines could
    // open the next block too. When no record was found above, the lines stay held.
    heldLines_.clear();
    for (const std::string& line : held) {
        int16_t quiet = 0;
        store_.AddResultText(cur, line, quiet);
    }
    resultdoc::ResultRecord& rec = doc_.ResultRecords[static_cast<size_t>(cur)];
    rec.ProbeFlag = 0;
    if (code == codes::kSimpleCombination)
        return; // the recalled element's block: with the combination
    const auto& ks = cycle_->Kernel();
    // The count is limited to the point buffer. Points are numbered from 1 and entry 0 stays
    // empty: three points give PtCount 3 and four entries.
    const int n = std::clamp<int>(ks.MeasuPtCount, 0, kernel::kPointBufLast);
    rec.PtCount = static_cast<int16_t>(n);
    rec.Pts.assign(static_cast<size_t>(n + 1), {});
    for (int i = 1; i <= n; ++i)
        rec.Pts[static_cast<size_t>(i)] = {ks.PointBuf[i].V1, ks.PointBuf[i].V2, ks.PointBuf[i].V3};
}

void ReportLink::MarkProbed(float x, float y) {
    const int16_t cur = doc_.CurResultTextNo;
    if (cur < 1 || cur > doc_.HighestRecord()) return;
    resultdoc::ResultRecord& rec = doc_.ResultRecords[static_cast<size_t>(cur)];
    rec.ProbeFlag = -1;
    // Entry 0 is only a filler, so that x and y stand at 1 and 2.
    rec.RefValues = {0, x, y};
}

void ReportLink::MarkProbedBlock() {
    const int16_t cur = doc_.CurResultTextNo;
    if (cur < 1 || cur > doc_.HighestRecord()) return;
    doc_.ResultRecords[static_cast<size_t>(cur)].ProbeFlag = -1;
}

void ReportLink::SetExtraValues(const std::vector<float>& values) {
    const int16_t cur = doc_.CurResultTextNo;
    if (cur < 1 || cur > doc_.HighestRecord()) return;
    std::vector<float>& ref = doc_.ResultRecords[static_cast<size_t>(cur)].RefValues;
    // Earlier values are dropped and the new ones count from 1: 2.5 and 4 are kept as 0, 2.5, 4.
    ref.assign(1, 0.0f);
    ref.insert(ref.end(), values.begin(), values.end());
}

report::ReportSettings ReportLink::Settings() {
    report::ReportSettings s;
    // Without the measuring window these two settings keep their defaults; the number format and
    // decimal mark come from the cycle in either case.
    if (vemm_) {
        s.SetABS = vemm_->Settings().SetABS;
        s.DecimalDegrees = vemm_->Settings().AngleUnit != 0;
    }
    s.DecimalFmt = cycle_->Counters().cs.DecimalFmt;
    s.DecimalSeparator = cycle_->Shell().DecimalMark;
    return s;
}

kernel::ToleranceSettings ReportLink::TolSettings() {
    // Taken from the report's settings, so that tolerance texts and report lines write their
    // numbers alike.
    const report::ReportSettings rs = Settings();
    kernel::ToleranceSettings t;
    t.DecimalMark = cycle_->Shell().DecimalMark;
    t.SetABS = rs.SetABS;
    t.Numbers.DecimalFmt = rs.DecimalFmt;
    t.Numbers.DecimalSeparator = rs.DecimalSeparator;
    t.Numbers.DecimalDegrees = rs.DecimalDegrees;
    return t;
}

dialogs::TolDialogHooks ReportLink::TolHooks() {
    dialogs::TolDialogHooks h;
    h.msg = msg_;
    h.prompt = &ui_;
    h.teaching = Teaching;
    h.appendTaught = AppendTaught;
    // The hooks point into this link's report state, so they must not be kept longer than the
    // link.
    h.tolCompTag = &st_.TolCompTag;
    return h;
}

void ReportLink::ShowTolDialogModal() {
    if (TolDialogAnswer) {
        // The answer types into the boxes as the opened dialog has them.
        dialogs::TolDialogActivate(tol_, TolSettings(), msg_);
        TolDialogAnswer(tol_);
        // A refused OK would leave an open dialog waiting for a correction. Nobody is there to
        // make one here, so the entry is ended as if Ignore had been chosen.
        if (dialogs::TolDialogOk(tol_, TolSettings(), TolHooks()) == dialogs::TolOk::Refused)
            dialogs::TolDialogIgnore(tol_, TolSettings());
        return;
    }
    dialogs::frmVETOLIN dlg(tol_, TolSettings(), TolHooks(), vemm_);
    dlg.exec();
}

void ReportLink::AppendReportLog(const std::string& lines) {
    if (lines.empty()) return;
    // The text is kept in the model even without a window. A plain string raises no change event,
    // so the window's handler is called by hand.
    cycle_->Model().Text1 += lines;
    if (vemm_) vemm_->Text1_Change();
}

int32_t ReportLink::Get_MeasuNo() {
    return cycle_->Get_MeasuNo();
}
void ReportLink::Set_MeasuNo(int32_t no) {
    cycle_->Set_MeasuNo(no);
}
int16_t ReportLink::Get_TOL() {
    return cycle_->Get_TOL();
}
bool ReportLink::RepeatActive() {
    return cycle_->State().RepeatActive;
}
std::string ReportLink::CurMeasuCode() {
    return cycle_->State().CurMeasuCode;
}
std::string ReportLink::CommandCaption() {
    return cycle_->Panel3D12Text();
}
void ReportLink::SetCommandCaption(const std::string& caption) {
    cycle_->Model().Panel3D12 = {measuring::CommandName::Literal, 0, caption};
    cycle_->Changed();
}
bool ReportLink::PrintingOn() {
    return cycle_->Model().Printing == measuring::PrintSwitch::On;
}
void ReportLink::PrintResultLine(const std::string& text) {
    report::PrintResultLine(*this, text);
}

void ReportLink::AddResultText(const std::string& text) {
    int16_t flag = 0;
    store_.AddResultText(store_.CurResultTextNo(), text, flag);
}
void ReportLink::PrintText(const std::string& text) {
    // One printed block: the text and a new line after it.
    cycle_->Model().PrintDoc += text + "\r\n";
}
void ReportLink::SetEleTypeText(const std::string& text) {
    if (vemm_) vemm_->ShowElementKind(text);
}
const kernel::MeasuPanelState& ReportLink::Panel() {
    return cycle_->State().Panel;
}
report::AxisChoice ReportLink::EndFaceAxis() {
    report::AxisChoice a;
    // X until an edge measurement with an approach point chooses.
    const int16_t axis = edge_.CompensationAxis;
    // Exactly one choice is true: 2 gives the second, 3 the third, and any other value, 0
    // included, the first.
    a.Option3D1 = axis != 2 && axis != 3;
    a.Option3D2 = axis == 2;
    a.Option3D3 = axis == 3;
    return a;
}
void ReportLink::ShowErrReport(int16_t errorNumber, const std::string& description) {
    shell::ShowErrReport(errorNumber, description, ui_, msg_, appTitle_);
}
void ReportLink::ShowReportError(const std::string& description) {
    ui_.MsgBox(description, platform::vbInformation, appTitle_);
}
void ReportLink::ShowSolverFailure() {
    commands::steps::FittedOrTold(*cycle_, false);
}

} // namespace app
