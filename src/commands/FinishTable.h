#pragma once
// The dispatcher's finish by command code: which finish each code runs, how
// it is called, and what follows it (store and report, nothing, or closing a
// coordinate system). Every code of the command set has its entry; a finish
// that is not part of the program yet is registered later by its command
// group, and until then its code goes straight on to the dispatcher's tail.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "measuring/CommandCycle.h"

namespace commands {

class CommandFinishTable : public measuring::FinishTable {
public:
    // A finish with the failure flag (finishes without one leave it at 0).
    using Finish = std::function<void(measuring::CommandCycle&, int16_t& flag)>;
    // A finish that takes an image tool's element as well as taken points.
    using MeasuredFinish =
        std::function<void(measuring::CommandCycle&, const measuring::Measurement&, int16_t& flag)>;
    // A finish that builds several results (codes 210 and 211).
    using CountFinish =
        std::function<void(measuring::CommandCycle&, int16_t& flag, int16_t& count)>;
    // A whole branch of its own (probe-table updates, the origin-ball end,
    // headings of the coordinate-system commands).
    using Branch = std::function<void(measuring::CommandCycle&, measuring::FinishRun&)>;

    // Every code with its entry; the finishes of point, ball end face and
    // line registered.
    CommandFinishTable();

    void Register(std::string_view code, Finish finish);
    void RegisterMeasured(std::string_view code, MeasuredFinish finish);
    void RegisterCount(std::string_view code, CountFinish finish);
    void RegisterBranch(std::string_view code, Branch branch);

    // The code's finish is part of the program.
    bool Built(const std::string& code) const;

    // What the table and the finishes registered disagree on, a line for
    // each command, naming its code: a finish registered for a code the
    // table has no row of, one registered for a
    // command whose row the teaching writes no step of (unless the row says
    // so by choice), and a row that runs a finish with none registered.
    // Empty when they agree; the application refuses to start otherwise.
    std::vector<std::string> WiringFaults() const;

    void RunBranch(measuring::CommandCycle& cycle, measuring::FinishRun& run) override;

private:
    enum class After : uint8_t { StoreReport, Nothing, CoordClose };
    struct Entry {
        bool needsFinish = true; // key-in codes store what the key-in pushed
        bool flagTest = true;    // a failed finish skips what follows
        After after = After::StoreReport;
        bool storesInWorkSystem = false; // stored in the work system, reported in the inclined one
        bool failureDropsHeading = false;
        MeasuredFinish finish;
        CountFinish countFinish;
        Branch branch;
    };
    void Add(std::string_view code, bool needsFinish, bool flagTest, After after);
    void MultiResults(measuring::CommandCycle& cycle, measuring::FinishRun& run);
    std::map<std::string, Entry> entries_;
};

} // namespace commands
