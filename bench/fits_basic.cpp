// Plane, circle and sphere fits over 10, 100 and about 1000 buffer points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/Transforms.h"
#include "kernel/fits/PlaneCircleSphere.h"

using namespace kernel;

namespace {

// The fits as they were before their sums moved to 64-bit about the
// centroid: 32-bit moment sums about the origin, the sphere re-centred by
// moving the work origin and the buffer. Kept here only to time against.
namespace before {

void CheckCount(const KernelState& ks, int last) {
    if (last > kPointBufLast) throw SubscriptError("point buffer index");
}

// The term of moment `kind` for one point, formed in 64-bit.
double MomentTerm(int kind, double x, double y, double z) {
    switch (kind) {
    case 1:
        return x;
    case 2:
        return y;
    case 3:
        return z;
    case 4:
        return x * y;
    case 5:
        return x * x;
    case 6:
        return y * z;
    case 7:
        return y * y;
    case 8:
        return x * z;
    case 9:
        return z * z;
    case 10:
        return x * x * x * x;
    case 11:
        return x * x * x;
    case 12:
        return y * y * y * y;
    case 13:
        return y * y * y;
    case 14:
        return x * x * y * y;
    case 15:
        return x * x * y;
    case 16:
        return x * y * y;
    default:
        return 0;
    }
}

// Moments 1..9 of points 1..n in one walk; each sum is the same 32-bit float
// that SumPointMoments gives for its kind (same terms, same order).
struct Moments {
    float s[10] = {};
};

Moments SumMoments1To9(const KernelState& ks) {
    Moments m;
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const double x = ks.PointBuf[i].V1, y = ks.PointBuf[i].V2, z = ks.PointBuf[i].V3;
        for (int k = 1; k <= 9; ++k)
            m.s[k] = static_cast<float>(m.s[k] + MomentTerm(k, x, y, z));
    }
    return m;
}

// Positions 1..last of the buffer, x, y, z only.
struct SavedPoints {
    std::array<float, 3 * (kPointBufLast + 1)> v;
    int last = 0;

