// The automatic tools: the trimmed line, circle and arc fits at 100, 1000
// and 2000 points; one box and one circle run on a frame of the simulated
// camera (grab, scan lines, edges, fit); the arc's start centre from 1000
// groups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "autotools/ArcExtent.h"
#include "autotools/FrameSnapshot.h"
#include "autotools/ScanLines.h"
#include "autotools/TrimmedFits.h"
#include "imagetools/EdgeFinder.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

namespace {

using autotools::Pt;

std::vector<Pt> NoisyCircle(int n, double from, double to) {
    std::mt19937 rng(3);
    std::normal_distribution<double> e(0, 0.002);
    std::vector<Pt> p;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / n, r = 10 + e(rng);
        p.push_back({100 + r * std::cos(a), 80 + r * std::sin(a)});
    }
    p[static_cast<size_t>(n / 3)].x += 0.5; // one gross outlier
    return p;
}

void BM_TrimmedLineFit(benchmark::State& state) {
    std::mt19937 rng(3);
    std::normal_distribution<double> e(0, 0.002);
    std::vector<Pt> p;
    for (int i = 0; i < state.range(0); ++i)
        p.push_back({50 + e(rng), 100 + i * 0.01});
    for (auto _ : state)
        benchmark::DoNotOptimize(autotools::FitLineTrimmed(p, 0.67).X);
}
BENCHMARK(BM_TrimmedLineFit)->Arg(100)->Arg(1000)->Arg(2000);

void BM_TrimmedCircleFit(benchmark::State& state) {
    const auto p = NoisyCircle(static_cast<int>(state.range(0)), 0, 6.283185307179586);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            autotools::FitCircleTrimmed(p, 0.67, {100.5, 79.5}, autotools::CircleTest::Relative).R);
}
BENCHMARK(BM_TrimmedCircleFit)->Arg(100)->Arg(1000)->Arg(2000);

void BM_TrimmedArcFit(benchmark::State& state) {
    const auto p = NoisyCircle(static_cast<int>(state.range(0)), 4.7, 6.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            autotools::FitCircleTrimmed(p, 0.67, {100.5, 79.5}, autotools::CircleTest::Coarse).R);
}
BENCHMARK(BM_TrimmedArcFit)->Arg(100)->Arg(1000)->Arg(2000);

struct Rig {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    platform::devices::SimIv4 iv4{cam};
    imagetools::CaptureState st;
    imagetools::EdgeSettings settings{"bench-autotools.INI"};
    imagetools::ToolSet tools;
    Rig(double x, double y) {
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
        m.SetPosition({x, y, 30});
        cam.Frame();
        cam.frozen = true;
    }
    // One run: the frame grabbed, every line scanned, the fit.
    template <class Lines, class Fit> void Run(const Lines& lines, int16_t calType, Fit fit) {
        auto frame = autotools::FrameSnapshot::FromIv4(iv4, st);
        imagetools::EdgeFinder f(*frame, settings);
        f.AutoToolCalType = calType;
        f.RT_para_mod_ave = f.CI_para_mod_ave = 0.7;
        std::vector<Pt> pts;
        for (autotools::ScanLine l : lines) {
            if (!autotools::ClipToFrame(l)) continue;
            f.FindEdgeOnScanLine(l.x1, l.y1, l.x2, l.y2);
            if (f.EdgeFoundFlag != -1) pts.push_back({f.EdgePtX, f.EdgePtY});
        }
        fit(pts);
    }
};

void BM_BoxRunOnCameraFrame(benchmark::State& state) {
    Rig r(50.2, 100);
    auto& t = r.tools;
    t.BoxToolX1 = 280, t.BoxToolY1 = 160, t.BoxToolX2 = 360, t.BoxToolY2 = 160;
    t.BoxToolX3 = 360, t.BoxToolY3 = 320, t.BoxToolX4 = 280, t.BoxToolY4 = 320;
    std::vector<autotools::ScanLine> lines;
    autotools::BoxScanLines(t, false, 20, lines);
    for (auto _ : state)
        r.Run(lines, 2, [](const std::vector<Pt>& p) {
            benchmark::DoNotOptimize(autotools::FitLineTrimmed(p, 0.67).X);
        });
}
BENCHMARK(BM_BoxRunOnCameraFrame)->Unit(benchmark::kMillisecond);

void BM_CircleRunOnCameraFrame(benchmark::State& state) {
    Rig r(100, 80);
    auto& t = r.tools;
    t.CircleToolCX = 320, t.CircleToolCY = 240, t.CircleToolR1 = 60, t.CircleToolR2 = 100;
    std::vector<autotools::ScanLine> lines;
    int16_t inward = 0;
    autotools::CircleScanLines(t, 20, lines, inward);
    for (auto _ : state)
        r.Run(lines, 4, [](const std::vector<Pt>& p) {
            benchmark::DoNotOptimize(
                autotools::FitCircleTrimmed(p, 0.67, {320, 240}, autotools::CircleTest::Relative)
                    .R);
        });
}
BENCHMARK(BM_CircleRunOnCameraFrame)->Unit(benchmark::kMillisecond);

void BM_ArcStartFromThousandGroups(benchmark::State& state) {
    autotools::EdgePointBuffer buf;
    for (int g = 1; g <= 1000; ++g) {
        const double a = 6.283185307179586 * g / 1000, b = a + 0.003;
        buf.EdgePoints.push_back({100 + 10 * std::cos(a), 80 + 10 * std::sin(a)});
        buf.EdgePoints.push_back({100 + 10 * std::cos(b), 80 + 10 * std::sin(b)});
        buf.GroupPointCount[static_cast<size_t>(g)] = 2;
        auto& s = buf.GroupSamplePts[static_cast<size_t>(g)];
        s[5] = static_cast<float>(buf.EdgePoints[buf.EdgePoints.size() - 2].x);
        s[9] = static_cast<float>(buf.EdgePoints[buf.EdgePoints.size() - 2].y);
        s[6] = static_cast<float>(buf.EdgePoints.back().x);
        s[10] = static_cast<float>(buf.EdgePoints.back().y);
    }
    buf.num_group_SP = 1000;
    for (auto _ : state)
        benchmark::DoNotOptimize(autotools::ArcStartCentre(buf, {100, 80}, 10).x);
}
BENCHMARK(BM_ArcStartFromThousandGroups);

} // namespace
