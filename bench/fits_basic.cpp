// Plane, circle and sphere fits over 10, 100 and about 1000 buffer points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/KernelState.h"
#include "kernel/fits/PlaneCircleSphere.h"

using namespace kernel;

namespace {

// Points on a circle of radius 12.5 about (300, -200, 40), a little noise.
std::unique_ptr<KernelState> CircleState(int n) {
    auto ks = std::make_unique<KernelState>();
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> e(-0.001, 0.001);
    ks->MeasuPtCount = static_cast<int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        const double t = 6.283185307179586 * i / n, r = 12.5 + e(rng);
        ks->PointBuf[i].V1 = static_cast<float>(300 + r * std::cos(t));
        ks->PointBuf[i].V2 = static_cast<float>(-200 + r * std::sin(t));
        ks->PointBuf[i].V3 = 40;
    }
    // The circle finishes fit with the work origin at the first point.
    ks->WcsOrgX = ks->PointBuf[1].V1;
    ks->WcsOrgY = ks->PointBuf[1].V2;
    ks->WcsOrgZ = ks->PointBuf[1].V3;
    return ks;
}

std::unique_ptr<KernelState> PlaneState(int n) {
    auto ks = std::make_unique<KernelState>();
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-10, 10);
    ks->MeasuPtCount = static_cast<int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        const double x = u(rng), y = u(rng);
        ks->PointBuf[i].V1 = static_cast<float>(x);
        ks->PointBuf[i].V2 = static_cast<float>(y);
        ks->PointBuf[i].V3 = static_cast<float>(5 + 0.1 * x - 0.2 * y);
    }
    return ks;
}

std::unique_ptr<KernelState> SphereState(int n) {
    auto ks = std::make_unique<KernelState>();
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    ks->MeasuPtCount = static_cast<int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        const double cz = u(rng), phi = 6.283185307179586 * u(rng), s = std::sqrt(1 - cz * cz);
        ks->PointBuf[i].V1 = static_cast<float>(-150 + 10 * s * std::cos(phi));
        ks->PointBuf[i].V2 = static_cast<float>(250 + 10 * s * std::sin(phi));
        ks->PointBuf[i].V3 = static_cast<float>(30 + 10 * cz);
    }
    return ks;
}

void BM_FitPlaneZ(benchmark::State& state) {
    auto ks = PlaneState(static_cast<int>(state.range(0)));
    float l, m, n;
    for (auto _ : state)
        benchmark::DoNotOptimize(FitPlaneZ(*ks, l, m, n));
}

void BM_FitCircle(benchmark::State& state) {
    auto ks = CircleState(static_cast<int>(state.range(0)));
    float x, y, z;
    int16_t flag;
    for (auto _ : state) {
        FitCircle(*ks, x, y, z, flag);
        benchmark::DoNotOptimize(x);
    }
}

void BM_FitSphere(benchmark::State& state) {
    auto ks = SphereState(static_cast<int>(state.range(0)));
    float x, y, z, d;
    int16_t flag;
    for (auto _ : state) {
        FitSphere(*ks, x, y, z, d, flag);
        benchmark::DoNotOptimize(d);
    }
}

} // namespace

BENCHMARK(BM_FitPlaneZ)->Arg(10)->Arg(100)->Arg(1000);
// Buffer position n + 1 is the approach point, so a circle has 999 at most.
BENCHMARK(BM_FitCircle)->Arg(10)->Arg(100)->Arg(999);
BENCHMARK(BM_FitSphere)->Arg(10)->Arg(100)->Arg(1000);
