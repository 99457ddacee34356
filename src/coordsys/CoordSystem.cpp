/*
 * Carries out the coordinate system's commands that need no measured element: turning the work
 * frame, choosing the working plane, going back to the machine system, and loading or typing the
 * probe tip's data. They share the kernel state, the cycle's state and model, and a CoordState
 * that holds the operator's choices between the dialog and the command. A start returns the cycle
 * to idle and then sets its own command code; the apply step changes the state, writes the result
 * lines and has a learn step recorded. Tip data comes from a table in millimetres and is converted
 * on its way into the cycle. The text functions serve taught lines: one writes a parameter, others
 * say why a line or a tip cannot be used.
 */
#include "coordsys/CoordSystem.h"
#include "programlines/CommandCodes.h"

#include <cmath>
#include <exception>

#include "coordsys/TipTable.h"
#include "counters/CounterContext.h"
#include "counters/CounterState.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "measuring/MeasuringSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace coordsys {
namespace {

namespace b = platform::basic;
using measuring::CommandCycle;
using measuring::CommandName;

constexpr const char* kCrLf = "\r\n";
using platform::basic::kMmPerInch;

// A typed diameter in the unit shown (inch unless `mm`), in millimetres when
// it is a tip's; `noNumber` tells a text that is no number at all (message
// 378) from a number outside the range (-1, 0 or 1e999 are numbers).
std::optional<double> TypedTipMm(const std::string& text, bool mm, bool& noNumber) {
    const std::string t = b::Trim(text);
    noNumber = t.empty() || !b::IsNumeric(t);
    if (noNumber) return std::nullopt;
    // An empty result here with noNumber still false means the text is a number, but one too large
    // to hold. The caller then names the allowed range instead of showing message 378.
    const std::optional<double> v = b::ValChecked(t);
    if (!v) return std::nullopt;
    return measuring::TypedBallDiameterMm(*v, !mm, measuring::kProbeDiameterRange);
}

} // namespace

// True when the display unit is inch but the held diameter is in millimetres. SetProbeDia then
// divides by kMmPerInch to show the value and stores the typed one in millimetres. The const_cast
// serves reading alone; nothing is changed through it.
bool InchHeldAsMm(const CommandCycle& c) {
    auto& cycle = const_cast<CommandCycle&>(c);
    return cycle.Kernel().Unit == "INCH" && cycle.Kernel().LinearCard == "O";
}

// Clears the point counts and drops the running command. It writes the idle code, so a start must
// call it before setting its own code, or that code would be lost.
void MakeIdle(CommandCycle& c) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    model.pnlNonLimitPointCountVisible = false;
    model.pnlPointCountVisible = true;
    st.CurMeasuCode = codes::kIdle;
    ks.MeasuPtCount = 0;
    model.pnlPointCount = 0;
    model.Command3D4Enabled = false;
    st.Panel.Panel3D1 = "0";
    ks.MinPointCount = 0;
    c.Changed();
    c.SetPointCountLabel(0);
    kernel::ClearMeasuChecks(ks, st.Panel);
}

void StartCoordRotate(CommandCycle& c) {
    MakeIdle(c);
    c.Model().Panel3D12 = {};
    c.State().CurMeasuCode = codes::kRotateAbout;
    c.Changed();
}

