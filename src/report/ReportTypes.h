#pragma once
// What the result report keeps between reports and what it needs of the
// windows around it: the result document, the measuring window with its
// output-item panel and dialogs, the printer and the spreadsheet link. The
// windows live in later folders and implement these narrow interfaces.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/ElemRecord.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Tolerance.h"

namespace report {

// Value record of the last report, one 32-bit float per output item; 0 for
// an item not ticked. 9999 marks an item that was ticked but had no value for
// the element: I, J, K, U, ID, JD, KD, UD when their axis has its own line,
// B of a line or cylinder, D1, D2, R and F of a type without that size.
struct ReportValues {
    float RptValX = 0, RptValY = 0, RptValZ = 0, RptValI = 0, RptValJ = 0, RptValK = 0;
    float RptValU = 0, RptValA = 0, RptValB = 0, RptValC = 0, RptValW = 0, RptValQ = 0;
    float RptValL = 0, RptValS = 0, RptValF = 0, RptValP = 0, RptValV = 0, RptValN = 0;
    float RptValD1 = 0, RptValD2 = 0, RptValE = 0, RptValR = 0, RptValT = 0;
    float RptValXD = 0, RptValYD = 0, RptValZD = 0, RptValID = 0, RptValJD = 0, RptValKD = 0;
    float RptValUD = 0, RptValAD = 0, RptValBD = 0, RptValCD = 0, RptValLD = 0, RptValSD = 0;
    float RptValLC = 0, RptValLS = 0, RptValLL = 0, RptValSC = 0, RptValSS = 0, RptValSL = 0;
    float RptValCA = 0, RptValWA = 0, RptValPA = 0, RptValVT = 0, RptValNN = 0;
    // Position check H: measured/nominal first and second coordinate,
    // deviation, tolerance and the two-character judgement.
    float RptValHMeasI = 0, RptValHNomI = 0, RptValHMeasJ = 0, RptValHNomJ = 0;
    float RptValHDev = 0, RptValHTol = 0;
    std::string RptValHJudge = "  ";
};

// Marker of a ticked item without a value.
inline constexpr float kNoValue = 9999.0f;

// The nominal-position dialog of item H; its boxes stay between reports.
struct NominalPosDialog {
    std::string txtMeasuValuei, txtNominali, txtMeasuValuej, txtNominalj;
    std::string UpperTol;   // position tolerance as typed
    std::string txtResult;  // "OK" or "NG" after the dialog judged
    int16_t NewMeasuOK = 0; // -1 after OK, 0 after Cancel
};

// Options of the end-face axis dialog: X, Y, Z and two further choices.
struct AxisChoice {
    bool Option3D1 = false, Option3D2 = false, Option3D3 = false;
    bool Option3D4 = false, Option3D5 = false;
};

// The work coordinate system the measuring window saved before it switched
// to an inclined plane's system for the finish (working plane 4).
struct SavedWcs {
    float ZL = 0, ZM = 0, ZN = 1, OrgX = 0, OrgY = 0, OrgZ = 0, XL = 1, XM = 0, XN = 0;
};

// State of the report that outlives one report.
struct ReportState {
    ReportValues Values;
    std::array<kernel::ElemRecord, 3> RptElemRecs{}; // [1] newest, [2] the one before
    kernel::OutputFlags Flags;                       // ticks of the last report
    int16_t TolJudgeCount = 0;
    std::string PendingTolLabel; // label the part-program replay judges afterwards
    std::string TolCompTag;      // "I ".."K ", "ID".."KD" while those items' dialog is open
    int16_t MeasuRingNo = 0;
    float LastMeasuDist = 0; // in-plane distance of the last two elements (edge calibration)
    // How the last distance of two axis elements was formed (kernel::items
    // kPair...); the 3-D view's dimension figure takes its base point by it.
    int16_t LinePairDistKind = 1;
    float CurFormErr = 0; // form error of the last reported F
    NominalPosDialog NewMeasu;
    SavedWcs InclinedSaved;
};

// One record of the result document, as far as the report writes it.
struct ResultRecordFields {
    int16_t Owner = 0;      // ring slot of the measurement
    int16_t Kind = 0;       // element kind code 1..10
    std::string Name;       // "No. " + number + four blanks + caption ...
    std::string DetailText; // the report's item lines
    int16_t DetailKind = 1; // 2 when tolerance mode was on
};

// The result document as the report uses it.
class ResultTextSink {
public:
    virtual ~ResultTextSink() = default;
    virtual int16_t CurResultTextNo() = 0;
    virtual ResultRecordFields& Record(int16_t recordNo) = 0;
    // Position 0 makes the record a new node of the document.
    virtual void AddMeasuDataN(int16_t recordNo, int16_t position) = 0;
    // Appends `text` as a new line of the record (0: a new text-only record,
    // made current); flag 1 also sounds the bell.
    virtual void AddResultText(int16_t recordNo, const std::string& text, int16_t& flag) = 0;
};

// Number and angle formats of the report.
struct ReportSettings {
    bool SetABS = false;         // [SYSTEM] SetABS: plain lines show absolute values
    bool DecimalDegrees = false; // system settings: decimal degrees, else D:M:S
    std::string DecimalFmt = "   0.0000   ";
    char DecimalSeparator = '.';
};

// What the report needs of the measuring window, its dialogs, the printer,
// the 3-D view and the spreadsheet. All calls come on the UI thread.
class ReportHost {
public:
    virtual ~ReportHost() = default;
    virtual ReportSettings Settings() = 0;
    virtual std::string MsgText(int16_t number) = 0;

