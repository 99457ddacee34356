#include "commands/FinishTable.h"
#include "commands/ElementGroups.h"
#include "programlines/CommandCodes.h"

#include "commands/EdgeGroup.h"
#include "commands/Finishes.h"
#include "kernel/KernelState.h"
#include "measuring/MeasuringHost.h"

#include <vector>

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;
using measuring::FinishRun;

CommandFinishTable::CommandFinishTable() {
    constexpr bool finish = true, keyin = false, flag = true, noFlag = false;
    // Codes alike in whether they run a finish, whether a failed finish
    // skips what follows, and what follows.
    const struct {
        bool needsFinish, flagTest;
        After after;
        std::vector<std::string_view> list;
    } groups[] = {
        // Element commands; the image scale calibration stores nothing.
        {finish,
         noFlag,
         After::StoreReport,
         {codes::kPoint, codes::kBallEndPoint, codes::kCurveCapture}},
        {finish,
         flag,
         After::StoreReport,
         {codes::kEdgePoint, codes::kCircleEndPoint, codes::kProjectedEndPoint, codes::kCurvePoint,
          codes::kLine, codes::kSpaceLine, codes::kStepLine, codes::kPlane, codes::kStepPlane,
          codes::kCircle, codes::kSpaceCircle, codes::kArc, codes::kEllipse, codes::kSphere,
          codes::kCylinder, codes::kStepCylinder, codes::kCone}},
        {finish, noFlag, After::Nothing, {codes::kEdgeOffsetCal}},
        // Key-ins: the typed element is on the stack before the count closes.
        {keyin,
         noFlag,
         After::StoreReport,
         {codes::kPointKeyin, codes::kLineKeyin, codes::kPlaneKeyin, codes::kCircleKeyin,
          codes::kEllipseKeyin, codes::kSphereKeyin, codes::kCylinderKeyin, codes::kConeKeyin}},
        // Constructions.
        {finish,
         flag,
         After::StoreReport,
         {codes::kTwoElemComb, codes::kIntersection, codes::kSpaceIntersection,
          codes::kIntersectionLine, codes::kIntersectionCircle, codes::kElemDistance,
          codes::kElemAngle, codes::kMidPoint, codes::kMidLine, codes::kMidPlane}},
        {finish, noFlag, After::StoreReport, {codes::kSimpleCombination}},
        // Probe.
        {finish, noFlag, After::Nothing, {codes::kProbeDiameter}},
        {finish, flag, After::Nothing, {codes::kProbeCal, codes::kImageOrgSet, codes::kOrgBallCal}},
        // Coordinate systems. A failed alignment leaves the system it had: the
        // close (which stores and shows the system) runs only after a success.
        {finish, flag, After::CoordClose, {codes::kPlaneAlign, codes::kAxisAlign}},
        {finish,
         noFlag,
         After::CoordClose,
         {codes::kInclPlaneAlign, codes::kPlaneAlign2, codes::kOrgSet, codes::kArbitraryOrgSet,
          codes::kArbitraryAxisAlign, codes::kAxisAlign2, codes::kArbitraryAxisAlign2}},
    };
    for (const auto& g : groups)
        for (std::string_view code : g.list)
            Add(code, g.needsFinish, g.flagTest, g.after);
    entries_[std::string(codes::kCircle)].circleSwap = true;
    entries_[std::string(codes::kPlaneAlign)].emptyHeadingOnFailure = true;

    Register(codes::kPoint, [](CommandCycle& c, int16_t&) { CalPointMeasu(c); });
    Register(codes::kBallEndPoint, [](CommandCycle& c, int16_t&) { CalBallEndMeasu(c); });
    RegisterMeasured(codes::kLine, [](CommandCycle& c, const measuring::Measurement& m,
                                      int16_t& f) { CalLineMeasu(c, m, f); });
    RegisterCircleGroup(*this);
    RegisterSurfaceGroup(*this);
    RegisterEdgeGroup(*this);
}