void ApplyCoordRotate(CommandCycle& c, CoordState& s, CoordHost& h, int16_t show) {
    auto& ks = c.Kernel();
    // An angle no turn can be (beyond the number range, or so large that
    // its sine has no digits left) turns nothing.
    const auto angle = b::ValChecked(s.RotateAngle, b::kCoordinateRange);
    if (!angle) {
        c.Counters().prompt.Beep();
        c.ShowMessage(372, platform::vbInformation);
        return;
    }
    // The frame is turned in a copy and put back whole, so the kernel's frame changes in one step.
    // The refusal above returns before this point and leaves both the frame and the last result
    // text as they were.
    const double degrees = *angle;
    Frame f = WorkFrame(ks);
    Rotate(f, s.RotateOption, degrees);
    PutWorkFrame(ks, f);
    const int16_t title = s.RotateOption == Axis::Z ? 577 : s.RotateOption == Axis::X ? 575 : 576;
    // The text repeats the angle as it was typed, not the parsed number.
    s.RotateResultText = c.Msg(title) + s.RotateAngle + c.Msg(400);
    // With show 0 the frame is already turned and the result text is ready for the caller, but
    // nothing is logged or printed and no learn step is recorded.
    if (show == 0) return;
    s.RotateResultText += kCrLf;
    c.Model().Text1 += kCrLf + s.RotateResultText;
    h.AddResultText(" ");
    h.AddResultText(s.RotateResultText);
    h.PrintResultLine(s.RotateResultText);
    c.Changed();
    c.Host().RecordLearnStep();
}

// Planes 1 to 3 have fixed names; any other number gets the words of message 300. SetWorkPlane
// lets 4 through, so that choice is shown with this message.
std::string WorkPlaneText(const CommandCycle& c, int16_t plane) {
    switch (plane) {
    case 1:
        return "X-Y";
    case 2:
        return "Y-Z";
    case 3:
        return "Z-X";
    default:
        return c.Msg(300);
    }
}

void SelWorkPlane(CommandCycle& c, CoordState& s, CoordHost& h, int16_t flag,
                  const std::function<bool()>& dialog) {
    if (h.Teaching() && h.PendingLineCount() > 0) {
        // Lines still pending while teaching are dropped only after OK. Cancel is the default
        // button, and any answer but OK leaves the lines, the plane and the running command
        // untouched.
        const int answer = c.Counters().prompt.MsgBox(
            c.Msg(1388),
            platform::vbOKCancel + platform::vbExclamation + platform::vbDefaultButton2,
            "Operate Error");
        if (answer != platform::vbOK) return;
        h.ClearPendingLines();
    }
    MakeIdle(c);
    c.Model().Panel3D12 = {CommandName::Message, 299, {}};
    c.State().CurMeasuCode = codes::kWorkPlane;
    c.Changed();
    // With flag 1, or without a dialog, the command is armed but the plane stays as it is.
    // Otherwise the dialog must return true, with its choice in s.PlaneOption, before the plane is
    // set.
    if (flag != 1 && dialog && dialog()) SetWorkPlane(c, s, h);
    c.Host().RecordLearnStep();
}

void SetWorkPlane(CommandCycle& c, CoordState& s, CoordHost& h) {
    // A choice outside 1 to 4 is ignored without a message, and the plane in force stays.
    if (s.PlaneOption < 1 || s.PlaneOption > 4) return;
    c.Kernel().WorkPlane = s.PlaneOption;
    const std::string plane = WorkPlaneText(c, s.PlaneOption);
    c.StatusBar().Set_StatusBar("RefPL_V", plane);
    // The title comes from the panel that SelWorkPlane filled, so the line must be built before
    // the panel is cleared below.
    const std::string line = c.Panel3D12Text() + " : " + plane;
    c.Model().Text1 += kCrLf + line + kCrLf;
    h.AddResultText(line);
    c.Model().Panel3D12 = {};
    // Printed as the log shows it: the title, then the plane.
    h.PrintResultLine(line + kCrLf);
    c.Changed();
}