    void Save(const KernelState& ks, int upTo) {
        last = upTo;
        for (int i = 1; i <= last; ++i) {
            v[3 * i] = ks.PointBuf[i].V1;
            v[3 * i + 1] = ks.PointBuf[i].V2;
            v[3 * i + 2] = ks.PointBuf[i].V3;
        }
    }
    void Restore(KernelState& ks) const {
        for (int i = 1; i <= last; ++i) {
            ks.PointBuf[i].V1 = v[3 * i];
            ks.PointBuf[i].V2 = v[3 * i + 1];
            ks.PointBuf[i].V3 = v[3 * i + 2];
        }
    }
};

bool FitPlaneZ(KernelState& ks, float& L, float& M, float& N) {
    CheckCount(ks, ks.MeasuPtCount);
    const Moments m = SumMoments1To9(ks);
    auto& w = ks.WorkMatrix;
    w[1][1] = m.s[5], w[1][2] = m.s[4], w[1][3] = m.s[1], w[1][4] = -m.s[8];
    w[2][1] = m.s[4], w[2][2] = m.s[7], w[2][3] = m.s[2], w[2][4] = -m.s[6];
    w[3][1] = m.s[1], w[3][2] = m.s[2], w[3][3] = ks.MeasuPtCount, w[3][4] = -m.s[3];
    if (!SolveLinearSysQuiet(ks, 3)) return false;
    const double a = w[1][4], b = w[2][4];
    const double k = 1 / std::sqrt(a * a + b * b + 1);
    const float l = static_cast<float>(k * a), mm = static_cast<float>(k * b),
                n = static_cast<float>(k);
    // Overflow or an invalid operation in the sums or the solution counts as
    // a failed fit, as every arithmetic fault of this routine does.
    if (!std::isfinite(l) || !std::isfinite(mm) || !std::isfinite(n)) return false;
    L = l;
    M = mm;
    N = n;
    return true;
}

void FitCircle(KernelState& ks, float& X, float& Y, float& Z, int16_t& flag) {
    const int n = ks.MeasuPtCount;
    // Position n + 1 holds the approach point of a probed command: mapped and
    // restored with the points, never fitted.
    CheckCount(ks, n + 1);
    SavedPoints saved{};
    saved.Save(ks, n + 1);

    MapBufferToWorkPlane(ks, n + 1);

    float s1 = 0, s2 = 0, s3 = 0;
    for (int i = 1; i <= n; ++i) {
        const double u = ks.PointBuf[i].V1, v = ks.PointBuf[i].V2;
        const float r2 = static_cast<float>(u * u + v * v);
        s1 = static_cast<float>(s1 + r2 * u);
        s2 = static_cast<float>(s2 + r2 * v);
        s3 = static_cast<float>(s3 + r2);
    }
    const Moments m = SumMoments1To9(ks);
    auto& w = ks.WorkMatrix;
    w[1][1] = m.s[5], w[1][2] = m.s[4], w[1][3] = m.s[1], w[1][4] = -s1;
    w[2][1] = m.s[4], w[2][2] = m.s[7], w[2][3] = m.s[2], w[2][4] = -s2;
    w[3][1] = m.s[1], w[3][2] = m.s[2], w[3][3] = n, w[3][4] = -s3;
    if (!SolveLinearSysQuiet(ks, 3)) {
        flag = -1;
        saved.Restore(ks);
        return;
    }
    const float u0 = -w[1][4] / 2, v0 = -w[2][4] / 2;
    switch (ks.WorkPlane) {
    case 2:
        X = 0, Y = u0, Z = v0;
        break;
    case 3:
        X = v0, Y = 0, Z = u0;
        break;
    default:
        X = u0, Y = v0, Z = 0;
        break;
    }
    flag = 0;
    saved.Restore(ks);
}

void FitSphereSums(KernelState& ks, float& X, float& Y, float& Z, int16_t& flag) {
    CheckCount(ks, ks.MeasuPtCount);
    float t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    for (int i = 1; i <= ks.MeasuPtCount; ++i) {
        const double x = ks.PointBuf[i].V1, y = ks.PointBuf[i].V2, z = ks.PointBuf[i].V3;
        const float r2 = static_cast<float>(x * x + y * y + z * z);
        t1 = static_cast<float>(t1 + r2 * x);
        t2 = static_cast<float>(t2 + r2 * y);
        t3 = static_cast<float>(t3 + r2 * z);
        t4 = static_cast<float>(t4 + r2);
    }
    const Moments m = SumMoments1To9(ks);
    auto& w = ks.WorkMatrix;
    w[1][1] = m.s[5], w[1][2] = m.s[4], w[1][3] = m.s[8], w[1][4] = m.s[1], w[1][5] = -t1;
    w[2][1] = m.s[4], w[2][2] = m.s[7], w[2][3] = m.s[6], w[2][4] = m.s[2], w[2][5] = -t2;
    w[3][1] = m.s[8], w[3][2] = m.s[6], w[3][3] = m.s[9], w[3][4] = m.s[3], w[3][5] = -t3;
    w[4][1] = m.s[1], w[4][2] = m.s[2], w[4][3] = m.s[3], w[4][4] = ks.MeasuPtCount, w[4][5] = -t4;
    if (!SolveLinearSysQuiet(ks, 4)) {
        flag = -1;
        return;
    }
    X = -w[1][5] / 2;
    Y = -w[2][5] / 2;
    Z = -w[3][5] / 2;
    flag = 0;
}

void FitSphere(KernelState& ks, float& X, float& Y, float& Z, float& D, int16_t& flag) {
    CheckCount(ks, ks.MeasuPtCount);
    ks.SavedOrgX = ks.WcsOrgX;
    ks.SavedOrgY = ks.WcsOrgY;
    ks.SavedOrgZ = ks.WcsOrgZ;
    flag = 0;
    float x, y, z;
    before::FitSphereSums(ks, x, y, z, flag);
    if (flag != 0) return;

    // The buffer goes to work coordinates and back in every pass; the exact
    // points the caller gave are put back on return, whatever the rounding.
    SavedPoints saved{};
    saved.Save(ks, ks.MeasuPtCount);
    auto finish = [&] {
        saved.Restore(ks);
        ks.WcsOrgX = ks.SavedOrgX;
        ks.WcsOrgY = ks.SavedOrgY;
        ks.WcsOrgZ = ks.SavedOrgZ;
    };

    for (int pass = 1; pass <= kMaxSpherePasses; ++pass) {
        const float cx = x, cy = y, cz = z;
        ks.WcsOrgX = cx;
        ks.WcsOrgY = cy;
        ks.WcsOrgZ = cz;
        MachToWorkBufPts(ks);
        before::FitSphereSums(ks, x, y, z, flag);
        if (flag != 0) {
            WorkToMachBufPts(ks);
            finish();
            return;
        }
        const auto& w = ks.WorkMatrix;
        const double a = w[1][5], b = w[2][5], c = w[3][5], d = w[4][5];
        const float dia = static_cast<float>(std::sqrt(a * a + b * b + c * c - 4 * d));
        WorkToMachPoint(ks, x, y, z);
        WorkToMachBufPts(ks);
        if (!std::isfinite(dia)) {
            // No real sphere through these points (negative radius squared).
            flag = -1;
            finish();
            return;
        }
        const double dx = static_cast<double>(cx) - x, dy = static_cast<double>(cy) - y,
                     dz = static_cast<double>(cz) - z;
        if (std::sqrt(dy * dy + dx * dx + dz * dz) < 0.001) {
            finish();
            X = x;
            Y = y;
            Z = z;
            D = dia;
            return;
        }
    }
    // The centre never settled (points nearly in one plane): give up like a
    // singular fit instead of running on.
    finish();
    flag = -1;
}

} // namespace before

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
        FitSphereQuiet(*ks, x, y, z, d, flag);
        benchmark::DoNotOptimize(d);
    }
}

