/*
 * Runs the report against a host that answers from plain fields and keeps what it is told in
 * vectors and counters. A test sets the fields, ticks boxes and pushes elements first, because the
 * report runs to its end within one call. Report then returns the text of the document's current
 * record, while dialogs, prints and errors are read from the host. Dialogs never wait: nominals
 * typed in advance are judged at once.
 */
#pragma once
// A report host that records what the report asked of the windows around
// it, and a fixture that puts elements on the stack and runs the report.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/TempHome.h"
#include "KeptResultText.h"
#include "RecordingPrompt.h"
#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/NumberText.h"
#include "kernel/Tolerance.h"
#include "platform/basic/Basic.h"
#include "report/ResultReport.h"

namespace reporttest {

// Message N reads "<N>", so every label in a line names its message.
inline std::string M(int n) {
    return "<" + std::to_string(n) + ">";
}

struct Nominal {
    std::string nominal, upper, lower;
};

class FakeHost : public report::ReportHost {
public:
    report::ReportSettings settings;
    kernel::MeasuPanelState panel;
    report::AxisChoice axis;
    int32_t measuNo = 1;
    int16_t tol = 0;
    bool repeat = false;
    std::string code = "141";
    std::string caption = "Circle";
    std::string eleType;
    bool printingOn = false;
    bool devCurve = false;
    int stepDone = 0;

    // Tolerance dialog: nominal values typed for each caption (the measured
    // value when none is given), judged as the dialog's OK does it.
    kernel::TolDialogState dlg;
    // Keyed by the exact dialog caption, blanks included; a caption without an entry takes the
    // default in ShowTolDialogModal.
    std::map<std::string, Nominal> nominals;
    std::vector<std::string> tolCaptions;
    std::vector<std::string> tolShown;
    std::vector<std::string> tagsSeen;
    // Set by the fixture's SetUp; while it is null, tagsSeen stays empty.
    const report::ReportState* state = nullptr;

    // Plays the operator in the nominal position dialog; left empty, the dialog goes back to the
    // report unchanged.
    std::function<void(report::NominalPosDialog&)> onNominal;
    int nominalShown = 0;

    std::vector<std::string> printed;
    std::vector<std::string> errReports;
    std::vector<std::string> reportErrors;
    int solverFailures = 0;
    std::vector<report::ReportValues> excel;
    int plots = 0;
    struct Mark {
        std::array<float, 3> p, q;
        float d;
    };
    std::vector<Mark> marks;

    report::ReportSettings Settings() override { return settings; }
    // An entry here replaces the "<N>" wording of message N.
    std::map<int, std::string> texts; // messages with a wording of their own
    std::string MsgText(int16_t n) override {
        auto it = texts.find(n);
        return it != texts.end() ? it->second : M(n);
    }
    int32_t Get_MeasuNo() override { return measuNo; }
    void Set_MeasuNo(int32_t no) override { measuNo = no; }
    int16_t Get_TOL() override { return tol; }
    bool RepeatActive() override { return repeat; }
    std::string CurMeasuCode() override { return code; }
    std::string CommandCaption() override { return caption; }
    void SetCommandCaption(const std::string& c) override { caption = c; }
    void SetEleTypeText(const std::string& t) override { eleType = t; }
    bool PrintingOn() override { return printingOn; }
    const kernel::MeasuPanelState& Panel() override { return panel; }
    report::AxisChoice EndFaceAxis() override { return axis; }
    kernel::TolDialogState& TolDialog() override { return dlg; }
    // Caption, value and tag are stored before the judgement, so the three vectors hold what the
    // report had prepared and share one index per dialog.
    void ShowTolDialogModal() override {
        tolCaptions.push_back(dlg.pnl3dMeasuName);
        tolShown.push_back(dlg.txtMeasuValue);
        // The tag has to be read here, as it may be cleared again by the time the report returns.
        if (state) tagsSeen.push_back(state->TolCompTag);
        auto it = nominals.find(dlg.pnl3dMeasuName);
        // Without an entry the measured value is its own nominal with limits of 0.01 either way,
        // so the deviation is zero.
        Nominal n = it != nominals.end() ? it->second : Nominal{dlg.txtMeasuValue, "0.01", "-0.01"};
        dlg.txtNominal = n.nominal;
        dlg.UpperTol = n.upper;
        dlg.LowerTol = n.lower;
        kernel::ToleranceSettings ts;
        // The judgement takes the same number format as the report, so both round alike.
        ts.Numbers.DecimalFmt = settings.DecimalFmt;
        kernel::JudgeTolerance(dlg, ts);
    }
    void ShowNominalPosModal(report::NominalPosDialog& d) override {
        ++nominalShown;
        if (onNominal) onNominal(d);
    }
    int16_t GraphKindOfRing(int16_t) override { return kindOfNext; }
    void EnableDevCurveMenu(bool enabled) override { devCurve = enabled; }
    void PrintText(const std::string& text) override { printed.push_back(text); }
    void ShowErrReport(int16_t, const std::string& d) override { errReports.push_back(d); }
    void ShowReportError(const std::string& d) override { reportErrors.push_back(d); }
    void ShowSolverFailure() override { ++solverFailures; }
    void SendResultToExcel(const report::ReportValues& v) override { excel.push_back(v); }
    void PlotNextMeasuElem() override { ++plots; }
    void AddDistanceMark(const std::array<float, 3>& p, const std::array<float, 3>& q,
                         float d) override {
        marks.push_back({p, q, d});
    }
    void SetStepDone() override { ++stepDone; }

    // Given for whatever ring is asked about, since GraphKindOfRing ignores its argument.
    int16_t kindOfNext = 4;
};

class ReportTest : public ::testing::Test {
protected:
    TempHome home;
    kernel::KernelState ks;
    report::ReportState st;
    FakeHost host;
    KeptResultText doc;
    // Built from the four members above, which must stay declared before it so that they exist by
    // then.
    report::ReportContext cx{ks, st, host, doc};
    platform::RecordingPrompt prompt;

    void SetUp() override { host.state = &st; }

    // Pushes an element: type and V1..V12.
    void Push(const std::string& type, std::initializer_list<float> values) {
        // The push comes first to free slot 1; filling slot 1 before it would overwrite the
        // previous element. The element pushed last is therefore the first one the report sees,
        // and a pair is pushed second element first.
        kernel::PushElemStack(ks);
        kernel::ElemRecord& r = ks.ElemStack[1];
        // Clears what the slot held, so values left out of the list are defaults and not those of
        // an earlier element.
        r = kernel::ElemRecord{};
        r.Type = type;
        // V counts from 1: the list {4, 0, 7} sets V1, V2 and V3.
        int i = 1;
        for (float v : values)
            r.V(i++) = v;
    }
    // Adds to the boxes already ticked; Untick is needed to start from none.
    void Tick(std::initializer_list<int> boxes) {
        for (int b : boxes)
            host.panel.Check3D(b) = true;
    }
    void Untick() { host.panel.Check.fill(false); }

    // Runs a normal report and returns its item text.
    std::string Report() {
        report::ReportMeasuResult(cx);
        // Reads whichever record is current after the run. The number starts at 1 and moves when
        // text is added to record 0, so a fixed number could miss the new text.
        return doc.Record(doc.CurResultTextNo()).DetailText;
    }
    const report::ReportValues& Values() const { return st.Values; }

    // The padded number as the report writes it.
    std::string Pad(double v) const {
        // Expected texts go through the same padding and the current DecimalFmt, so a test that
        // changes the format must do so before calling this.
        return kernel::PadNumText(platform::basic::Str(v), host.settings.DecimalFmt);
    }
};

} // namespace reporttest
