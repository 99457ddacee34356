// Loading a run's chunk of a part program and sorting its lines into the
// ones the run executes and the parameter lines.
#include <benchmark/benchmark.h>

#include "programlines/ProgramFile.h"
#include "programlines/ProgramLines.h"

namespace {

std::string ProgramBytes(int steps) {
    std::vector<std::string> lines;
    for (int i = 0; i < steps; ++i) {
        // The remainder keeps the first number within 1 to 900 and the second within 4 to 903 for
        // any step count: step 0 writes "R1- 4", step 899 "R900- 903", and step 900 starts again
        // at "R1- 4".
        lines.push_back("#141.5R" + std::to_string(i % 900 + 1) + "- " +
                        std::to_string(i % 900 + 4) + "/XYDF");
        lines.push_back("G01 X0012.345 Y-0003.250 Z0001.000");
        lines.push_back("[PT 1.000 2.000 0.500]");
        lines.push_back("*D   10.000;0.05;-0.05*");
        lines.push_back(" 3");
        lines.push_back("MEMO 12");
    }
    return partprogram::JoinProgram(lines);
}

void LoadAndClassify30000Lines(benchmark::State& state) {
    // The text is built before the loop, so only splitting, loading and sorting are timed.
    const std::string bytes = ProgramBytes(5000); // 30000 lines and "#999"
    for (auto _ : state) {
        const auto fileLines = partprogram::SplitLines(bytes);
        // A fresh list per pass keeps lines of the last pass out of the counts.
        std::vector<std::string> list;
        partprogram::LoadChunk(fileLines, 0, list);
        size_t runs = 0, refs = 0;
        for (const auto& line : list) {
            if (!partprogram::RunsOnItsOwn(line)) continue;
            ++runs;
            if (partprogram::KindOf(line) == partprogram::LineKind::StepHeader)
                refs += partprogram::ParseStepHeader(line).references.numbers.size();
        }
        benchmark::DoNotOptimize(runs);
        benchmark::DoNotOptimize(refs);
    }
    // 5000 steps of six lines each; this figure has to follow the step count given to
    // ProgramBytes.
    state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(LoadAndClassify30000Lines)->Unit(benchmark::kMillisecond);

} // namespace