// Puts the default frame in place of the work frame, the plane back to X-Y and the probe offsets
// to zero. The probe diameter is not touched here; LoadProbeTipData has to run again to bring a
// tip's offsets back.
void ResetCoordSys(CommandCycle& c, CoordState& s, CoordHost& h) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    auto& cs = c.Counters().cs;
    model.pnlNonLimitPointCountVisible = false;
    model.pnlPointCountVisible = true;
    st.CurMeasuCode = codes::kIdle;
    model.pnlPointCount = 0;
    ks.WorkPlane = 1;
    // The dialog's choice follows the kernel's plane, so that both say X-Y after the reset.
    s.PlaneOption = 1;
    c.StatusBar().Set_StatusBar("RefPL_V", "X-Y");
    kernel::ClearMeasuChecks(ks, st.Panel);
    st.CurMeasuCode = codes::kMachineCoordSys;
    PutWorkFrame(ks, Frame{});
    cs.PosiOffsetX = cs.PosiOffsetY = cs.PosiOffsetZ = 0;
    cs.ProbeTouched = false;
    cs.DummyActive = 0;
    const std::string text = c.Msg(571);
    model.Text1 += kCrLf + text + kCrLf;
    h.AddResultText(text);
    h.PrintResultLine(text + kCrLf);
    st.StepReady = -1;
    c.Changed();
    // If showing the machine coordinates leads into SwitchMcsWcs, the flag keeps it from recording
    // a step of its own, and the reset records just one. It is cleared afterwards as well, in case
    // the switch never ran and so did not use it up.
    s.SuppressMcsLearn = true;
    h.ShowMachineCoordinates();
    s.SuppressMcsLearn = false;
    c.Host().RecordLearnStep();
}

void SwitchMcsWcs(CommandCycle& c, CoordState& s) {
    c.State().CurMeasuCode = codes::kDisplaySwitch;
    kernel::ClearMeasuChecks(c.Kernel(), c.State().Panel);
    c.Changed();
    // The flag works once: it suppresses a single learn step and is cleared in doing so, so the
    // next switch by the operator is recorded again.
    if (s.SuppressMcsLearn)
        s.SuppressMcsLearn = false;
    else
        c.Host().RecordLearnStep();
}

std::string ProbeDiaRangeText(CommandCycle& c, bool inch) {
    return measuring::WithBallRange(c.Msg(kMsgProbeDiaRange), measuring::kProbeDiameterRange, inch);
}

// Shows what is wrong with a tip's row and returns true; returns false without a box when the row
// has no fault to tell, so the caller can give its own message.
bool TellTipFault(CommandCycle& c, TipTable& tips, int tipNo) {
    const std::string fault = tips.RowFault(tipNo);
    if (fault.empty()) return false;
    // A diameter out of range is told as a typed one is, in the table's
    // millimetres; offsets beyond the stage give nothing to measure with.
    const std::string why =
        fault.rfind("D ", 0) == 0 ? ProbeDiaRangeText(c, false) : c.Msg(kMsgInvalidData);
    c.Counters().prompt.MsgBox(why + "\r\n" + tips.File().string() + ", tip " +
                                   std::to_string(tipNo) + ": " + fault,
                               platform::vbExclamation, c.Counters().appTitle);
    return true;
}

// Gives the reason a tip cannot be loaded, or nothing when it can. It checks the same rows as
// LoadProbeTipData but shows no box and changes no state.
std::optional<std::string> TipUnread(TipTable& tips, int16_t probeType,
                                     const std::string& tipText) {
    auto rowFault = [&tips](int no) -> std::optional<std::string> {
        if (tips.Row(no)) return std::nullopt;
        const std::string fault = tips.RowFault(no);
        const std::string tip =
            no == kOpticalTipNo ? "the camera's tip row" : "probe tip " + std::to_string(no);
        if (fault.empty())
            return tip + " is not in the tip table " + tips.File().filename().string();
        return tip + " of the tip table " + tips.File().filename().string() + " holds " + fault;
    };
    if (probeType == 1) return rowFault(kOpticalTipNo);
    const auto n = tips.TipNumber(tipText);
    if (!n)
        return "probe tip " + b::Trim(tipText) + " is not in the tip table " +
               tips.File().filename().string();
    if (auto why = rowFault(*n)) return why;
    // Any tip but the master also needs the master's row, because its offsets are added to the
    // master's.
    return *n == kMasterTipNo ? std::nullopt : rowFault(kMasterTipNo);
}

