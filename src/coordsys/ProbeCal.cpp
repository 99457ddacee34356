#include "coordsys/ProbeCal.h"
#include "programlines/CommandCodes.h"

#include <cmath>
#include <exception>
#include <string>

#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "commands/GroupSteps.h"
#include "coordsys/CoordSystem.h"
#include "coordsys/TipTable.h"
#include "counters/CounterContext.h"
#include "counters/CounterState.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/NumberText.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/basic/Units.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace coordsys {
namespace {

namespace b = platform::basic;
using measuring::CommandCycle;
using measuring::CommandName;
using measuring::FinishRun;

constexpr const char* kCrLf = "\r\n";
using platform::basic::kMmPerInch;

// Arms a ball or circle command for `count` points.
void Arm(CommandCycle& c, std::string_view code, int count, CommandName title) {
    auto& ks = c.Kernel();
    auto& model = c.Model();
    model.pnlNonLimitPointCountVisible = false;
    model.pnlPointCountVisible = true;
    model.pnlPointCount = count;
    c.Changed();
    c.SetPointCountLabel(count);
    model.Panel3D12 = std::move(title);
    c.State().CurMeasuCode = code;
    ks.MeasuPtCount = static_cast<int16_t>(count);
    ks.MinPointCount = static_cast<int16_t>(count);
    model.Command3D4Enabled = false;
    c.Changed();
    c.SetPointCountLabel(count);
}

// The serial CNC box ("W") measures in the machine system without offsets.
void MachineSystemForBox(CommandCycle& c) {
    if (c.Counters().cs.LinearCard != "W") return;
    PutWorkFrame(c.Kernel(), Frame{});
    auto& st = c.State();
    st.InclOrgX = st.InclOrgY = st.InclOrgZ = 0;
    st.InclZL = st.InclZM = 0, st.InclZN = 1;
    st.InclXL = 1, st.InclXM = st.InclXN = 0;
    auto& cs = c.Counters().cs;
    cs.PosiOffsetX = cs.PosiOffsetY = cs.PosiOffsetZ = 0;
}

// The probed points back to raw stage readings (the fit finds the ball in
// the stage's own frame).
void RaisePoints(CommandCycle& c, int count) {
    auto& cs = c.Counters().cs;
    if (!cs.ProbeTouched) return;
    for (int i = 1; i <= count; ++i) {
        auto& p = c.Kernel().PointBuf[static_cast<size_t>(i)];
        p.V1 += cs.PosiOffsetX, p.V2 += cs.PosiOffsetY, p.V3 += cs.PosiOffsetZ;
    }
}

// The error trap of the finishes: beep, message 372.
void Trap(CommandCycle& c, FinishRun& run) {
    run.flag = -1;
    c.Counters().prompt.Beep();
    c.ShowMessage(372, platform::vbInformation);
}

// Sphere through the points: through four exactly where `throughFour`,
// else by least squares; false, the operator told, when the fit failed or
// gave no real sphere.
bool FitBall(CommandCycle& c, FinishRun& run, bool throughFour, float& x, float& y, float& z,
             float& d) {
    int16_t flag = 0;
    try {
        if (throughFour)
            kernel::FitSphereFourPointsQuiet(c.Kernel(), x, y, z, d, flag);
        else
            kernel::FitSphereQuiet(c.Kernel(), x, y, z, d, flag);
    } catch (const std::exception&) {
        Trap(c, run);
        return false;
    }
    if (!commands::steps::FittedOrTold(c, flag != -1)) {
        run.flag = -1;
        return false;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(d)) {
        Trap(c, run);
        return false;
    }
    return true;
}

// Values of the log: divided by 25.4 where millimetres are held for an inch display.
double Shown(const CommandCycle& c, double v) {
    return InchHeldAsMm(c) ? v / kMmPerInch : v;
}

std::string Pad(CommandCycle& c, double v) {
    return kernel::PadNumText(b::CStr(v), c.Counters().cs.DecimalFmt);
}

std::string Trimmed(CommandCycle& c, int16_t n) {
    return b::Trim(c.Msg(n));
}

// The diameter panel's text for ProbeDia.
std::string DiameterCaption(CommandCycle& c) {
    const bool mm = c.Kernel().Unit == "mm";
    return b::Format(Shown(c, c.State().ProbeDia), mm ? "0.000" : "0.0000");
}

// Z, Y, X offsets, then the diameter, as the log shows a calibration.
void LogOffsets(CommandCycle& c) {
    const auto& cs = c.Counters().cs;
    c.Model().Text1 += kCrLf + Trimmed(c, 465) + Pad(c, Shown(c, cs.PosiOffsetZ)) +
                       Trimmed(c, 464) + Pad(c, Shown(c, cs.PosiOffsetY)) + Trimmed(c, 463) +
                       Pad(c, Shown(c, cs.PosiOffsetX)) + kCrLf + Trimmed(c, 453) +
                       DiameterCaption(c) + kCrLf;
}

void CalProbeCal(CommandCycle& c, FinishRun& run, const ProbeCalContext& x) {
    run.flag = 0;
    if (c.State().CurMeasuCode != codes::kProbeCal) return;
    auto& ks = c.Kernel();
    auto& cs = c.Counters().cs;
    const int count = ks.MeasuPtCount;
    RaisePoints(c, count);
    float cx = 0, cy = 0, cz = 0, d = 0;
    if (!FitBall(c, run, count == 4, cx, cy, cz, d)) return;
    // The tip centre runs on a sphere of the ball's diameter plus the tip's.
    const double tip = double(d) - double(x.sphereDia());
    // Held in inch or millimetres; a ball no tip has (0, or the sphere's
    // diameter set wrong) is told with the range and what was found.
    if (!measuring::TypedBallDiameterMm(tip, ks.WorkUnitIsInch(), measuring::kProbeDiameterRange)) {
        run.flag = -1;
        c.Counters().prompt.Beep();
        const bool mm = ks.Unit == "mm";
        c.Counters().prompt.MsgBox(ProbeDiaRangeText(c, !mm) + kCrLf + b::Trim(c.Msg(453)) + " " +
                                       b::Format(Shown(c, tip), mm ? "0.000" : "0.0000"),
                                   platform::vbInformation, c.Counters().appTitle);
        return;
    }
    cs.PosiOffsetX = cx, cs.PosiOffsetY = cy, cs.PosiOffsetZ = cz;
    c.State().ProbeDia = static_cast<float>(tip);
    // The current tip now measures with what was just calibrated.
    c.State().UncalibratedTip.clear();
    const std::string caption = DiameterCaption(c);
    LogOffsets(c);
    // [SYSTEM] ProbeDimeter holds millimetres.
    std::string setting;
    if (ks.WorkUnitIsInch())
        setting = b::Str(tip * kMmPerInch);
    else if (ks.LinearCard != "O")
        setting = caption;
    else
        setting = b::CStr(tip);
    platform::profile::WritePrivateProfileString("SYSTEM", "ProbeDimeter", setting,
                                                 c.Counters().iniFile);
    c.Changed();
    c.Host().RecordLearnStep();

    // The current tip's row takes the offsets and the diameter in millimetres.
    CoordState& s = *x.state;
    const double g = ks.WorkUnitIsInch() ? kMmPerInch : 1.0;
    // With a motorised probe head the result belongs to the head's position
    // table.
    if (s.ProbeType == 1) {
        if (x.headStore) x.headStore();
        return;
    }
    TipTable* tips = x.tips ? x.tips() : nullptr;
    const std::optional<int> n = tips ? tips->TipNumber(s.TipText) : std::nullopt;
    // Tip 1's own row is written whole, also over a damaged one; another
    // tip's offsets are kept against tip 1's.
    const auto master = tips ? tips->Row(kMasterTipNo) : std::nullopt;
    if (!n || (*n != kMasterTipNo && !master)) {
        if (!n || !TellTipFault(c, *tips, kMasterTipNo))
            c.ShowMessage(603, platform::vbInformation);
        return;
    }
    TipRow row{cx * g, cy * g, cz * g,
               b::ValOr(caption, 0, b::kCoordinateRange) * (ks.Unit == "mm" ? 1 : kMmPerInch)};
    if (*n != kMasterTipNo) row.X -= master->X, row.Y -= master->Y, row.Z -= master->Z;
    if (!tips->Put(*n, row)) c.ShowMessage(603, platform::vbInformation);
}

void CalOrgBallCal(CommandCycle& c, FinishRun& run, const ProbeCalContext& x) {
    run.flag = 0;
    auto& ks = c.Kernel();
    auto& st = c.State();
    if (st.CurMeasuCode == codes::kOrgBallCal) {
        RaisePoints(c, 4);
        c.Model().pnlPointCount = ks.MeasuPtCount;
        st.Panel.Panel3D1 = b::CStr(ks.MeasuPtCount);
    }
    float cx = 0, cy = 0, cz = 0, d = 0;
    if (!FitBall(c, run, false, cx, cy, cz, d)) {
        ks.WcsOrgX = ks.SavedOrgX, ks.WcsOrgY = ks.SavedOrgY, ks.WcsOrgZ = ks.SavedOrgZ;
        return;
    }
    auto& cs = c.Counters().cs;
    cs.PosiOffsetX = cx, cs.PosiOffsetY = cy, cs.PosiOffsetZ = cz;
    const std::string line =
        c.Msg(463) + Pad(c, cx) + c.Msg(464) + Pad(c, cy) + c.Msg(465) + Pad(c, cz) + kCrLf;
    c.Model().Text1 += kCrLf + line;
    x.host->AddResultText(line);
    x.host->PrintResultLine(line);
    c.Host().RecordLearnStep();
    // The command ends itself; a running part program goes on with its next
    // line (the dispatcher's tail, which would let it, does not run).
    commands::EndMeasuCmd(c);
    run.ownEnd = true;
    c.State().StepReady = -1;
}

void CalImageOrgSet(CommandCycle& c, FinishRun& run, const ProbeCalContext& x) {
    run.flag = 0;
    if (c.State().CurMeasuCode != codes::kImageOrgSet) return;
    auto& ks = c.Kernel();
    const auto& probe = ks.PointBuf[1];
    const auto& image = ks.PointBuf[2];
    if (b::Trim(probe.Type) != "CI" || b::Trim(image.Type) != "CI") {
        c.ShowMessage(1476, platform::vbInformation);
        run.flag = -1;
        return;
    }
    // Two different circles are no pair.
    if (!(std::fabs(double(probe.V7) - double(image.V7)) < 10)) {
        c.ShowMessage(1475, platform::vbInformation);
        run.flag = -1;
        return;
    }
    CoordState& s = *x.state;
    const double f = ks.WorkUnitIsInch() ? kMmPerInch : 1.0;
    TipRow ref{s.RefTipOfsX, s.RefTipOfsY, s.RefTipOfsZ, 0};
    TipTable* tips = x.tips ? x.tips() : nullptr;
    if (s.ProbeType != 1) {
        const auto master = tips ? tips->Row(kMasterTipNo) : std::nullopt;
        if (!master) {
            // A damaged row of tip 1 is told as the tip's problem.
            if (!tips || !TellTipFault(c, *tips, kMasterTipNo))
                c.ShowMessage(603, platform::vbInformation);
            run.flag = -1;
            return;
        }
        ref = *master;
    }
    auto& cs = c.Counters().cs;
    cs.PosiOffsetX = static_cast<float>(ref.X / f + (double(image.V1) - probe.V1));
    cs.PosiOffsetY = static_cast<float>(ref.Y / f + (double(image.V2) - probe.V2));
    cs.PosiOffsetZ = 0;
    c.State().ProbeDia = 0;
    c.State().UncalibratedTip.clear();
    LogOffsets(c);
    c.Host().RecordLearnStep();

    // The camera becomes the current tip; row 30 keeps its offset from the
    // reference in millimetres.
    s.TipText = std::to_string(kOpticalTipNo);
    c.StatusBar().Set_StatusBar("Tip_V", s.TipText);
    const TipRow row{f * cs.PosiOffsetX - ref.X, f * cs.PosiOffsetY - ref.Y,
                     f * cs.PosiOffsetZ - ref.Z, 0};
    if (!tips || !tips->Put(kOpticalTipNo, row)) c.ShowMessage(603, platform::vbInformation);
    commands::EndMeasuCmd(c);
    ks.MeasuPtCount = 0;
}

} // namespace

