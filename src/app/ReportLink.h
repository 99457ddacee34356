#pragma once
// What the result report needs of the program, over the measuring window's
// command cycle, the result document and the message catalogue; and the
// result blocks the dispatcher opens before each finish.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/seams/ReportSeam.h"
#include "dialogs/frmVETOLIN.h"
#include "kernel/Tolerance.h"
#include "measuring/frmVEMM.h"
#include "report/ReportTypes.h"
#include "resultdoc/ResultDocument.h"
#include "resultdoc/ResultTextStore.h"
#include "resultdoc/frmEdit.h"
#include "shell/ShellServices.h"

namespace measuring {
class CommandCycle;
}
namespace platform {
class UserPrompt;
}
namespace commands {
class EdgeGroupHost;
}

namespace app {

class ReportLink : public report::ReportHost, public ReportSeam {
public:
    // The command cycle is made after the links; the report reaches it
    // through its owner. The end-face items read the edge commands'
    // compensation axis.
    ReportLink(const std::unique_ptr<measuring::CommandCycle>& cycle,
               const commands::EdgeGroupHost& edge, platform::UserPrompt& ui,
               shell::MessageText msg, std::string appTitle);

    resultdoc::ResultDocState& Document() override { return doc_; }
    report::ReportState& State() override { return st_; }
    // The result window that shows the document (null while there is none).
    void SetWindow(resultdoc::frmEdit* edit, measuring::frmVEMM* vemm) override;

    // The report of a finished command.
    void Report() override;
    // A replayed tolerance line: the newest element reported for the one
    // output item `itemCode` under the current record and, with tolerance
    // on, judged against the three values, the judgement added to the
    // record's details; the step's last line closes the details.
    void ReplayTolerance(const std::string& itemCode, const std::string& nominal,
                         const std::string& upper, const std::string& lower, bool firstOfStep,
                         bool lastOfStep) override;
    // A line for the current record of the result document.
    void AddResultText(const std::string& text) override;
    void PrintResultLine(const std::string& text) override;
    // The ticks the spreadsheet output writes: those of the panel.
    kernel::MeasuPanelState OutputTicks();
    // The block of the coming measurement in ring slot `ring` (dispatcher).
    void OpenResultBlock(int16_t ring, int32_t measureNo, const std::string& code) override;
    void HoldBlockLines(std::vector<std::string> lines) override { heldLines_ = std::move(lines); }
    // The current block holds a probed element with its uncompensated X, Y.
    void MarkProbed(float x, float y) override;
    // The current block is probed / holds these extra values (index 1 on).
    void MarkProbedBlock() override;
    void SetExtraValues(const std::vector<float>& values) override;

    // --- report::ReportHost
    report::ReportSettings Settings() override;
    std::string MsgText(int16_t number) override { return msg_(number); }
    int32_t Get_MeasuNo() override;
    void Set_MeasuNo(int32_t no) override;
    int16_t Get_TOL() override;
    bool RepeatActive() override;
    std::string CurMeasuCode() override;
    std::string CommandCaption() override;
    void SetCommandCaption(const std::string& caption) override;
    void SetEleTypeText(const std::string& text) override;
    bool PrintingOn() override;
    const kernel::MeasuPanelState& Panel() override;
    report::AxisChoice EndFaceAxis() override;
    kernel::TolDialogState& TolDialog() override { return tol_; }
    // Shows frmVETOLIN modally, or, while TolDialogAnswer is set (replay,
    // tests), lets it type the boxes and presses OK without the window.
    void ShowTolDialogModal() override;
    std::function<void(kernel::TolDialogState&)> TolDialogAnswer;
    // How the tolerance dialog reads typed values and writes its line.
    kernel::ToleranceSettings TolSettings();
    // Shows the position-tolerance dialog of item H modally, or, while
    // NominalPosAnswer is set (tests), lets it answer on the boxes.
    void ShowNominalPosModal(report::NominalPosDialog& dlg) override;
    std::function<void(report::NominalPosDialog&)> NominalPosAnswer;
    // The taught program, for the tolerance lines of judged items.
    std::function<bool()> Teaching;
    std::function<void(const std::string&)> AppendTaught;
    // The kind of the element just measured (its icon in the outline).
    int16_t GraphKindOfRing(int16_t ringNo) override;
    void EnableDevCurveMenu(bool enabled) override {
        if (DevCurveMenu) DevCurveMenu(enabled);
    }
    // The main window's deviation-curve item (set by the application).
    std::function<void(bool)> DevCurveMenu;
    void SetDevCurveMenu(std::function<void(bool)> enable) override {
        DevCurveMenu = std::move(enable);
    }
    // Into the printer document of the result lines, which the print switch
    // sends as one job when it is switched off.
    void PrintText(const std::string& text) override;
    void AppendReportLog(const std::string& lines) override;
    void ShowErrReport(int16_t errorNumber, const std::string& description) override;
    void ShowReportError(const std::string& description) override;
    void ShowSolverFailure() override;
    void SendResultToExcel(const report::ReportValues& values) override {
        if (ExcelOutput) ExcelOutput(values);
    }
    // The spreadsheet output of each report (the workbook link).
    std::function<void(const report::ReportValues&)> ExcelOutput;
    // The 3-D view's step after each report (set by the application).
    std::function<void()> PlotNext;
    void PlotNextMeasuElem() override {
        if (PlotNext) PlotNext();
    }
    void AddDistanceMark(const std::array<float, 3>& p, const std::array<float, 3>& q,
                         float distance) override {}
    // The run's step reported (set by the program link).
    std::function<void()> StepDone;
    void SetStepDone() override {
        if (StepDone) StepDone();
    }

private:
    dialogs::TolDialogHooks TolHooks();
    std::vector<std::string> heldLines_;
    const std::unique_ptr<measuring::CommandCycle>& cycle_;
    const commands::EdgeGroupHost& edge_;
    platform::UserPrompt& ui_;
    shell::MessageText msg_;
    std::string appTitle_;
    resultdoc::ResultDocState doc_;
    resultdoc::ResultTextStore store_{doc_};
    report::ReportState st_;
    kernel::TolDialogState tol_;
    QPointer<resultdoc::frmEdit> edit_;
    QPointer<measuring::frmVEMM> vemm_;
};

} // namespace app