void CommandFinishTable::Add(std::string_view code, bool needsFinish, bool flagTest, After after) {
    Entry& e = entries_[std::string(code)];
    e.needsFinish = needsFinish;
    e.flagTest = flagTest;
    e.after = after;
}

void CommandFinishTable::Register(std::string_view code, Finish finish) {
    MeasuredFinish& f = entries_[std::string(code)].finish;
    f = nullptr; // an empty finish: the code is not built yet
    if (finish)
        f = [g = std::move(finish)](CommandCycle& c, const measuring::Measurement&, int16_t& flag) {
            g(c, flag);
        };
}
void CommandFinishTable::RegisterMeasured(std::string_view code, MeasuredFinish finish) {
    entries_[std::string(code)].finish = std::move(finish);
}
void CommandFinishTable::RegisterCount(std::string_view code, CountFinish finish) {
    entries_[std::string(code)].countFinish = std::move(finish);
}
void CommandFinishTable::RegisterBranch(std::string_view code, Branch branch) {
    entries_[std::string(code)].branch = std::move(branch);
}

bool CommandFinishTable::Has(const std::string& code) const {
    return entries_.count(code) != 0;
}

bool CommandFinishTable::Built(const std::string& code) const {
    auto it = entries_.find(code);
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    return !e.needsFinish || e.finish || e.countFinish || e.branch;
}

void CommandFinishTable::RunBranch(CommandCycle& cycle, FinishRun& run) {
    auto it = entries_.find(run.code);
    // A code without a branch (416, the recognition's 998 ...) has only the tail.
    if (it == entries_.end()) return;
    const Entry& e = it->second;
    if (e.branch) {
        e.branch(cycle, run);
        return;
    }
    if (e.countFinish) {
        e.countFinish(cycle, run.flag, run.resultCount);
        MultiResults(cycle, run);
        return;
    }
    if (e.needsFinish) {
        // Built by a later command group: the tail re-arms the command.
        if (!e.finish) return;
        e.finish(cycle, run.measured, run.flag);
        if (run.flag == -1 && (e.flagTest || e.after == After::CoordClose)) {
            if (e.emptyHeadingOnFailure) run.heading.clear();
            return;
        }
    }
    switch (e.after) {
    case After::StoreReport:
        if (e.circleSwap) {
            cycle.LeaveInclinedSystem();
            cycle.Host().AutoStoreElem();
            cycle.EnterInclinedSystem();
            cycle.Host().ReportMeasuResult(0);
        } else {
            cycle.StoreAndReport();
        }
        break;
    case After::CoordClose:
        cycle.CoordinateSystemClose();
        break;
    case After::Nothing:
        break;
    }
}

void CommandFinishTable::MultiResults(CommandCycle& cycle, FinishRun& run) {
    if (run.flag == -1) return;
    auto& stack = cycle.Kernel().ElemStack;
    const int16_t count = run.resultCount;
    if (count == 1) {
        cycle.StoreAndReport();
    } else if (count == 2) {
        cycle.StoreAndReport();
        if (run.code == codes::kTwoElemComb) cycle.FurtherResult();
        const kernel::ElemRecord first = stack[1];
        stack[1] = stack[2];
        if (run.code == codes::kIntersection) cycle.FurtherResult();
        cycle.StoreAndReport();
        stack[1] = first;
    } else if (run.code == codes::kTwoElemComb) {
        // Any other count of the composition is three results.
        cycle.StoreAndReport();
        cycle.FurtherResult();
        const kernel::ElemRecord a = stack[1];
        stack[1] = stack[2];
        cycle.StoreAndReport();
        cycle.FurtherResult();
        const kernel::ElemRecord b = stack[2];
        stack[1] = stack[3];
        cycle.StoreAndReport();
        stack[1] = a;
        stack[2] = b;
    }
}

} // namespace commands
