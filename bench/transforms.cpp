// The single transforms run on every polling tick; the buffer loops once per
// fit or finish.
#include <benchmark/benchmark.h>

#include <memory>

#include "kernel/KernelState.h"
#include "kernel/Transforms.h"

using namespace kernel;

namespace {

std::unique_ptr<KernelState> Tilted() {
    auto ks = std::make_unique<KernelState>();
    ks->WcsOrgX = 120, ks->WcsOrgY = -40, ks->WcsOrgZ = 15;
    ks->WcsZL = 0, ks->WcsZM = 0.6f, ks->WcsZN = 0.8f;
    // This X axis is of unit length and square to the Z axis above: 0.64 + 0.2304 + 0.1296 = 1,
    // and 0.48 * 0.6 - 0.36 * 0.8 = 0. A change to one axis has to keep both true.
    ks->WcsXL = 0.8f, ks->WcsXM = 0.48f, ks->WcsXN = -0.36f;
    return ks;
}

void BM_MachToWorkPoint(benchmark::State& state) {
    auto ks = Tilted();
    // Set once and not reset in the loop, so each pass starts from what the last one left here.
    float x = 10, y = 20, z = 30;
    for (auto _ : state) {
        MachToWorkPoint(*ks, x, y, z);
        benchmark::DoNotOptimize(x);
    }
}

void BM_WorkToMachPoint(benchmark::State& state) {
    auto ks = Tilted();
    float x = 10, y = 20, z = 30;
    for (auto _ : state) {
        WorkToMachPoint(*ks, x, y, z);
        benchmark::DoNotOptimize(x);
    }
}

void BM_MachToWorkDir(benchmark::State& state) {
    auto ks = Tilted();
    // A direction of unit length: 0.36 + 0.64 = 1.
    float x = 0.6f, y = 0, z = 0.8f;
    for (auto _ : state) {
        MachToWorkDir(*ks, x, y, z);
        benchmark::DoNotOptimize(x);
    }
}

void BM_WorkToMachDir(benchmark::State& state) {
    auto ks = Tilted();
    float x = 0.6f, y = 0, z = 0.8f;
    for (auto _ : state) {
        WorkToMachDir(*ks, x, y, z);
        benchmark::DoNotOptimize(x);
    }
}

void BM_BufferRoundTrip(benchmark::State& state) {
    auto ks = Tilted();
    ks->MeasuPtCount = static_cast<int16_t>(state.range(0));
    // The points sit in slots 1 to MeasuPtCount; slot 0 is not filled.
    for (int i = 1; i <= ks->MeasuPtCount; ++i)
        ks->PointBuf[i].V1 = static_cast<float>(i), ks->PointBuf[i].V2 = 2, ks->PointBuf[i].V3 = 3;
    for (auto _ : state) {
        // Going there and back keeps the points near their starting values, so passes do like
        // work; the time covers both directions.
        MachToWorkBufPts(*ks);
        WorkToMachBufPts(*ks);
        benchmark::DoNotOptimize(ks->PointBuf[1].V1);
    }
}

} // namespace

BENCHMARK(BM_MachToWorkPoint);
BENCHMARK(BM_WorkToMachPoint);
BENCHMARK(BM_MachToWorkDir);
BENCHMARK(BM_WorkToMachDir);
// The argument is the number of points, and the time is for the whole buffer, not per point.
BENCHMARK(BM_BufferRoundTrip)->Arg(10)->Arg(100)->Arg(1000);
