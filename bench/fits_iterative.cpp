// Ellipse, cylinder and cone fits at the point counts their commands take:
// the ellipse with 5 to 24 points, the cylinder with its six, the cone with
// its six section points and with more. Points carry 1 um of noise so the
// iterative fits do real work (exact points end after a cycle).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "kernel/KernelState.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"
#include "kernel/fits/Ellipse.h"

using namespace kernel;

namespace {

constexpr double kNoise = 0.001;

// n points of a 40 x 20 ellipse at 30 degrees about (120, -35), z = 8.
std::unique_ptr<KernelState> EllipseState(int n) {
    auto ks = std::make_unique<KernelState>();
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> e(-kNoise, kNoise);
    ks->MeasuPtCount = static_cast<int16_t>(n);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (int i = 1; i <= n; ++i) {
        const double t = 2 * M_PI * (i - 1) / n + 0.1;
        const double p = 20 * std::cos(t), q = 10 * std::sin(t);
        ks->PointBuf[i].V1 = static_cast<float>(120 + p * c - q * s + e(rng));
        ks->PointBuf[i].V2 = static_cast<float>(-35 + p * s + q * c + e(rng));
        ks->PointBuf[i].V3 = 8;
    }
    return ks;
}

void BM_FitEllipse(benchmark::State& state) {
    auto ks = EllipseState(static_cast<int>(state.range(0)));
    float X, Y, Z, A, B, U, V;
    int16_t flag;
    for (auto _ : state) {
        FitEllipse(*ks, X, Y, Z, A, B, U, V, flag);
        benchmark::DoNotOptimize(A);
    }
}
BENCHMARK(BM_FitEllipse)->Arg(5)->Arg(8)->Arg(24);

// Unit direction d and two unit vectors across it.
struct Frame {
    double d[3], e1[3], e2[3];
};

Frame TiltedFrame() {
    const double d[3] = {0.48, 0.6, 0.64};
    // e1 = d x Z normalised, e2 = d x e1.
    double e1[3] = {d[1], -d[0], 0};
    const double l = std::hypot(e1[0], e1[1]);
    e1[0] /= l, e1[1] /= l;
    const double e2[3] = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2],
                          d[0] * e1[1] - d[1] * e1[0]};
    return {{d[0], d[1], d[2]}, {e1[0], e1[1], e1[2]}, {e2[0], e2[1], e2[2]}};
}

// A point at axial place h and angle a (radians) at radius r about the
// tilted axis through (40, -25, 10), each coordinate noisy.
template <class Rng>
void Put(const Frame& f, double h, double a, double r, Rng& rng, double& x, double& y, double& z) {
    std::uniform_real_distribution<double> e(-kNoise, kNoise);
    const double o[3] = {40, -25, 10};
    double p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = o[k] + f.d[k] * h + r * (f.e1[k] * std::cos(a) + f.e2[k] * std::sin(a)) + e(rng);
    x = p[0], y = p[1], z = p[2];
}

void BM_FitCylinder(benchmark::State& state) {
    const Frame f = TiltedFrame();
    std::mt19937 rng(2);
    std::array<double, 7> x{}, y{}, z{};
    for (int i = 1; i <= 6; ++i)
        Put(f, i <= 3 ? 0 : 30, 2 * M_PI / 3 * (i - 1), 12, rng, x[i], y[i], z[i]);
    CylinderState st;
    for (auto _ : state) {
        FitCylinder(st, x, y, z);
        benchmark::DoNotOptimize(st.CylOutDia);
    }
}
BENCHMARK(BM_FitCylinder);

void BM_FitCone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Frame f = TiltedFrame();
    std::mt19937 rng(3);
    std::array<double, kFitPtLast + 1> x{}, y{}, z{};
    const double tanHalf = std::tan(20 * M_PI / 180);
    // Points 1..3 on the section 10 from the apex, 4..6 at 40, the rest between.
    for (int i = 1; i <= n; ++i) {
        const double h = i <= 3 ? 10 : i <= 6 ? 40 : 10 + 30.0 * (i - 6) / (n - 5);
        Put(f, h, 2 * M_PI / 3 * (i - 1) + 0.37 * i, h * tanHalf, rng, x[i], y[i], z[i]);
    }
    ConeState st;
    for (auto _ : state) {
        FitCone(st, x, y, z, static_cast<int16_t>(n));
        benchmark::DoNotOptimize(st.ConeAngle);
    }
}
BENCHMARK(BM_FitCone)->Arg(6)->Arg(24)->Arg(119);

} // namespace
