// The edge finder on frames of the simulated camera: one filter response,
// one scan line of 100 samples across an edge (reported per sample), and every
// row of a 640 x 480 frame scanned.
#include <benchmark/benchmark.h>

#include "CameraTruth.h"
#include "EdgeFinderReach.h"
#include "ManualClock.h"
#include "imagetools/EdgeFinder.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <cmath>

namespace {

// Members are built in the order they are declared, and each initialiser uses members above it:
// the clock feeds the machine, the machine the camera, then the capture library, the gray source
// and last the finder. Reordering them would hand a constructor something not yet built.
struct Rig {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    platform::devices::SimIv4 iv4{cam};
    imagetools::CaptureState st;
    imagetools::CaptureGraySource gray{st, {&iv4, nullptr, nullptr}};
    imagetools::EdgeSettings settings{"bench-edge-finder.INI"};
    imagetools::EdgeFinder f{gray, settings};
    Rig() {
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
        // The position is set before the frame is taken, and the camera is frozen only afterwards,
        // so that the scans read a picture of this place.
        m.SetPosition({50, 80, 30}); // the plate's left edge through the centre
        cam.Frame();
        cam.frozen = true;
        f.AutoToolCalType = 1;
        f.LI_para_mod_ave = 0.7;
    }
};

void BM_SarkarResponse(benchmark::State& state) {
    Rig r;
    // Run once outside the timing, this scan fills the gray profile and the sample count that the
    // timed response reads. Both ends count: 270 to 369 is 100 samples, and index 50 lies near the
    // middle.
    r.f.FindEdgeOnScanLine(270, 240, 369, 240);
    for (auto _ : state)
        benchmark::DoNotOptimize(imagetools::S_Sarkar(r.f.GrayProfile, 50, imagetools::kSarkarAlpha,
                                                      1.25, EdgeFinderReach::SampleCount(r.f)));
}
BENCHMARK(BM_SarkarResponse);

void BM_ScanLine100Samples(benchmark::State& state) {
    Rig r;
    for (auto _ : state) {
        r.f.FindEdgeOnScanLine(270, 240, 369, 240);
        benchmark::DoNotOptimize(r.f.EdgePtX);
    }
    // Looks at the last scan only, which is enough because each pass repeats the same line on the
    // same frame.
    if (r.f.EdgeFoundFlag != 1) state.SkipWithError("no edge on the line");
    state.SetItemsProcessed(state.iterations() * 100); // samples
    // The inverted rate is seconds per sample: 100 samples in 2 us give 2e-8, that is 20 ns.
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 100,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanLine100Samples);

// The circle tool's 20 radial lines across bore 1 (160 px across), from a
// radius of 56 px out to 112 px: most of them run across the pixel grid.
void BM_CircleToolLines(benchmark::State& state) {
    Rig r;
    r.m.SetPosition({100.3, 79.8, 30});
    // Unfrozen for one frame at the new position, then frozen again before the scans.
    r.cam.frozen = false;
    r.cam.Frame();
    r.cam.frozen = true;
    r.f.AutoToolCalType = 4;
    r.f.CI_para_mod_ave = 0.75;
    const platform::sim::PixelPoint c = truth::PixelOf(r.cam, 100, 80, r.m.Position());
    const double cx = std::round(c.u), cy = std::round(c.v);
    int16_t ends[20][4];
    // Lines stand 18 degrees apart, their ends rounded to whole pixels: i = 1 runs from (cx + 53,
    // cy + 17) to (cx + 107, cy + 35).
    for (int i = 0; i < 20; ++i) {
        const double th = i * 2 * 3.14159265358979 / 20;
        ends[i][0] = static_cast<int16_t>(std::lround(cx + 56 * std::cos(th)));
        ends[i][1] = static_cast<int16_t>(std::lround(cy + 56 * std::sin(th)));
        ends[i][2] = static_cast<int16_t>(std::lround(cx + 112 * std::cos(th)));
        ends[i][3] = static_cast<int16_t>(std::lround(cy + 112 * std::sin(th)));
    }
    int found = 0;
    for (auto _ : state)
        for (const auto& e : ends) {
            r.f.FindEdgeOnScanLine(e[0], e[1], e[2], e[3]);
            found += r.f.EdgeFoundFlag == 1;
            benchmark::DoNotOptimize(r.f.EdgePtX);
        }
    // The count runs over all passes, so three passes need 60 edges; a single miss marks the run
    // as failed.
    if (found != 20 * static_cast<int>(state.iterations())) state.SkipWithError("an edge missed");
}
BENCHMARK(BM_CircleToolLines)->Unit(benchmark::kMicrosecond);

void BM_EveryRowOfAFrame(benchmark::State& state) {
    Rig r;
    // One iteration is the whole frame, 480 scans, and a row without an edge is timed like the
    // others.
    for (auto _ : state)
        for (int16_t y = 0; y < 480; ++y) {
            r.f.FindEdgeOnScanLine(0, y, 639, y);
            benchmark::DoNotOptimize(r.f.EdgePtX);
        }
}
BENCHMARK(BM_EveryRowOfAFrame)->Unit(benchmark::kMillisecond);

} // namespace
