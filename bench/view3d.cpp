// The 3-D view with 500 elements: the render's lists and one pick; the
// dimension figures of a report relating two circles, every item ticked.
#include <benchmark/benchmark.h>

#include "view3d/DimFigures.h"
#include "view3d/GraphScene.h"

namespace {
view3d::GraphScene& Scene500() {
    static view3d::GraphScene g = [] {
        view3d::GraphScene s;
        s.view.SurfaceWidth = s.view.SurfaceHeight = 600;
        for (int n = 1; n <= 500; ++n) {
            const float x = static_cast<float>((n % 25) * 20),
                        y = static_cast<float>((n / 25) * 20);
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

// A redraw as the view makes it: into the lists of the last picture.
static void BM_Render500IntoKeptLists(benchmark::State& state) {
    auto& g = Scene500();
    view3d::RenderList picture;
    for (auto _ : state) {
        g.Render(picture);
        benchmark::DoNotOptimize(picture.lines.data());
    }
}
BENCHMARK(BM_Render500IntoKeptLists);

static void BM_Pick500(benchmark::State& state) {
    auto& g = Scene500();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.FindElemAt(300, 300));
}
BENCHMARK(BM_Pick500);

static void BM_DimFiguresAllItems(benchmark::State& state) {
    auto& g = Scene500();
    view3d::DimInput in;
    in.McsDisplay = true;
    in.ScaleLength = 100;
    in.B.Type = "CI";
    in.B.V1 = 20, in.B.V2 = 40, in.B.V7 = 8;
    in.A.Type = "CI";
    in.A.V1 = 200, in.A.V2 = 180, in.A.V7 = 8;
    in.Values = {200, 180, 42, 318, 0, 3, 357, 180, 140, 269, 8, 0, 4, 228, 40, 220, 236, 0};
    kernel::OutputFlags& f = in.Flags;
    f.OutFlagX = f.OutFlagY = f.OutFlagA = f.OutFlagB = f.OutFlagAD = f.OutFlagBD = 1;
    f.OutFlagXD = f.OutFlagYD = f.OutFlagL = f.OutFlagD1 = f.OutFlagR = 1;
    f.OutFlagLC = f.OutFlagLD = f.OutFlagLS = f.OutFlagLL = 1;
    for (auto _ : state) {
        view3d::RenderList out;
        benchmark::DoNotOptimize(view3d::DrawElementsWithDims(in, g.view, out));
        benchmark::DoNotOptimize(out.lines.size());
    }
}
BENCHMARK(BM_DimFiguresAllItems);
