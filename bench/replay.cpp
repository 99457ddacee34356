// The replay of a part program's lines: a thousand steps, each a circle's
// header, the move to it, its tool record and its store, run by the tick
// through a host that answers at once, on the command cycle of the
// simulated machine.
#include <benchmark/benchmark.h>

#include "RecordingReplayHost.h"
#include "commands/Arming.h"
#include "partprogram/Replay.h"

namespace {

std::vector<std::string> Steps(int steps) {
    std::vector<std::string> lines;
    for (int i = 0; i < steps; ++i) {
        lines.push_back("#141.3/XY");
        lines.push_back("G01 X0012.345 Y-0003.250 Z0001.000");
        lines.push_back("[CI 320.000 240.000 40.000 80.000]");
        lines.push_back("MEMO " + std::to_string(i % 1000 + 1));
    }
    lines.push_back("#999");
    return lines;
}

void Replay1000Steps(benchmark::State& state) {
    RecordingReplayHost host;
    host.parts.cs.LinearCard = "O";
    host.controller = true;
    partprogram::ProgramList program;
    int16_t lineNo = 0;
    partprogram::Replay replay(host, program, lineNo);
    const std::vector<std::string> lines = Steps(1000);
    int64_t ticks = 0;
    for (auto _ : state) {
        program.Replace(lines);
        replay.StartRun();
        while (host.parts.cycle.State().RepeatActive) {
            replay.Tick();
            ++ticks;
        }
        host.calls.clear();
    }
    state.counters["ticks/run"] =
        benchmark::Counter(static_cast<double>(ticks) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(Replay1000Steps)->Unit(benchmark::kMillisecond);

} // namespace
