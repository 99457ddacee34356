#pragma once
// The coordinate-system commands that take no element: the rotation about a
// work axis (552), the working plane (511), the reset to the machine system
// (514) and the switch of the position display (517); the probe tips (512),
// the typed probe diameter (411) and the parameter lines these commands
// record while teaching. Widget-free: the dialogs hand in what the operator
// chose, and the program answers through CoordHost.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "coordsys/Alignment.h"
#include "coordsys/CoordFwd.h"
#include "measuring/MeasuringSettings.h"
#include "programlines/StepParameters.h"

namespace coordsys {

// What the dialogs of these commands hold between uses (their option buttons
// and boxes), and the probe state they share. The finishes, the result log
// and the teach recorder read it.
struct CoordState {
    // frmVEPLNASG: 1 X-Y (optX_Yplane), 2 Y-Z (Option11), 3 Z-X (Option12),
    // 4 inclined (Option1).
    int16_t PlaneOption = 1;
    // Form7: 1 axes 1 and 2 (Option15), 2 axis 1 (Option16), 3 axis 2
    // (Option17), 4 axis 3 (Option18), 5 axes 1, 2 and 3 (Option1).
    int16_t OriginOption = 2; // axis 1 until the operator chooses
    // frmVE542: XAlignment, YAlignment, ZAlignment.
    AxisChoice AxisOption = AxisChoice::X;
    // frmVECDRT: RotateX, RotateY, RotateZ and the angle box Text1.
    Axis RotateOption = Axis::Z;
    std::string RotateAngle;
    std::string RotateResultText;
    // The address number typed in the store or recall dialog.
    std::string AddressText;
    // The diameter typed for 411, blanks removed.
    std::string ProbeDiaText;
    // Current tip as typed (Panel3D32 and the status key "Tip_V").
    std::string TipText = "1";
    // The motorised probe head's reference tip, millimetres.
    float RefTipOfsX = 0, RefTipOfsY = 0, RefTipOfsZ = 0;
    // [Probe] ProbeType: 1 with a motorised probe head.
    int16_t ProbeType = 0;
    // Set by the reset around its switch of the display: 517 records no step.
    bool SuppressMcsLearn = false;
};

// What these commands need of the rest of the program.
class CoordHost {
public:
    virtual ~CoordHost() = default;
    // A line for the current record of the result document.
    virtual void AddResultText(const std::string& text) = 0;
    // A result line to the printer (printed while printing is on).
    virtual void PrintResultLine(const std::string& text) = 0;
    // The counter window shows machine coordinates (its option OptMCS).
    virtual void ShowMachineCoordinates() = 0;
    // Teaching: the motion lines that wait for the next recorded step.
    virtual bool Teaching() = 0;
    virtual int PendingLineCount() = 0;
    virtual void ClearPendingLines() = 0;
};

// Millimetres held while the display reads inches (the motorised stage,
// interface "O"): lengths shown are the held ones divided by the inch.
bool InchHeldAsMm(const measuring::CommandCycle& c);

// The measuring state idle, no point expected (511, 552, 411).
void MakeIdle(measuring::CommandCycle& c);

// 552: the rotation armed; the caller shows the rotation dialog (flag 0).
void StartCoordRotate(measuring::CommandCycle& c);
// Turns the work system about the chosen axis by the angle box's leading
// number in degrees (0 when it begins with none). show != 0 also writes the
// result log, the result document, the printer and the learn step.
void ApplyCoordRotate(measuring::CommandCycle& c, CoordState& s, CoordHost& h, int16_t show);

// 511. While teaching with waiting motion lines the operator is asked first
// (message 1388, OK drops the lines, Cancel ends the command); then the
// plane dialog runs unless flag is 1: `dialog` returns true for its OK,
// which applies the chosen plane. The step is recorded in any case.
void SelWorkPlane(measuring::CommandCycle& c, CoordState& s, CoordHost& h, int16_t flag,
                  const std::function<bool()>& dialog);
// Applies PlaneOption: WorkPlane, the status text "RefPL_V", the log, the
// result document and the printer.
void SetWorkPlane(measuring::CommandCycle& c, CoordState& s, CoordHost& h);
// The status text of a working plane (1..4).
std::string WorkPlaneText(const measuring::CommandCycle& c, int16_t plane);

// 514: the machine system, X-Y, no stage offsets; the display to machine
// coordinates without a 517 step.
void ResetCoordSys(measuring::CommandCycle& c, CoordState& s, CoordHost& h);
// 517, after the counter window's option changed Sts_MCS.
void SwitchMcsWcs(measuring::CommandCycle& c, CoordState& s);

// Makes the tip of `tipText` current: stage offsets, ProbeDia, TipText. A
// text that names no row of the table shows message 603 and changes nothing.
// A tip whose row holds no calibration (TipTable::Calibrated) is made
// current and said so (measuring::kTipHoldsNoCalibrationText), and the cycle's
// UncalibratedTip names it until a calibration or another tip.
bool LoadProbeTipData(measuring::CommandCycle& c, CoordState& s, TipTable& tips,
                      const std::string& tipText);
// The box that refuses a diameter no tip has, its bounds at %1 and %2.
constexpr int16_t kMsgProbeDiaRange = 1612;
constexpr int16_t kMsgInvalidData = 1405;
// That box's text with the bounds of measuring::kProbeDiameterRange in the
// unit shown (inch when `inch`).
std::string ProbeDiaRangeText(measuring::CommandCycle& c, bool inch);
// A damaged row of tip `tipNo` (a diameter or offset out of range) is told
// with the tip's number, the table's file and the field; false (nothing
// told) for a usable or missing row.
bool TellTipFault(measuring::CommandCycle& c, TipTable& tips, int tipNo);

// 411: `ask` shows the value keypad with the current diameter and returns
// the typed text, or nothing for Cancel. The diameter goes into ProbeDia and
// D of the current tip's row; a text that is no number is refused (message
// 378), a number that is no tip's diameter (measuring::kProbeDiameterRange,
// typed in the unit shown) with the range in that unit; either changes
// nothing.
void SetProbeDia(measuring::CommandCycle& c, CoordState& s, TipTable& tips, CoordHost& h,
                 const std::function<std::optional<std::string>(const std::string&)>& ask);
// Why the tip of `tipText` cannot be loaded (LoadProbeTipData): with the
// probe head (`probeType` 1) the camera's row, else the tip's row and the
// master tip's, each missing or of no size; none when it can.
std::optional<std::string> TipUnread(TipTable& tips, int16_t probeType, const std::string& tipText);
// Why a 411 step's parameter line holds no diameter a tip can have (in the
// unit shown): no number, or the range in that unit; none when it holds one.
std::optional<std::string> ProbeDiameterUnread(measuring::CommandCycle& c, const std::string& line);
// A replayed 411 step: ProbeDia from its parameter line; false (nothing
// changed) for a line that is no number or a diameter out of that range.
bool ReplayProbeDia(measuring::CommandCycle& c, const std::string& line);

// The text of a taught parameter line of this kind, from the dialogs' state;
// none for a kind the coordinate steps do not hold.
std::optional<std::string> CoordParameterText(partprogram::ParamLine kind, const CoordState& s,
                                              int16_t workPlane);

} // namespace coordsys
