#include "commands/FinishTable.h"
#include "commands/ElementGroups.h"
#include "partprogram/lines/CommandCodes.h"

#include "commands/EdgeGroup.h"
#include "commands/Finishes.h"
#include "kernel/KernelState.h"
#include "measuring/MeasuringHost.h"

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;
using measuring::FinishRun;

CommandFinishTable::CommandFinishTable() {
    constexpr bool finish = true, keyin = false, flag = true, noFlag = false;
    // Element commands.
    Add("111", finish, noFlag, After::StoreReport);
    Add("112", finish, flag, After::StoreReport);
    Add("113", finish, flag, After::StoreReport);
    Add("114", finish, noFlag, After::StoreReport);
    Add("115", finish, flag, After::StoreReport);
    Add("116", finish, noFlag, After::Nothing); // image scale calibration
    Add("118", finish, flag, After::StoreReport);
    Add("121", finish, flag, After::StoreReport);
    Add("122", finish, flag, After::StoreReport);
    Add("123", finish, flag, After::StoreReport);
    Add("124", finish, noFlag, After::StoreReport);
    Add("131", finish, flag, After::StoreReport);
    Add("132", finish, flag, After::StoreReport);
    Add("141", finish, flag, After::StoreReport);
    entries_["141"].circleSwap = true;
    for (const char* code : {"142", "145", "151", "161", "171", "172", "181"})
        Add(code, finish, flag, After::StoreReport);
    // Key-ins: the typed element is on the stack before the count closes.
    for (const char* code : {"119", "129", "139", "149", "159", "169", "179", "189"})
        Add(code, keyin, noFlag, After::StoreReport);
    // Constructions.
    Add("210", finish, flag, After::StoreReport);
    Add("211", finish, flag, After::StoreReport);
    for (const char* code : {"212", "213", "214", "215", "216", "221", "222", "223"})
        Add(code, finish, flag, After::StoreReport);
    Add("291", finish, noFlag, After::StoreReport);
    // Probe.
    Add("411", finish, noFlag, After::Nothing);
    Add("415", finish, flag, After::Nothing);
    Add("417", finish, flag, After::Nothing);
    Add("431", finish, flag, After::Nothing);
    // Coordinate systems. A failed alignment leaves the system it had: the
    // close (which stores and shows the system) runs only after a success.
    Add("521", finish, flag, After::CoordClose);
    entries_["521"].emptyHeadingOnFailure = true;
    for (const char* code : {"522", "523", "531", "532", "542", "543", "544"})
        Add(code, finish, noFlag, After::CoordClose);
    Add("541", finish, flag, After::CoordClose);

    Register("111", [](CommandCycle& c, int16_t&) { CalPointMeasu(c); });
    Register("114", [](CommandCycle& c, int16_t&) { CalBallEndMeasu(c); });
    Register("121", [](CommandCycle& c, int16_t& f) { CalLineMeasu(c, f); });
    RegisterCircleGroup(*this);
    RegisterSurfaceGroup(*this);
    RegisterEdgeGroup(*this);
}

void CommandFinishTable::Add(const std::string& code, bool needsFinish, bool flagTest,
                             After after) {
    Entry& e = entries_[code];
    e.needsFinish = needsFinish;
    e.flagTest = flagTest;
    e.after = after;
}

void CommandFinishTable::Register(const std::string& code, Finish finish) {
    entries_[code].finish = std::move(finish);
}
void CommandFinishTable::RegisterCount(const std::string& code, CountFinish finish) {
    entries_[code].countFinish = std::move(finish);
}
void CommandFinishTable::RegisterBranch(const std::string& code, Branch branch) {
    entries_[code].branch = std::move(branch);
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
        e.finish(cycle, run.flag);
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
