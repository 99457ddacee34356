#include "measuring/CommandCycle.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include <algorithm>

#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "kernel/KernelState.h"
#include "measuring/MeasuringHost.h"
#include "measuring/MeasuringSettings.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "shell/ErrorReports.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace measuring {
namespace b = platform::basic;

namespace {

constexpr char kCrLf[] = "\r\n";

// Codes whose open count survives a finish as 500 points (tail step 24).
bool ReopensWithOpenCount(const std::string& code) {
    for (std::string_view c : {codes::kPoint, codes::kEdgePoint, codes::kLine, codes::kSpaceLine,
                               codes::kCurveCapture, codes::kPlane, codes::kCircle,
                               codes::kSpaceCircle, codes::kArc, codes::kEllipse, codes::kSphere})
        if (code == c) return true;
    return false;
}

struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
};

} // namespace

void MeasuringHost::WaitApproachPoint(kernel::ElemRecord& slot) {
    slot.V1 = slot.V2 = slot.V3 = 0;
}

bool MeasuringHost::WaitApproachPointAway(kernel::ElemRecord&, const kernel::ElemRecord&) {
    return false;
}

CommandCycle::CommandCycle(counters::CounterContext& ctx, shell::ShellState& shell,
                           shell::StatusBarModel& statusBar, MeasuringHost& host)
    : ctx_(ctx), shell_(shell), bar_(statusBar), host_(&host) {}

kernel::KernelState& CommandCycle::Kernel() {
    return ctx_.ks;
}

void CommandCycle::Changed() {
    if (onChange_) onChange_();
    // A copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l.second();
}

