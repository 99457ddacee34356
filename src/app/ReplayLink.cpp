/*
 * Gives the steps of a replayed part program their effect on the windows, the image tools, the
 * stage and the measuring cycle. Most methods pass the step to another link through S() and turn
 * its result into the replay's own type. Windows and the motion controller may be absent, and a
 * method that finds its window missing gives a fixed answer or does nothing. PrepareController
 * stops the controller and sends its accelerations and speeds, ControllerMove and ControllerTouch
 * then drive it, and RunEnds stops it again. They share the motion state, where MotionAbort at -1
 * means that the move was broken off.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <memory>

#include "app/AppParts.h"
#include "app/ProgramLink.h"
#include "app/ZoomRequest.h"
#include "commands/Arming.h"
#include "coordsys/CoordSystem.h"
#include "counters/CounterContext.h"
#include "dialogs/StepValueDialogs.h"
#include "dialogs/frmVETOLIN.h"
#include "image/frmIMAGE.h"
#include "kernel/KernelState.h"
#include "keyin/ImageElements.h"
#include "keyin/KeyinTable.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "motion/controller/Coordinates.h"
#include "motion/controller/Moves.h"
#include "partprogram/frmVELNDATA.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "programlines/CommandCodes.h"
#include "programlines/ProgramLines.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MainWindowHost.h"

// The running program's answers to the replay of a part program.
namespace app {
namespace b = platform::basic;
namespace pp = partprogram;

namespace {
constexpr int16_t kMsgRunning = 388;
} // namespace

measuring::CommandCycle& ProgramLink::Cycle() {
    return *p_.cycle;
}

coordsys::CoordState& ProgramLink::Coord() {
    return p_.coord;
}

void ProgramLink::RunStarts() {
    if (p_.w.vemm) p_.w.vemm->ShowProgramFolder(Msg(kMsgRunning));
    p_.state.FixedPointCount = true;
    // The serial CNC box takes its moves from the program now.
    S().cnc.RunStarts();
}

void ProgramLink::RunEnds() {
    if (p_.w.vemm) p_.w.vemm->ShowProgramFolder(std::string());
    // The way to a step's place is shown no longer.
    S().autoTools.ShowDirection(0);
    p_.statusBar.Set_StatusBar("Cross_L", "Cross");
    // The stop sequence is for an open controller with GalilDMC at 1; with any other stage the
    // run's end changes only the displays.
    if (MotionSeam* m = Controller(); m && p_.counters.State().GalilDMC == 1) {
        // A move under way ends; the controller goes back to watching the probe.
        motion::MotionState& ms = m->State();
        // The abort mark is set before the stop command, so that code which tests it after a move,
        // as ControllerMove does, does not go on as if the stage had arrived.
        ms.MotionAbort = -1;
        ms.ManualMoveState = 0;
        motion::SendGalilCmd(m->Context(), "ST");
        motion::SendGalilCmd(m->Context(), "XQ#BBB");
        m->SetTimers(true);
        ms.QAP_Speed = 1;
        m->SetSpeedHigh();
    }
}

// RunStarts gives the box to the program, but RunEnds does not take it back, so ending a run needs
// this call as well.
void ProgramLink::ReleaseCncBox() {
    S().cnc.RunEnds();
}

void ProgramLink::Ticked() {
    if (p_.w.vemm) p_.w.vemm->SetRepeatLoaded(0);
}

void ProgramLink::ShowLine(int index) {
    if (p_.w.steps) p_.w.steps->SelectLine(index);
}

void ProgramLink::ShowCursor(const std::string& text) {
    p_.statusBar.Set_StatusBar("Cross_L", text);
}

void ProgramLink::ShowResultLayout(int layout) {
    S().main.ShowResultLayout(static_cast<int16_t>(layout));
}

void ProgramLink::StartNewDrawing() {
    S().main.StartNewDrawing();
}

int ProgramLink::Ask(const std::string& text, int buttons) {
    return p_.ui.MsgBox(text, buttons, p_.state.AppTitle);
}

void ProgramLink::Beep() {
    p_.ui.Beep();
}

void ProgramLink::ShowLensList() {
    S().optics.ShowLensList(false, false);
}

// --- element memory and recall

bool ProgramLink::AutoStoring() {
    return p_.w.vemm && p_.w.vemm->Settings().AdMEMO == 1;
}

kernel::ElementMemory* ProgramLink::Memory() {
    return S().measuring.Memory();
}

// The number is only shown in the measuring window; the storing call is not given it.
bool ProgramLink::StoreElement(int number) {
    if (p_.w.vemm) p_.w.vemm->ShowMeasureNumber(pp::SignedText(number));
    return S().measuring.StoreElemToMemo(0);
}

void ProgramLink::RecallNewest() {
    RecallElement(3);
}

void ProgramLink::HideRecall() {
    if (recall_) recall_->hide();
}

void ProgramLink::ShowProbeDiameter(const std::string& text) {
    if (p_.w.vemm) p_.w.vemm->ShowProbeDiameter(text);
}

// --- the image window and its tools

bool ProgramLink::HasImageWindow() {
    return p_.w.image != nullptr;
}

void ProgramLink::ClearTools() {
    if (p_.w.image) p_.w.image->ClearTools(0);
}

// Without an image window the answer is true, the same as for tools that stand in the work system,
// so the caller need not ask for the window first.
bool ProgramLink::ToolsInWork() {
    return !p_.w.image || p_.w.image->ToolsInWorkSystem();
}

// Mode 0 or a missing window means Calculate, whatever autoPlace holds. In any other mode
// autoPlace decides: 1 gives AtMove, and every other value gives AboutReference.
pp::ToolPlacing ProgramLink::Placing() {
    if (!p_.w.image) return pp::ToolPlacing::Calculate;
    const image::frmIMAGE::RepeatState r = p_.w.image->Repeat();
    if (r.mode == 0) return pp::ToolPlacing::Calculate;
    return r.autoPlace == 1 ? pp::ToolPlacing::AtMove : pp::ToolPlacing::AboutReference;
}

// Empty both without an image window and before a replay start has been set; the caller cannot
// tell the two apart.
std::optional<pp::ReplayReference> ProgramLink::Reference() {
    if (!p_.w.image) return std::nullopt;
    const auto start = p_.w.image->ReplayStart();
    if (!start) return std::nullopt;
    return pp::ReplayReference{start->x, start->y, start->z, start->r};
}

void ProgramLink::SetReference(const pp::ReplayReference& r) {
    if (p_.w.image) p_.w.image->SetReplayStart({r.x, r.y, r.z, r.r});
}

void ProgramLink::MoveReached() {
    if (p_.w.image) p_.w.image->MarkReplayStartReached();
}

bool ProgramLink::ToolsBusy() {
    return S().autoTools.Busy();
}

bool ProgramLink::HasTools() {
    return S().autoTools.Engine() != nullptr;
}

void ProgramLink::CalculatePendingTool() {
    if (!HasTools()) return;
    const int32_t kind = S().autoTools.AutoToolKind();
    // Only kinds 3 and 6 are calculated here; with any other kind the call leaves the tools alone.
    // The test of HasTools above is what allows the engine to be used.
    if (kind == 3 || kind == 6) S().autoTools.Engine()->AutoToolsCAL(static_cast<int16_t>(kind));
}

bool ProgramLink::TakeToolFocused() {
    return HasTools() && S().autoTools.Engine()->TakeFocusDone();
}

int16_t ProgramLink::ToolGroups() {
    return S().autoTools.GroupCount();
}

// The engine is used here without a test, so HasTools must have answered true before this is
// called.
pp::ToolAsks ProgramLink::Asks() {
    const auto& s = S().autoTools.Engine()->State();
    return {s.ToolPassesAsked, s.ToolCalculationsAsked};
}

bool ProgramLink::ReplayTool(const std::string& record, pp::ToolPlace place) {
    // The place travels as its bare number, so the values of pp::ToolPlace must stay in step with
    // the numbers that AutoToolsReplay expects.
    return S().autoTools.AutoToolsReplay(record, static_cast<int16_t>(place));
}

void ProgramLink::SetToolReference(const pp::ReplayReference& r) {
    S().autoTools.SetReplayReference(r.x, r.y, r.z, r.r);
}

void ProgramLink::StagePosition(float& x, float& y, float& z) {
    S().autoTools.StagePosition(x, y, z);
}

void ProgramLink::OfferNoToolRun() {
    for (int i : {36, 37, 28, 29})
        S().autoTools.EnableQuickButton(i, false);
}

void ProgramLink::SetFocusSweep(int16_t method, int16_t speed, int16_t fine, float dist,
                                float fineDist) {
    S().autoTools.SetFocusSweep(method, speed, fine, dist, fineDist);
}

void ProgramLink::AutoFocus() {
    S().autoTools.AutoFocus();
}

// --- the stage

MotionSeam* ProgramLink::Controller() const {
    // Asked afresh at each call and not kept, because the controller may be opened or closed
    // between two steps. Null means that it is not open.
    return S().motion.ControllerOpen() ? &S().motion : nullptr;
}

// The three values are converted in place, to controller counts or to a stage point. No failure is
// reported: the answer is true in both cases.
bool ProgramLink::MachToDrive(float& x, float& y, float& z, bool counts) {
    if (counts)
        motion::PosToCounts(p_.counters.Context(), x, y, z);
    else
        motion::MachToStagePoint(p_.counters.Context(), x, y, z);
    return true;
}

bool ProgramLink::ControllerOpen() {
    return Controller() != nullptr;
}

bool ProgramLink::MoveUnderway() {
    return S().motion.State().MotionBusy == -1;
}

bool ProgramLink::AnswerAwaited() {
    // Any modal window counts, whichever part of the program opened it, and so does a turn of the
    // probe head that is still awaited.
    return QApplication::activeModalWidget() != nullptr || S().probeHead.TurnAwaited();
}

void ProgramLink::PrepareController() {
    MotionSeam* m = Controller();
    if (!m || p_.counters.State().GalilDMC != 1) return;
    if (!repeatAskRead_) {
        // Read once: a later change takes effect with the next start of the program.
        repeatAskRead_ = true;
        repeatAsk_ = platform::profile::GetCheckedInt16("SYSTEM", "RepeatAsk", "0", 256,
                                                        p_.state.IniFileName) == 1;
    }
    // The box has only an OK button and its answer is not read: it holds the start back until the
    // operator confirms, but cannot cancel the run.
    if (repeatAsk_) p_.ui.MsgBox("Start Running Repeat ?", platform::vbOKOnly, p_.state.AppTitle);
    motion::MotionState& ms = m->State();
    motion::MotionContext& mc = m->Context();
    // The stage is stopped before the motor settings, accelerations and speeds below are sent, so
    // they are not meant for a move still under way.
    motion::SendGalilCmd(mc, "ST");
    if (ms.MotorType == 1) {
        // The stage holds where it stands.
        motion::SendGalilCmd(mc, "M1=_TPX;M2=_TPY;M3=_TPZ");
        motion::SendGalilCmd(mc, "XQ#AAA");
    }
    ms.ManualMoveState = 1;
    // Each of the three commands carries one value per axis, in the order X, Y, Z and separated by
    // commas; a changed order would give one axis the setting of another.
    motion::SendGalilCmd(mc, "AC" + motion::CmdInt(ms.MoveACX) + "," + motion::CmdInt(ms.MoveACY) +
                                 "," + motion::CmdInt(ms.MoveACZ));
    motion::SendGalilCmd(mc, "DC" + motion::CmdInt(ms.MoveDCX) + "," + motion::CmdInt(ms.MoveDCY) +
                                 "," + motion::CmdInt(ms.MoveDCZ));
    motion::SendGalilCmd(mc, "SP" + motion::CmdInt(ms.MoveSPX) + "," + motion::CmdInt(ms.MoveSPY) +
                                 "," + motion::CmdInt(ms.MoveSPZ));
    // The idle routine watches the probe, so that a first step probed by
    // the operator takes its touches.
    motion::SendGalilCmd(mc, "XQ#BBB");
}

void ProgramLink::ControllerMove(float x, float y, float z, bool setSpeed) {
    MotionSeam* m = Controller();
    // Without an open controller the move is dropped and nothing is reported, so a caller to whom
    // this matters has to ask ControllerOpen first.
    if (!m) return;
    motion::MotionState& ms = m->State();
    if (setSpeed)
        motion::SendGalilCmd(m->Context(), "SP" + motion::CmdInt(ms.MoveSPX) + "," +
                                               motion::CmdInt(ms.MoveSPY) + "," +
                                               motion::CmdInt(ms.MoveSPZ));
    motion::MoveXYZProbePair(m->Context(), x, y, z, ms.DMC_SPEED, motion::kPlainMove);
    // The move routine ends on arrival; the idle routine watches the probe,
    // so that the step after the move takes the operator's touches.
    if (ms.MotionAbort != -1) motion::SendGalilCmd(m->Context(), "XQ#BBB");
}

// Drives to the approach point at the normal speed, then probes towards the target at the
// measuring speed. A returned text is the reason for a refusal. An empty result covers both a
// finished touch and one broken off, so the caller must look at MotionAbort to tell them apart.
std::optional<std::string> ProgramLink::ControllerTouch(const pp::LinePoint& approach,
                                                        const pp::LinePoint& target) {
    MotionSeam* m = Controller();
    if (!m) return "probe touches need the motion controller";
    motion::MotionState& ms = m->State();
    int32_t speed = 0;
    // Both refusals come before the first command, so a refused touch leaves the stage and the
    // return point as they were.
    if (!motion::ParseSpeed(ms.MeasureSpeedText, speed))
        return "the measuring speed is no whole number";
    motion::MotionContext& mc = m->Context();
    ms.G03return = 0;
    ms.ReturnPointX = ms.ReturnPointY = ms.ReturnPointZ = 0;
    motion::SendGalilCmd(mc, "ST;WT50");
    motion::SendGalilCmd(mc, "XQ#AAA");
    motion::SendGalilCmd(mc, "WT50");
    // Waits 0.05 seconds on the clock without processing events, unlike Pause, so this loop serves
    // no click or timer between two commands.
    auto pause = [&] {
        const double t0 = m->Monotonic();
        while (m->Monotonic() - t0 < 0.05) {
        }
    };
    pause();
    const pp::LinePoint& a = approach;
    motion::MoveXYZProbePair(mc, a.x, a.y, a.z, ms.DMC_SPEED, motion::kPlainMove);
    if (ms.MotionAbort == -1) return std::nullopt;
    // The approach becomes the return point only after it was reached, and before the probing move
    // starts. Until then the point stays at zero, so a broken approach leaves no false place to go
    // back to.
    ms.ReturnPointX = a.x, ms.ReturnPointY = a.y, ms.ReturnPointZ = a.z;
    pause();
    motion::MoveXYZProbePair(mc, target.x, target.y, target.z, speed, motion::kProbingMove);
    return std::nullopt;
}

bool ProgramLink::BoxOpen() {
    return p_.counters.State().Comm1.PortOpen;
}

bool ProgramLink::BoxMove(float x, float y, float z, bool withZ) {
    MotionSeam& motion = S().motion;
    motion::MotionState& ms = motion.State();
    // X and Y go first. Z is added by a second move to the same X and Y, and is left out if the
    // first move was aborted. False tells the caller of an abort in either move.
    motion.MoveXY(x, y);
    if (withZ && ms.MotionAbort != -1) motion.MoveXYZ(x, y, z);
    return ms.MotionAbort != -1;
}

// Events are processed during the wait, so clicks and timers may run inside this call and change
// the program's state before it returns. With zero or negative seconds it returns at once.
void ProgramLink::Pause(double seconds) {
    const double t0 = p_.counters.Context().Monotonic();
    while (p_.counters.Context().Monotonic() - t0 < seconds)
        QCoreApplication::processEvents();
}

bool ProgramLink::CncActive() {
    return S().cnc.Active();
}

bool ProgramLink::CncBusy() {
    // The driver is asked only when the box is active; touches still to come or a repeat command
    // in hand then count as busy.
    return CncActive() && (S().cnc.Driver().TouchPts > 0 || S().cnc.Driver().RepCMDNow);
}

pp::LineStart ProgramLink::CncLine(const std::string& code, const pp::LinePoint& g1,
                                   const pp::LinePoint& g3) {
    switch (S().cnc.RunLine(code, g1.x, g1.y, g1.z, g3.x, g3.y, g3.z)) {
    case CncSeam::LineStart::Later:
        return pp::LineStart::Later;
    case CncSeam::LineStart::Refused:
        return pp::LineStart::Refused;
    case CncSeam::LineStart::Started:
        break;
    }
    return pp::LineStart::Started;
}

bool ProgramLink::DrawingTakesMove(const std::string& line, const std::string& code) {
    // The line is offered to the drawing only while it simulates. False means that the drawing has
    // not taken the move.
    return S().dxf.DxfSimulate() && S().dxf.ReplayMoveLine(line, code);
}

bool ProgramLink::ProbeHeadFitted() {
    return S().probeHead.Fitted();
}

bool ProgramLink::ProbeHeadLine(const std::string& line, std::string& refused) {
    return S().probeHead.ReplayG10(line, refused);
}

void ProgramLink::Zoom(const std::string& line) {
    RequestZoom(p_, &S().motion, &S().optics, quickpanel::ZoomLineIndex(line));
}

std::string ProgramLink::Lights(const std::string& line) {
    // Only with the controller on; otherwise the levels stay as they are.
    if (!p_.w.vemm || p_.w.vemm->Settings().UseLightControl != 1) return {};
    return S().lights.Replay(line);
}

// --- steps the later windows finish

pp::ReadingRules ProgramLink::Rules() {
    // The rules are functions that keep pointers to the cycle, its kernel and the coordinate link,
    // so they may be used only while these exist.
    pp::ReadingRules r;
    r.mostPoints = [](std::string_view code) {
        const int most = commands::MostPointCount(std::string(code));
        // A code without a limit of its own gets the point buffer's last index less one.
        return most > 0 ? most : kernel::kPointBufLast - 1;
    };
    measuring::CommandCycle* cycle = p_.cycle.get();
    r.probeDiameter = [cycle](std::string_view text) {
        return coordsys::ProbeDiameterUnread(*cycle, std::string(text));
    };
    CoordSeam* coord = &S().coord;
    r.tip = [coord](int tip) { return coord->TipUnread(std::to_string(tip)); };
    r.toleranceValue = [](std::string_view value) {
        // Program lines are read with a decimal point, whatever decimal mark the program is set to
        // show. ToleranceValueReads below does the same, so the check beforehand and the replay
        // agree.
        return dialogs::ToleranceValueReads(std::string(value), '.');
    };
    // A key-in line keeps the values of the one of its kind before it: read
    // from the values the replay holds now, on through the program.
    auto held = std::make_shared<keyin::ReplayedValues>(S().keyin.State().RepValues);
    const kernel::KernelState* ks = &p_.cycle->Kernel();
    r.typedValues = [held, ks](std::string_view code, std::string_view values) {
        return keyin::KeyinLineUnread(*ks, code, values, *held);
    };
    const std::string& card = p_.cycle->Counters().cs.LinearCard;
    // Card W takes Z in every case, card O only while the controller is open; with O and a closed
    // controller the answer is false.
    r.movesTakeZ = card == "W" || (card == "O" && ControllerOpen());
    // A type at the top of the element stack means that an element was there before the run's
    // first step.
    r.newestBeforeRun = !p_.cycle->Kernel().ElemStack[1].Type.empty();
    r.runsHomeSearch = card == "W" || S().dxf.DxfSimulate();
    r.armedBeforeRun = p_.cycle->State().CurMeasuCode != pp::codes::kIdle;
    return r;
}

bool ProgramLink::HasCoordSystem() {
    return true;
}

bool ProgramLink::LoadTip(int tip) {
    return S().coord.LoadTip(std::to_string(tip));
}

void ProgramLink::SelectWorkPlane(int16_t flag) {
    S().coord.SelWorkPlane(flag);
}

void ProgramLink::SetWorkPlane() {
    S().coord.SetWorkPlane();
}

void ProgramLink::ApplyRotation() {
    S().coord.ApplyRotation();
}

bool ProgramLink::AddressStep(bool store, const std::string& address, std::string& refused) {
    return S().coord.AddressStep(store, address, refused);
}

void ProgramLink::ResetCoordSys() {
    S().coord.ResetCoordSys();
}

void ProgramLink::SwitchMcsWcs() {
    S().coord.SwitchMcsWcs();
}

bool ProgramLink::StartProbeStep(const std::string& code) {
    return S().coord.StartProbeStep(code);
}

bool ProgramLink::IsTypedElement(const std::string& code) {
    return keyin::IsKeyinCode(code);
}

pp::TypedStep ProgramLink::TypeElement(const std::string& code, const std::string& values) {
    switch (S().keyin.ReplayStep(code, values)) {
    case keyin::ReplayResult::Done:
        return pp::TypedStep::Done;
    case keyin::ReplayResult::BadLine:
        return pp::TypedStep::BadLine;
    // Any result other than Done and BadLine counts as a failure. ReEdit below is the other way
    // round: what is neither BadLine nor Failed counts as done, so a new result value needs a case
    // in both.
    default:
        return pp::TypedStep::Failed;
    }
}

bool ProgramLink::CanReEdit() {
    return true;
}

pp::TypedStep ProgramLink::ReEdit(const std::string& values, std::string& why) {
    switch (S().recallEdit.ReplayStep(values, why)) {
    case keyin::ReEditResult::BadLine:
        return pp::TypedStep::BadLine;
    case keyin::ReEditResult::Failed:
        return pp::TypedStep::Failed;
    default:
        return pp::TypedStep::Done; // an element number without a stored element writes nothing
    }
}

void ProgramLink::StartImageElement(const std::string& code, int16_t flag) {
    // Every code other than the line tool's starts an arc, so the caller must pass image element
    // codes only.
    if (code == pp::codes::kImageLineTool)
        keyin::StartImgLineMeasu(*p_.cycle, flag);
    else
        keyin::StartImgArcMeasu(*p_.cycle, flag);
}

void ProgramLink::SetStepLineHeights(const std::vector<std::string>& heights) {
    dialogs::ReplayStepLine(S().measuring.StepLineValues(), heights);
}

bool ProgramLink::ToleranceValueReads(const std::string& value) {
    return dialogs::ToleranceValueReads(value, '.');
}

void ProgramLink::Tolerance(const std::string& item, const std::string& nominal,
                            const std::string& upper, const std::string& lower, bool first,
                            bool last) {
    S().report.ReplayTolerance(item, nominal, upper, lower, first, last);
}

} // namespace app