bool LoadProbeTipData(CommandCycle& c, CoordState& s, TipTable& tips, const std::string& tipText) {
    auto& cs = c.Counters().cs;
    // The table's values are millimetres; k brings offsets and diameter to the work unit. With
    // inches, an offset of 50.8 becomes 2.
    const double k = c.Kernel().WorkUnitIsInch() ? 1.0 / kMmPerInch : 1.0;
    double x = 0, y = 0, z = 0, d = 0;
    int rowNo = kOpticalTipNo; // the row whose calibration the tip takes
    if (s.ProbeType == 1) {
        const auto camera = tips.Row(kOpticalTipNo);
        if (!camera) {
            if (!TellTipFault(c, tips, kOpticalTipNo)) c.ShowMessage(603, platform::vbInformation);
            return false;
        }
        x = s.RefTipOfsX + camera->X, y = s.RefTipOfsY + camera->Y, z = s.RefTipOfsZ + camera->Z;
        d = camera->D;
    } else {
        const auto n = tips.TipNumber(tipText);
        const auto master = tips.Row(kMasterTipNo);
        const auto row = n ? tips.Row(*n) : std::nullopt;
        if (!master || !row) {
            // The chosen tip's fault is told first, the master's only if that gave none. When the
            // chosen tip is the master, the second check is skipped, as it would look at the same
            // row again. An unknown tip number still gets the master's fault told, if there is
            // one; otherwise message 603 appears.
            const bool told = (n && TellTipFault(c, tips, *n)) ||
                              (n != kMasterTipNo && TellTipFault(c, tips, kMasterTipNo));
            if (!told) c.ShowMessage(603, platform::vbInformation);
            return false;
        }
        x = row->X, y = row->Y, z = row->Z;
        // Offsets are held relative to the master tip: a row X of 2 with a master X of 10 gives
        // 12. The master's own row is taken alone, or it would count twice. The diameter is the
        // tip's own and is never summed.
        if (*n != kMasterTipNo) x += master->X, y += master->Y, z += master->Z;
        d = row->D;
        rowNo = *n;
    }
    // Nothing in the cycle has changed up to here, so a failed load leaves the former tip's
    // offsets, diameter and text in force.
    cs.PosiOffsetX = static_cast<float>(x * k);
    cs.PosiOffsetY = static_cast<float>(y * k);
    cs.PosiOffsetZ = static_cast<float>(z * k);
    c.State().ProbeDia = static_cast<float>(d * k);
    s.TipText = tipText;
    // A row of a table laid out anew holds the layout's values, not this
    // tip's: the tip is current, so that it can be calibrated, and said to
    // hold no calibration each time it is chosen; its measurements are
    // refused until then.
    const bool calibrated = tips.Calibrated(rowNo);
    c.State().UncalibratedTip = calibrated ? std::string() : b::Trim(tipText);
    c.Changed();
    if (!calibrated)
        c.Counters().prompt.MsgBox(std::string(measuring::kTipHoldsNoCalibrationText) + " " +
                                       b::Trim(tipText),
                                   platform::vbExclamation, c.Counters().appTitle);
    return true;
}

