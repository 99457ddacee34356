// The 3-D view with 500 elements: the render's lists and one pick.
#include <benchmark/benchmark.h>

#include "view3d/GraphScene.h"

namespace {
view3d::GraphScene& Scene500() {
    static view3d::GraphScene g = [] {
        view3d::GraphScene s;
        s.view.SurfaceWidth = s.view.SurfaceHeight = 600;
        for (int n = 1; n <= 500; ++n) {
            const float x = static_cast<float>((n % 25) * 20), y = static_cast<float>((n / 25) * 20);
            s.store.DrawD = {x, y, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0};
            s.builder.DrawElemByKind(n % 2 ? "CI" : "CY", n);
        }
        s.ZoomAll();
        return s;
    }();
    return g;
}
} // namespace

static void BM_Render500(benchmark::State& state) {
    auto& g = Scene500();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.Render());
}
BENCHMARK(BM_Render500);

static void BM_Pick500(benchmark::State& state) {
    auto& g = Scene500();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.FindElemAt(300, 300));
}
BENCHMARK(BM_Pick500);