// The same fits as they were, on the same points.
void BM_FitPlaneZBefore(benchmark::State& state) {
    auto ks = PlaneState(static_cast<int>(state.range(0)));
    float l, m, n;
    for (auto _ : state)
        benchmark::DoNotOptimize(before::FitPlaneZ(*ks, l, m, n));
}

void BM_FitCircleBefore(benchmark::State& state) {
    auto ks = CircleState(static_cast<int>(state.range(0)));
    float x, y, z;
    int16_t flag;
    for (auto _ : state) {
        before::FitCircle(*ks, x, y, z, flag);
        benchmark::DoNotOptimize(x);
    }
}

void BM_FitSphereBefore(benchmark::State& state) {
    auto ks = SphereState(static_cast<int>(state.range(0)));
    float x, y, z, d;
    int16_t flag;
    for (auto _ : state) {
        before::FitSphere(*ks, x, y, z, d, flag);
        benchmark::DoNotOptimize(d);
    }
}

} // namespace

BENCHMARK(BM_FitPlaneZBefore)->Arg(1000);
BENCHMARK(BM_FitCircleBefore)->Arg(999);
BENCHMARK(BM_FitSphereBefore)->Arg(1000);
BENCHMARK(BM_FitPlaneZ)->Arg(10)->Arg(100)->Arg(1000);
// Buffer position n + 1 is the approach point, so a circle has 999 at most.
BENCHMARK(BM_FitCircle)->Arg(10)->Arg(100)->Arg(999);
BENCHMARK(BM_FitSphere)->Arg(10)->Arg(100)->Arg(1000);