void StartProbeCal(CommandCycle& c) {
    Arm(c, codes::kProbeCal, 5, {CommandName::Message, 457, {}});
    MachineSystemForBox(c);
}

void StartOrgBallCal(CommandCycle& c) {
    Arm(c, codes::kOrgBallCal, 4, {CommandName::Message, 467, {}});
}

void StartCrossLineAlign(CommandCycle& c) {
    Arm(c, codes::kCrossLineAlign, 3, {CommandName::Literal, 0, "Cross Line ALN"});
    MachineSystemForBox(c);
}

bool StartImageOrgSet(CommandCycle& c, TipTable* tips) {
    if (!tips) return false;
    const auto camera = tips->Row(kOpticalTipNo);
    if (!camera) {
        c.ShowMessage(603, platform::vbInformation);
        return false;
    }
    if (camera->X != 0 || camera->Y != 0 || camera->Z != 0) {
        const int answer = c.Counters().prompt.MsgBox(
            "Image Org Set was set ,Do you want to reset ?",
            platform::vbYesNo + platform::vbInformation + platform::vbDefaultButton2,
            c.Counters().appTitle);
        if (answer != platform::vbYes) return false;
    }
    Arm(c, codes::kImageOrgSet, 2, {CommandName::Literal, 0, "Image Org Set"});
    c.State().KeypadEnabled = false;
    MachineSystemForBox(c);
    return true;
}

void RegisterProbeFinishes(commands::CommandFinishTable& table, ProbeCalContext context) {
    table.RegisterBranch(codes::kProbeCal, [context](CommandCycle& c, FinishRun& run) {
        CalProbeCal(c, run, context);
    });
    table.RegisterBranch(codes::kOrgBallCal, [context](CommandCycle& c, FinishRun& run) {
        CalOrgBallCal(c, run, context);
    });
    table.RegisterBranch(codes::kImageOrgSet, [context](CommandCycle& c, FinishRun& run) {
        CalImageOrgSet(c, run, context);
    });
}

} // namespace coordsys
