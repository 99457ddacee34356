/*
 * Runs the finish that belongs to a command code, then the step that has to follow it. The
 * constructor fills one map from the command table, and the registrations hang callables on the
 * same entries, keyed by code. RunBranch looks the code up and takes the first that fits: a
 * branch, a count finish, an ordinary finish, or just the follow-up step. The failure flag and the
 * result count travel in FinishRun, where -1 marks a failure. WiringFaults compares map and table
 * in both directions.
 */
#include "commands/FinishTable.h"
#include "commands/ElementGroups.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include "commands/EdgeGroup.h"
#include "commands/Finishes.h"
#include "kernel/KernelState.h"
#include "measuring/MeasuringHost.h"

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;
using measuring::FinishRun;

CommandFinishTable::CommandFinishTable() {
    // Whether a code runs a finish, whether a failed finish skips what
    // follows, and what follows: from the command table.
    for (const partprogram::CommandEntry& e : partprogram::CommandTable()) {
        using A = partprogram::AfterFinish;
        // Such a row gets no entry here, so RunBranch returns at once for its code unless a
        // registration creates one.
        if (e.after == A::None) continue;
        // CoordClose is the fallback: a further AfterFinish value would land there too unless it
        // is mapped here.
        const After after = e.after == A::StoreReport ? After::StoreReport
                            : e.after == A::Nothing   ? After::Nothing
                                                      : After::CoordClose;
        Add(e.code, e.runsFinish, e.failureSkips, after);
        Entry& added = entries_[std::string(e.code)];
        added.storesInWorkSystem = e.storesInWorkSystem;
        added.failureDropsHeading = e.failureDropsHeading;
    }

    // The two point finishes take no flag, so run.flag keeps the value the caller gave it, and
    // RunBranch tests that value.
    Register(codes::kPoint, [](CommandCycle& c, int16_t&) { CalPointMeasu(c); });
    Register(codes::kBallEndPoint, [](CommandCycle& c, int16_t&) { CalBallEndMeasu(c); });
    RegisterMeasured(codes::kLine, [](CommandCycle& c, const measuring::Measurement& m,
                                      int16_t& f) { CalLineMeasu(c, m, f); });
    RegisterCircleGroup(*this);
    RegisterSurfaceGroup(*this);
    RegisterEdgeGroup(*this);
}

// Sets three fields and leaves the callables alone, so a finish already registered for the code
// survives.
void CommandFinishTable::Add(std::string_view code, bool needsFinish, bool flagTest, After after) {
    Entry& e = entries_[std::string(code)];
    e.needsFinish = needsFinish;
    e.flagTest = flagTest;
    e.after = after;
}

void CommandFinishTable::Register(std::string_view code, Finish finish) {
    MeasuredFinish& f = entries_[std::string(code)].finish;
    f = nullptr; // an empty finish: the code is not built yet
    // Wrapping an empty finish would make a non-empty function: Built would answer true and the
    // call would throw std::bad_function_call.
    if (finish)
        f = [g = std::move(finish)](CommandCycle& c, const measuring::Measurement&, int16_t& flag) {
            g(c, flag);
        };
}
// An unknown code gets a new entry with the default follow-up, store and report; WiringFaults then
// names it, as it has no table row.
void CommandFinishTable::RegisterMeasured(std::string_view code, MeasuredFinish finish) {
    entries_[std::string(code)].finish = std::move(finish);
}
void CommandFinishTable::RegisterCount(std::string_view code, CountFinish finish) {
    entries_[std::string(code)].countFinish = std::move(finish);
}
void CommandFinishTable::RegisterBranch(std::string_view code, Branch branch) {
    entries_[std::string(code)].branch = std::move(branch);
}

bool CommandFinishTable::Built(const std::string& code) const {
    auto it = entries_.find(code);
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    // A code that needs no finish counts as built with no callable at all.
    return !e.needsFinish || e.finish || e.countFinish || e.branch;
}

std::vector<std::string> CommandFinishTable::WiringFaults() const {
    std::vector<std::string> faults;
    for (const auto& [code, e] : entries_) {
        if (!e.finish && !e.countFinish && !e.branch) continue;
        const partprogram::CommandEntry* row = partprogram::FindCommand(code);
        if (!row)
            faults.push_back("command " + code +
                             ": its finish is registered, and the command table has no row of it");
        else if (!row->taught && !row->finishUntaught)
            faults.push_back("command " + code +
                             ": its finish is registered, but its row is not taught, so the "
                             "teaching writes no step of it");
    }
    for (const partprogram::CommandEntry& row : partprogram::CommandTable()) {
        const std::string code(row.code);
        // Rows with AfterFinish::None are left out because the constructor made no entry for them,
        // and Built would answer false.
        if (row.runsFinish && row.after != partprogram::AfterFinish::None && !Built(code))
            faults.push_back("command " + code +
                             ": the command table gives it a finish, and none is registered");
    }
    return faults;
}

void CommandFinishTable::RunBranch(CommandCycle& cycle, FinishRun& run) {
    auto it = entries_.find(run.code);
    // A code without a branch (416, the recognition's 998 ...) has only the tail.
    if (it == entries_.end()) return;
    const Entry& e = it->second;
    // A branch replaces everything below: neither the flag nor the entry's follow-up is looked at
    // after it.
    if (e.branch) {
        e.branch(cycle, run);
        return;
    }
    // Here the result count decides what is stored, and the entry's own follow-up is not used.
    if (e.countFinish) {
        e.countFinish(cycle, run.flag, run.resultCount);
        MultiResults(cycle, run);
        return;
    }
    if (e.needsFinish) {
        // Built by a later command group: the tail re-arms the command.
        if (!e.finish) return;
        e.finish(cycle, run.measured, run.flag);
        // A failure does not stop every code: with flagTest false and StoreReport, flag -1 still
        // goes on to store, whereas CoordClose is skipped on failure whatever flagTest says.
        if (run.flag == -1 && (e.flagTest || e.after == After::CoordClose)) {
            if (e.failureDropsHeading) run.heading.clear();
            return;
        }
    }
    switch (e.after) {
    case After::StoreReport:
        // The inclined system is left just for the store and must be entered again before the
        // report.
        if (e.storesInWorkSystem) {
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

// Brings each result into stack[1] before its StoreAndReport call, then copies the displaced
// records back. A count other than 1 or 2 stores nothing unless the code is kTwoElemComb.
void CommandFinishTable::MultiResults(CommandCycle& cycle, FinishRun& run) {
    if (run.flag == -1) return;
    auto& stack = cycle.Kernel().ElemStack;
    const int16_t count = run.resultCount;
    if (count == 1) {
        cycle.StoreAndReport();
    } else if (count == 2) {
        cycle.StoreAndReport();
        if (run.code == codes::kTwoElemComb) cycle.FurtherResult();
        // Copied by value, since the next line overwrites the slot. With A and B in slots 1 and 2,
        // the two store calls find A, then B in slot 1, and A is put back at the end.
        const kernel::ElemRecord first = stack[1];
        stack[1] = stack[2];
        // The intersection calls FurtherResult with the second record already in slot 1, the
        // composition before the exchange.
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
