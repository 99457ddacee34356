// The silhouette preview's redraw as the threshold scroll bar moves: the
// largest region the count holds, 1001 x 1001 pixels, drawn in two levels
// into its picture once per step.
#include <benchmark/benchmark.h>

#include "marks/ThresholdPreview.h"

namespace {

// A gray wedge with a rim of every gray across it.
class Wedge : public imagetools::GraySource {
public:
    double colorY(int16_t x, int16_t y) override { return (x + 3 * y) % 256; }
};

void BM_PreviewRedraw1001(benchmark::State& state) {
    static imagetools::Silhouette region;
    Wedge wedge;
    region.CalProjectileRegion(wedge, 0, 0, 0, 1000, 1000, 1000, 1000, 0, false);
    QImage picture = marks::EmptyPreview(region);
    int step = 0;
    for (auto _ : state) {
        marks::DrawPreview(region, marks::ThresholdOfScroll(1000 + (step++ % 85)), picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 1001 * 1001);
}
BENCHMARK(BM_PreviewRedraw1001)->Unit(benchmark::kMillisecond);

} // namespace