int CommandCycle::AddChangeListener(std::function<void()> listener) {
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void CommandCycle::RemoveChangeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

std::string CommandCycle::Msg(int16_t number) const {
    return ctx_.Msg(number);
}

void CommandCycle::ShowMessage(int16_t number, int style) {
    ctx_.prompt.MsgBox(Msg(number), style, ctx_.appTitle);
}

bool CommandCycle::ArcArmedAsCircle() const {
    const partprogram::CommandEntry* e = partprogram::FindCommand(st_.CurMeasuCode);
    return TakesArcAsCircle() && e && e->gives == partprogram::ElementKind::Arc;
}

bool CommandCycle::TakesArcAsCircle() const {
    // Held to the code it was armed under: another command armed since
    // stands under another code.
    if (!st_.ArcAsCircle) return false;
    for (const partprogram::CommandEntry& e : partprogram::CommandTable())
        if (e.arcAsCircle && e.ArmedCode() == st_.CurMeasuCode) return true;
    return false;
}

std::string CommandCycle::Panel3D12Text() const {
    switch (model_.Panel3D12.kind) {
    case CommandName::Message:
        return Msg(model_.Panel3D12.message);
    case CommandName::Literal:
        return model_.Panel3D12.literal;
    case CommandName::Auto:
        return "AUTO";
    case CommandName::None:
        break;
    }
    return {};
}

void CommandCycle::SetRemainingPoints(int32_t n) {
    model_.pnlPointCount = n;
    Changed();
}

void CommandCycle::SetPointCountLabel(int32_t n) {
    // A write that leaves the caption as it was is no change.
    if (n == model_.lblPointCount) return;
    model_.lblPointCount = n;
    Changed();
    Dispatch(Measurement::TakenPoints());
}

void CommandCycle::CountDownTo(int32_t left) {
    if (left == 0) {
        FinishWith(Measurement::TakenPoints());
        return;
    }
    SetRemainingPoints(left);
    SetPointCountLabel(left);
}

void CommandCycle::FinishWith(const Measurement& m) {
    if (m.tool.calType != partprogram::calc::kNone) {
        // An image tool's element is no probe touch: no probe compensation
        // and no point wait for what a tool found.
        ctx_.cs.DummyActive = 0;
        ctx_.cs.ProbeTouched = false;
    }
    SetRemainingPoints(0);
    if (model_.lblPointCount == 0) return;
    model_.lblPointCount = 0;
    Changed();
    Dispatch(m);
}

void CommandCycle::SetPointCount(int16_t count) {
    // The shown remaining count first, so the dispatcher that the label's
    // change runs counts no point as taken.
    SetRemainingPoints(count);
    SetPointCountLabel(count);
}

void CommandCycle::UnloadRecallWindow() {
    host_->UnloadRecallWindow();
}

int16_t CommandCycle::RingSlot(int32_t measureNo) {
    const int32_t slot = measureNo % 500;
    return static_cast<int16_t>(slot == 0 ? 500 : slot);
}

void CommandCycle::Set_MeasuNo(int32_t n) {
    measuNo_ = n;
    bar_.Set_StatusBar("MeasuNo_V", std::to_string(n));
}

void CommandCycle::Set_TOL(int16_t t) {
    tol_ = t;
    bar_.Set_StatusBar("TOL_V", t != 0 ? "ON" : "OFF");
}

CommandCycle::WorkSystem CommandCycle::CurrentWorkSystem() const {
    const auto& k = ctx_.ks;
    return {k.WcsOrgX, k.WcsOrgY, k.WcsOrgZ, k.WcsZL, k.WcsZM, k.WcsZN, k.WcsXL, k.WcsXM, k.WcsXN};
}

void CommandCycle::PutWorkSystem(const WorkSystem& w) {
    auto& k = ctx_.ks;
    k.WcsOrgX = w.OrgX, k.WcsOrgY = w.OrgY, k.WcsOrgZ = w.OrgZ;
    k.WcsZL = w.ZL, k.WcsZM = w.ZM, k.WcsZN = w.ZN;
    k.WcsXL = w.XL, k.WcsXM = w.XM, k.WcsXN = w.XN;
}

void CommandCycle::EnterInclinedSystem() {
    if (inclined_ || ctx_.ks.WorkPlane != 4) return;
    saved_ = CurrentWorkSystem();
    PutWorkSystem({st_.InclOrgX, st_.InclOrgY, st_.InclOrgZ, st_.InclZL, st_.InclZM, st_.InclZN,
                   st_.InclXL, st_.InclXM, st_.InclXN});
    inclined_ = true;
}

void CommandCycle::LeaveInclinedSystem() {
    if (!inclined_ || ctx_.ks.WorkPlane != 4) return;
    PutWorkSystem(saved_);
    inclined_ = false;
}

void CommandCycle::StoreAndReport() {
    host_->AutoStoreElem();
    host_->ReportMeasuResult(0);
}

void CommandCycle::ArmAgain() {
    const int16_t count = ctx_.ks.MeasuPtCount;
    model_.pnlPointCount = count;
    st_.Panel.Panel3D1 = b::CStr(count);
    Changed();
    SetPointCountLabel(count);
}

void CommandCycle::FurtherResult() {
    st_.MeasuRingNo = RingSlot(measuNo_);
    host_->OpenResultBlock(st_.MeasuRingNo, measuNo_, st_.CurMeasuCode);
}

void CommandCycle::CoordinateSystemClose() {
    host_->SaveCoordToMemo(0);
    host_->ShowWorkCoordinates();
    ctx_.ks.MeasuPtCount = 0;
}

void CommandCycle::RestoreLog(const std::string& saved) {
    model_.Text1 = b::Replace(saved, ".", std::string(1, shell_.DecimalMark));
}

void CommandCycle::Dispatch(const Measurement& m) {
    auto& ks = ctx_.ks;
    // A write while arming or ending a command, or while a key-in dialog is open.
    if (st_.CurMeasuCode == codes::kIdle || st_.KeyinState == 99) return;

    const int32_t caption = model_.lblPointCount;
    // A new count or a new point: a calculate button's approach point is spent.
    if (caption != 0) approachHeld_ = false;
    if (caption != ks.MeasuPtCount) ctx_.prompt.Beep();
    model_.Command3D4Enabled = true;
    const int32_t taken = ks.MeasuPtCount - model_.pnlPointCount;
    model_.cmd3dCalEnabled = taken >= ks.MinPointCount && !shell_.FixedPointCount;
    model_.pnlNonLimitPointCount = taken;
    Changed();

    // Curve capture: every point goes into the curve at once.
    if (st_.CurMeasuCode == codes::kCurveCapture && st_.PointUndoBusy == 0 && caption != 0) {
        if (caption == 500 && ks.MeasuPtCount == 500) return;
        host_->CalCurveMeasu("InputPoint");
        host_->AutoStoreElem();
        host_->ReDrawDx7();
        if (caption == 1) {
            // The open count is full: the curve is closed with its points.
            ShowMessage(1544, platform::vbOKOnly);
            cmd3dCal_Click();
            return;
        }
    }

    if (caption == 0) {
        // One finish per completion: a count that reaches 0 again while a
        // finish runs (from a dialog of that finish) starts no second one.
        if (finishDepth_ > 0) return;
        RunCompletion(m);
        return;
    }
    host_->UnloadRecallWindow();
}

bool CommandCycle::RefusedForTip(const std::string& code, const Measurement& m) {
    if (st_.UncalibratedTip.empty()) return false;
    if (!ctx_.cs.ProbeTouched && m.tool.calType == partprogram::calc::kNone) return false;
    if (!partprogram::NeedsCalibratedTip(code)) return false;
    ctx_.prompt.Beep();
    ctx_.prompt.MsgBox(std::string(kTipNotCalibratedText) + " " + st_.UncalibratedTip,
                       platform::vbExclamation, ctx_.appTitle);
    ArmAgain();
    host_->UnloadRecallWindow();
    return true;
}

void CommandCycle::RunCompletion(const Measurement& m) {
    auto& ks = ctx_.ks;
    DepthGuard running(finishDepth_);
    if (RefusedForTip(st_.CurMeasuCode, m)) return;

    // Preparation of the finish.
    kernel::SnapMeasuChecks(st_.Panel, st_.Flags);
    const std::string code = st_.CurMeasuCode;
    if ((partprogram::MayCountOpen(code) && !shell_.FixedPointCount) || IsAutoCommand()) {
        shell_.FixedPointCount = false;
        model_.ShowOpenCount();
    } else {
        shell_.FixedPointCount = true;
    }
    if (st_.RepeatActive) shell_.FixedPointCount = true;
    model_.cmd3dCalEnabled = false;
    if (partprogram::GivesResult(code)) FurtherResult();

    FinishRun run;
    run.code = st_.CurMeasuCode;
    run.measured = m;
    const std::string savedLog = model_.Text1;
    const bool savedInput = model_.PointInputOn;
    model_.PointInputOn = false; // no point is taken while the finish runs
    model_.Command3D4Enabled = false;
    run.heading = partprogram::HeadsLogWithTitle(code) ? Panel3D12Text() : std::string();
    // The work system as it was before the run: a failed finish leaves it so.
    const WorkSystem before = CurrentWorkSystem();
    EnterInclinedSystem();
    st_.RetryLineNo = st_.LastStepLineNo;
    st_.RetryCollectCount = st_.CollectCount;
    Changed();

    bool failed = false;
    int16_t errorNumber = 0;
    std::string description;
    try {
        RunBranchKeepingTouches(run, savedLog);
    } catch (const std::exception& e) {
        const auto* rt = dynamic_cast<const b::RuntimeError*>(&e);
        errorNumber = static_cast<int16_t>(rt ? rt->Number() : 0);
        description = e.what();
        // An invalid procedure argument (5) is passed over: the run goes on
        // with the tail as after the branch.
        failed = errorNumber != b::errInvalidCall;
    }
    if (failed) {
        shell::ShowErrReport(
            errorNumber, description, ctx_.prompt, [this](int16_t n) { return Msg(n); },
            ctx_.appTitle);
        RestoreLog(savedLog);
        PutWorkSystem(before);
        inclined_ = false;
        // The points are taken again once the operator retries; the replay
        // waits (StepReady stays clear).
        model_.PointInputOn = savedInput;
        Changed();
        host_->UnloadRecallWindow();
        return;
    }

    if (run.flag != 0) {
        PutWorkSystem(before);
        inclined_ = false;
    }

    if (run.ownEnd) {
        model_.PointInputOn = savedInput;
        if (run.flag != 0) RestoreLog(savedLog);
        model_.Text1 += kCrLf + run.heading;
        LeaveInclinedSystem();
        Changed();
        return;
    }

    // Tail.
    model_.PointInputOn = savedInput;
    if (run.flag != 0) RestoreLog(savedLog);
    if (!run.heading.empty()) model_.Text1 += run.heading + kCrLf;
    LeaveInclinedSystem();
    if (!shell_.FixedPointCount && ReopensWithOpenCount(st_.CurMeasuCode)) ks.MeasuPtCount = 500;
    if (IsAutoCommand() && st_.CurMeasuCode == codes::kPoint) {
        ks.MeasuPtCount = 500;
        st_.CurMeasuCode = codes::kAutoRecognition;
    }
    ArmAgain();
    st_.StepReady = -1;
    if (!partprogram::KeepsViewZoom(st_.CurMeasuCode)) host_->ZoomAll();
    host_->UnloadRecallWindow();
}

void CommandCycle::WaitApproachPoint(kernel::ElemRecord& slot) {
    if (approachHeld_ && ctx_.cs.ProbeTouched)
        ctx_.cs.ApproachPointTaken = true;
    else
        host_->WaitApproachPoint(slot);
    lastApproach_ = slot;
}

bool CommandCycle::KeepTouchesForAnotherApproach() {
    if (!completing_) return false;
    noSide_ = true;
    return true;
}

void CommandCycle::RunBranchKeepingTouches(FinishRun& run, const std::string& savedLog) {
    if (!table_) return;
    auto& ks = ctx_.ks;
    // The touches and the approach slot after them, as the finish found them.
    const int16_t count = ks.MeasuPtCount;
    const int n = std::clamp<int>(count, 0, kernel::kPointBufLast - 1);
    const std::vector<kernel::ElemRecord> touches(ks.PointBuf.begin(), ks.PointBuf.begin() + n + 2);
    const bool touched = ctx_.cs.ProbeTouched;
    const bool held = approachHeld_;
    const WorkSystem system = CurrentWorkSystem();
    const FinishRun start = run;
    struct Running {
        bool& on;
        explicit Running(bool& flag) : on(flag) { on = true; }
        ~Running() { on = false; }
    };
    for (;;) {
        noSide_ = false;
        {
            Running running(completing_);
            table_->RunBranch(*this, run);
        }
        if (!noSide_) break;
        // Nothing is used up: back as the touches left it.
        std::copy(touches.begin(), touches.end(), ks.PointBuf.begin());
        ks.MeasuPtCount = count;
        PutWorkSystem(system);
        RestoreLog(savedLog);
        run = start;
        if (!host_->WaitApproachPointAway(ks.PointBuf[static_cast<size_t>(n + 1)], lastApproach_)) {
            run.flag = -1;
            ctx_.cs.ProbeTouched = false;
            ctx_.prompt.Beep();
            ctx_.prompt.MsgBox(kApproachNoSideRefused, platform::vbInformation, ctx_.appTitle);
            break;
        }
        // The finish takes the position just taken as its approach point.
        ctx_.cs.ProbeTouched = touched;
        approachHeld_ = true;
    }
    approachHeld_ = held;
}

void CommandCycle::cmd3dCal_Click() {
    auto& ks = ctx_.ks;
    const int32_t taken = ks.MeasuPtCount - model_.pnlPointCount;
    if (taken < ks.MinPointCount) {
        ctx_.prompt.Beep();
        return;
    }
    ks.MeasuPtCount = static_cast<int16_t>(taken);
    // The stage position after the last point: the approach side of a probe.
    if (taken + 1 <= kernel::kPointBufLast) {
        float x = 0, y = 0, z = 0;
        counters::GetScalePosi(ctx_, x, y, z, 0, 0);
        auto& slot = ks.PointBuf[static_cast<size_t>(taken + 1)];
        slot.V1 = x - ctx_.cs.PosiOffsetX;
        slot.V2 = y - ctx_.cs.PosiOffsetY;
        slot.V3 = z - ctx_.cs.PosiOffsetZ;
    }
    if (ctx_.cs.LinearCard != "D") {
        ctx_.cs.DummyActive = 0;
        // The position just stored is the approach point of probe points:
        // the finish compensates by it without a wait. (Clearing the touch
        // flag here would report a probed bore a tip diameter too small.)
        // A stage still standing at the last touch tells no side: the
        // finish then waits for the probe to back off instead.
        approachHeld_ = ctx_.cs.ProbeTouched && !StillAtLastTouch(taken);
        ctx_.prompt.Beep();
    } else if (ctx_.cs.Comm1.PortOpen && ctx_.cs.Comm1.InBufferCount() > 0 &&
               taken + 1 <= kernel::kPointBufLast) {
        // The counter box's fixed-column record replaces the stage reading.
        const std::string record = ctx_.cs.Comm1.Input();
        // A field no position can be drops the record: the stage reading stays.
        const auto x = b::ValCheckedFloat(b::Mid(record, 10, 8), b::kCoordinateRange);
        const auto y = b::ValCheckedFloat(b::Mid(record, 21, 8), b::kCoordinateRange);
        const auto z = b::ValCheckedFloat(b::Mid(record, 32, 8), b::kCoordinateRange);
        if (record.size() > 40 && x && y && z) {
            ctx_.prompt.Beep();
            auto& slot = ks.PointBuf[static_cast<size_t>(taken + 1)];
            slot.V1 = *x - ctx_.cs.PosiOffsetX;
            slot.V2 = *y - ctx_.cs.PosiOffsetY;
            slot.V3 = *z - ctx_.cs.PosiOffsetZ;
        }
    }
    if (IsAutoCommand()) host_->AutoRecognize();
    FinishWith(Measurement::TakenPoints());
}

bool CommandCycle::StillAtLastTouch(int32_t taken) const {
    if (taken < 1 || taken + 1 > kernel::kPointBufLast) return false;
    const auto& last = ctx_.ks.PointBuf[static_cast<size_t>(taken)];
    const auto& here = ctx_.ks.PointBuf[static_cast<size_t>(taken + 1)];
    // Closer than a micrometre: the reading of the touch itself.
    constexpr double kSame = 0.001;
    const double dx = here.V1 - last.V1, dy = here.V2 - last.V2, dz = here.V3 - last.V3;
    return dx * dx + dy * dy + dz * dz < kSame * kSame;
}

void CommandCycle::DrawCrossLine(float x, float y, float z) {
    host_->DrawCrossLine(x, y, z);
}

} // namespace measuring
