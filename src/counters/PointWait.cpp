#include "counters/PointWait.h"

#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"

#include <chrono>
#include <cmath>

namespace counters {

namespace {

// The measuring window as the wait shows it to the trigger branches: one
// point wanted, in the waiting state; the count-down marks it taken.
class CaptureLink : public MeasuringWindowLink {
public:
    bool taken = false;
    double RemainingPoints() const override { return taken ? 0 : 1; }
    void SetRemainingPoints(int32_t) override {}
    bool WaitingForPoints() const override { return !taken; }
    void SetPointCountLabel(int32_t) override { taken = true; }
};

} // namespace

PointWait::PointWait(CounterContext& ctx, PointWaitOptions options)
    : ctx_(ctx), o_(std::move(options)) {}

double PointWait::Now() const {
    if (o_.now) return o_.now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ApproachResult PointWait::Start() {
    started_ = Now();
    result_ = ApproachResult::Waiting;
    ctx_.cs.ApproachPointTaken = false;
    if (ctx_.cs.LinearCard == "E") return Finish(ApproachResult::Skipped, false);
    ctx_.cs.DummyActive = -1;
    return result_;
}

ApproachResult PointWait::Finish(ApproachResult r, bool store, float x, float y, float z) {
    CounterState& cs = ctx_.cs;
    const int n = ctx_.ks.MeasuPtCount + 1;
    if (n >= 0 && n <= kernel::kPointBufLast) {
        kernel::ElemRecord& slot = ctx_.ks.PointBuf[static_cast<size_t>(n)];
        if (store) {
            slot.V1 = x - cs.PosiOffsetX, slot.V2 = y - cs.PosiOffsetY,
            slot.V3 = z - cs.PosiOffsetZ;
        } else if (r != ApproachResult::Taken) {
            slot.V1 = slot.V2 = slot.V3 = 0; // no approach point: nothing stale stays
        }
    }
    cs.ApproachPointTaken = r == ApproachResult::Taken;
    cs.DummyActive = 0;
    cs.ProbeTouched = false;
    result_ = r;
    return r;
}

ApproachResult PointWait::Poll(CounterDisplay* display) {
    if (result_ != ApproachResult::Waiting) return result_;
    if (Now() - started_ > o_.timeLimitSeconds) return Finish(ApproachResult::TimedOut, false);
    const ApproachResult r = o_.autoDummy ? PollBackOff() : PollTrigger();
    ShowPosition(display);
    return r;
}

ApproachResult PointWait::PollBackOff() {
    CounterState& cs = ctx_.cs;
    kernel::KernelState& ks = ctx_.ks;
    // The serial CNC box reports its position only when asked: the wait
    // reads its reports and asks again, as the tick it stands in for does
    // (with the tick's round of a simulated box first, or no report ever
    // comes and the wait runs into its time limit).
    if (cs.LinearCard == "W")
        if (CncTickLink* cnc = ctx_.Neighbours().Cnc()) {
            ctx_.Service();
            cnc->R_STAT();
            cnc->ReadAxis();
        }
    const Reading r = ReadTickPosition(ctx_);
    const int last = ks.MeasuPtCount;
    if (r.failed || last < 0 || last > kernel::kPointBufLast) return result_;
    const kernel::ElemRecord& p = ks.PointBuf[static_cast<size_t>(last)];
    const double x = r.at.x - cs.PosiOffsetX, y = r.at.y - cs.PosiOffsetY,
                 z = r.at.z - cs.PosiOffsetZ;
    const auto away = [&](double px, double py, double pz) {
        return std::sqrt((x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz)) >
               o_.autoDummyLength;
    };
    if (!away(p.V1, p.V2, p.V3)) return result_;
    if (o_.awayFrom && !away((*o_.awayFrom)[0], (*o_.awayFrom)[1], (*o_.awayFrom)[2]))
        return result_;
    return Finish(ApproachResult::Taken, true, r.at.x, r.at.y, r.at.z);
}

ApproachResult PointWait::PollTrigger() {
    CounterState& cs = ctx_.cs;
    kernel::KernelState& ks = ctx_.ks;
    // The interface's own trigger, as the polling tick watches it, with the
    // point going to the slot after the command's points. The wait is opened
    // from inside the measuring window's tick (its last point's count-down),
    // so this tick stands in for that one.
    CaptureLink capture;
    cs.DummyActive = 0;
    ++ks.MeasuPtCount;
    try {
        RunWaitTick(ctx_, capture, nullptr);
    } catch (...) {
    }
    --ks.MeasuPtCount;
    cs.DummyActive = -1;
    if (capture.taken) {
        // The trigger stored the point already; finishing keeps it.
        return Finish(ApproachResult::Taken, false);
    }
    return result_;
}

void PointWait::ShowPosition(CounterDisplay* display) {
    // The counter displays stay live: the stage less the software zero, in
    // machine coordinates; they keep their texts while the reader fails.
    CounterState& cs = ctx_.cs;
    if (!display || cs.ReaderErrorShown) return;
    const Position at = TickPosition(cs);
    FormatLength(ctx_, at.x - cs.PosiOffsetX, cs.DispTextX);
    FormatLength(ctx_, at.y - cs.PosiOffsetY, cs.DispTextY);
    FormatLength(ctx_, at.z - cs.PosiOffsetZ, cs.DispTextZ);
    display->ShowAxes(cs.DispTextX, cs.DispTextY, cs.DispTextZ);
}

ApproachResult PointWait::Ok() {
    if (result_ != ApproachResult::Waiting) return result_;
    CounterState& cs = ctx_.cs;
    const Reading r = ReadPosition(ctx_, TickPosition(cs));
    if (r.failed) return result_; // no reading: the wait goes on
    ctx_.prompt.Beep();
    return Finish(ApproachResult::Taken, true, r.at.x, r.at.y, r.at.z);
}

ApproachResult PointWait::Quit() {
    if (result_ != ApproachResult::Waiting) return result_;
    return Finish(ApproachResult::Cancelled, false);
}

} // namespace counters
