/*
 * Gives the command tests a complete measuring cycle on a simulated machine. A test arms a command
 * with Start, or sets the counts by hand, and then hands in points through Feed or lets Tick poll
 * the counters. Either way the point count label runs down, and reaching 0 runs the finish that
 * the table holds for the current code. What the cycle asks of its host lands in a call list,
 * which tests check together with the element stack, the prompt and the model.
 */
#pragma once
// The command cycle on the simulated machine: counter interface, kernel,
// measuring model and the finish table, with a host that records what the
// cycle asks of the later subsystems.
#include "CycleParts.h"
#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "commands/Finishes.h"
#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "counters/Setup.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/profile/Profile.h"
#include "platform/sim/SimMachine.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace cycletest {

struct RecordingHost : measuring::MeasuringHost {
    // Kept in call order as plain text. Count compares the whole text, so an argument belongs to
    // it, as in "Block500" or "Curve InputPoint".
    std::vector<std::string> calls;
    // Where the wait window takes the approach point; none when unset.
    std::function<void(kernel::ElemRecord&)> approach;
    int approachWaits = 0;
    std::function<void()> onReport;

    void AutoStoreElem() override { calls.push_back("AutoStoreElem"); }
    void ReportMeasuResult(int16_t) override {
        calls.push_back("Report");
        if (onReport) onReport();
    }
    void OpenResultBlock(int16_t ring, int32_t, const std::string&) override {
        calls.push_back("Block" + std::to_string(ring));
    }
    void SaveCoordToMemo(int16_t) override { calls.push_back("SaveCoordToMemo"); }
    void ShowMeasuPanel() override { calls.push_back("ShowMeasuPanel"); }
    void RecordLearnStep() override { calls.push_back("RecordLearnStep"); }
    // Leaves the same text as RecordLearnStep, so one count covers both ways of recording a step.
    void RecordLearnStepAs(const std::string&) override { calls.push_back("RecordLearnStep"); }
    void EnableToolCalculate() override { calls.push_back("EnableToolCalculate"); }
    void ZoomAll() override { calls.push_back("ZoomAll"); }
    bool CalCurveMeasu(const std::string& what) override {
        calls.push_back("Curve " + what);
        return true;
    }
    void WaitApproachPoint(kernel::ElemRecord& slot) override {
        // Counted before the answer is chosen, so waits passed on to the base class are included.
        ++approachWaits;
        if (approach)
            approach(slot);
        else
            measuring::MeasuringHost::WaitApproachPoint(slot);
    }
    // Another approach point after one that told no side: where the wait
    // takes it (false: none taken); the refused ones as the cycle told them.
    std::function<bool(kernel::ElemRecord&)> approachAway;
    std::vector<kernel::ElemRecord> refused;
    bool WaitApproachPointAway(kernel::ElemRecord& slot,
                               const kernel::ElemRecord& refusedOne) override {
        refused.push_back(refusedOne);
        return approachAway && approachAway(slot);
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (auto& c : calls)
            n += c == call;
        return n;
    }
};

struct CycleFixture : ::testing::Test, CycleParts<RecordingHost> {
    commands::CommandFinishTable table;

    CycleFixture() {
        // The simulated clock counts from 36000 seconds, ten in the morning, so times depend on
        // the test alone.
        ctx.timeOfDay = [this] { return 36000.0 + clock.Now(); };
        // A message shows as its number, so tests compare "M372" and need no message text.
        ctx.msgText = [](int16_t n) { return "M" + std::to_string(n); };
        cycle.SetFinishTable(&table);
        bar.Set_StatusBar("Cross_L", "Cross");
    }
    void Ini(const char* section, const char* key, const char* value) {
        platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
    }
    void UseWordCard() {
        std::string l = "B";
        counters::SetLinearCard(ctx, l);
        cs.LinearCard = l;
    }
    void Tick() { counters::RunPollingTick(ctx, cycle, nullptr); }
    void Start(const std::string& code, int16_t hide = 1) {
        // A failed ASSERT leaves only Start, not the calling test, which then runs on with nothing
        // armed.
        ASSERT_TRUE(commands::StartByCode(cycle, code, hide));
    }
    // Hands in one point as the polling loop does.
    void Feed(float x, float y, float z) {
        const int32_t remaining = cycle.Model().pnlPointCount;
        // Slots count from 1: with two points armed, remaining 2 gives slot 1 and remaining 1
        // gives slot 2.
        auto& p = ks.PointBuf[static_cast<size_t>(ks.MeasuPtCount - remaining + 1)];
        p.V1 = x, p.V2 = y, p.V3 = z;
        // The remaining count has to be written before the label, because the label's change to 0
        // runs the finish, which may arm both again.
        cycle.SetRemainingPoints(remaining - 1);
        cycle.SetPointCountLabel(remaining - 1);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> v;
        for (auto& s : prompt.shown)
            v.push_back(s.text);
        return v;
    }
};

} // namespace cycletest