    // Measuring window.
    virtual int32_t Get_MeasuNo() = 0;
    virtual void Set_MeasuNo(int32_t no) = 0;
    virtual int16_t Get_TOL() = 0;   // 1: tolerance mode
    virtual bool RepeatActive() = 0; // a part program is running
    virtual std::string CurMeasuCode() = 0;
    virtual std::string CommandCaption() = 0; // Panel3D12
    virtual void SetCommandCaption(const std::string& caption) = 0;
    virtual void SetEleTypeText(const std::string& text) = 0; // cboEleType
    virtual bool PrintingOn() = 0;                            // the print switch Panel3D5
    virtual const kernel::MeasuPanelState& Panel() = 0;       // output-item ticks and boxes
    virtual AxisChoice EndFaceAxis() = 0;

    // Tolerance dialog (its OK runs JudgeTolerance); shown modally.
    virtual kernel::TolDialogState& TolDialog() = 0;
    virtual void ShowTolDialogModal() = 0;
    // Nominal-position dialog of item H, shown modally on `dlg`.
    virtual void ShowNominalPosModal(NominalPosDialog& dlg) = 0;

    // Kind code of the element's graph record in the 3-D view.
    virtual int16_t GraphKindOfRing(int16_t ringNo) = 0;
    virtual void EnableDevCurveMenu(bool enabled) = 0;
    virtual void PrintText(const std::string& text) = 0; // one printed block
    // The lines the report wrote for a measurement (its heading, the
    // recalled elements and the item lines), added to the measuring window's
    // result log so that the log and its printout hold every reported value.
    virtual void AppendReportLog(const std::string& lines) {}
    // The common error box (messages 363 and 362 and the description, beep).
    virtual void ShowErrReport(int16_t errorNumber, const std::string& description) = 0;
    // The report's own error box: description, information icon, app title.
    virtual void ShowReportError(const std::string& description) = 0;
    // A solve the report needed had no single solution (the crossing of two
    // parallel lines): told as the finishes tell a failed fit.
    virtual void ShowSolverFailure() = 0;
    virtual void SendResultToExcel(const ReportValues& values) = 0;
    virtual void PlotNextMeasuElem() = 0;
    // Distance mark on the camera image between two machine points, added
    // only when the image already carries marks.
    virtual void AddDistanceMark(const std::array<float, 3>& p, const std::array<float, 3>& q,
                                 float distance) = 0;
    // The part-program replay learns that its step was reported.
    virtual void SetStepDone() = 0;
};

} // namespace report
