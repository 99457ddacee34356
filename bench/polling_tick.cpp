// One polling tick on the simulated word card (the default interface): the
// trigger poll and the display tail, with no command waiting. Qt widgets are
// not involved; the display is a stand-in that keeps the three texts.
#include <benchmark/benchmark.h>

#include "ManualClock.h"
#include "RecordingPrompt.h"
#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/sim/SimMachine.h"

namespace {

struct Window : counters::MeasuringWindowLink {
    double RemainingPoints() const override { return 0; }
    void SetRemainingPoints(int32_t) override {}
    bool WaitingForPoints() const override { return false; }
    void SetPointCountLabel(int32_t) override {}
};

struct Display : counters::CounterDisplay {
    std::string x, y, z;
    void ShowAxes(const std::string& a, const std::string& b, const std::string& c) override {
        x = a, y = b, z = c;
    }
};

void BM_PollingTick(benchmark::State& state) {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine(clock);
    platform::devices::SimCounterLibs libs(machine);
    counters::CounterState cs;
    kernel::KernelState ks;
    counters::CompTables comp;
    platform::RecordingPrompt prompt;
    counters::CounterContext ctx{cs, ks, comp, libs.Libs(), prompt};
    ctx.timeOfDay = [&] { return clock.Now(); };
    cs.CoordType = static_cast<char>('0' + state.range(0));
    cs.CompType = state.range(1) ? '2' : '1';
    Window window;
    Display display;
    double x = 100;
    for (auto _ : state) {
        x += 0.001;
        machine.SetPosition({x, 80, 10});
        counters::RunPollingTick(ctx, window, &display);
        benchmark::DoNotOptimize(display.x.data());
    }
}
// Arguments: coordinate form (1 XYZ, 2 polar, 3 spherical), per-axis compensation on.
BENCHMARK(BM_PollingTick)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({1, 1});

} // namespace