void SetProbeDia(CommandCycle& c, CoordState& s, TipTable& tips, CoordHost& h,
                 const std::function<std::optional<std::string>(const std::string&)>& ask) {
    MakeIdle(c);
    c.State().CurMeasuCode = codes::kProbeDiameter;
    c.Changed();
    const float held = c.State().ProbeDia;
    const bool inchAsMm = InchHeldAsMm(c);
    // A held 25.4 is offered as 1 when inches are held as millimetres; otherwise the held value is
    // shown as it is.
    const std::string shown = b::CStr(inchAsMm ? held / kMmPerInch : double(held));
    const std::optional<std::string> typed = ask(shown);
    // A cancelled entry changes no diameter, but the command code set above remains.
    if (!typed) return;
    const bool mm = c.Kernel().Unit == "mm";
    bool noNumber = false;
    const std::optional<double> dMm = TypedTipMm(*typed, mm, noNumber);
    if (noNumber) {
        c.ShowMessage(378, platform::vbExclamation);
        return;
    }
    if (!dMm) {
        // The range in the unit the keypad showed.
        c.Counters().prompt.MsgBox(ProbeDiaRangeText(c, !mm), platform::vbExclamation,
                                   c.Counters().appTitle);
        return;
    }
    // The row of the current tip, or nothing is written.
    const std::optional<int> tip = tips.TipNumber(s.TipText);
    const double stored = mm ? double(static_cast<float>(*dMm)) : *dMm;
    // The table is written before the cycle's diameter, so a failed write leaves the diameter in
    // use unchanged and records no learn step.
    if (!tip || !tips.PutDiameter(*tip, stored)) {
        c.ShowMessage(603, platform::vbInformation);
        return;
    }
    // The diameter in the unit shown.
    const double v = mm ? *dMm : *dMm / kMmPerInch;
    // The held value follows InchHeldAsMm, while the caption below uses the display unit: a typed
    // 1 inch is then held as 25.4 and logged as 1.0000.
    c.State().ProbeDia = static_cast<float>(inchAsMm ? *dMm : v);
    const std::string caption = b::Format(v, mm ? "0.000" : "0.0000");
    h.AddResultText(c.Msg(453) + caption);
    s.ProbeDiaText = b::Trim(*typed);
    c.Changed();
    c.Host().RecordLearnStep();
}

std::optional<std::string> ProbeDiameterUnread(CommandCycle& c, const std::string& line) {
    // The taught line holds the diameter in the display unit.
    const bool mm = c.Kernel().Unit == "mm";
    bool noNumber = false;
    // The converted value is not needed here; having one at all means the line can be used.
    if (TypedTipMm(line, mm, noNumber)) return std::nullopt;
    if (noNumber) return "the probe diameter \"" + b::Trim(line) + "\" is no number";
    return ProbeDiaRangeText(c, !mm);
}

bool ReplayProbeDia(CommandCycle& c, const std::string& line) {
    // A line that cannot be used leaves the held diameter alone; the caller can get the reason
    // from ProbeDiameterUnread.
    if (ProbeDiameterUnread(c, line)) return false;
    c.State().ProbeDia = static_cast<float>(b::ValChecked(b::Trim(line)).value_or(0));
    c.Changed();
    return true;
}

// Writes the value of one parameter line from the choices held in the state. Angle, address and
// diameter go out as typed, without being formatted again. A kind that does not belong to these
// commands gives nothing.
std::optional<std::string> CoordParameterText(partprogram::ParamLine kind, const CoordState& s,
                                              int16_t workPlane) {
    using L = partprogram::ParamLine;
    switch (kind) {
    case L::PlaneChoice:
        // The plane comes from the caller's argument, not from s.PlaneOption, and is written with
        // a leading space.
        return " " + std::to_string(workPlane);
    case L::OriginChoice:
        return std::to_string(s.OriginOption);
    case L::AxisLetter:
        return std::string(s.AxisOption == AxisChoice::X   ? "X"
                           : s.AxisOption == AxisChoice::Y ? "Y"
                                                           : "Z");
    case L::AxisNumber:
        // Axes are numbered X 1, Y 2, Z 3; Y is what remains when the choice is neither Z nor X.
        return std::string(s.RotateOption == Axis::Z ? "3" : s.RotateOption == Axis::X ? "1" : "2");
    case L::Angle:
        return s.RotateAngle;
    case L::StoreAddress:
    case L::RecallAddress:
        return s.AddressText;
    case L::Diameter:
        return s.ProbeDiaText;
    default:
        return std::nullopt;
    }
}

} // namespace coordsys
