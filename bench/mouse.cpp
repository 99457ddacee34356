// The hover test of a selected tool, run on every mouse move over the image:
// one test per kind with the pointer inside the tool, past its handles and
// sides (the longest way through the test).
#include <benchmark/benchmark.h>

#include "imagetools/ToolHitTests.h"

namespace {

imagetools::ToolSet Placed() {
    imagetools::ToolSet t;
    t.LineToolX1 = 100, t.LineToolY1 = 100, t.LineToolX2 = 500, t.LineToolY2 = 300;
    t.BoxToolX1 = 100, t.BoxToolY1 = 100, t.BoxToolX2 = 100, t.BoxToolY2 = 300;
    t.BoxToolX3 = 500, t.BoxToolY3 = 300, t.BoxToolX4 = 500, t.BoxToolY4 = 100;
    t.CircleToolCX = 320, t.CircleToolCY = 240, t.CircleToolR1 = 100, t.CircleToolR2 = 200;
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 60, t.ArcToolR2 = 200;
    t.ArcToolA1 = 5.5f, t.ArcToolA2 = 1.0f;
    t.ParaToolX1 = 100, t.ParaToolY1 = 100, t.ParaToolX2 = 500, t.ParaToolY2 = 140;
    t.ParaToolX3 = 520, t.ParaToolY3 = 340, t.ParaToolX4 = 120, t.ParaToolY4 = 300;
    t.FieldToolX1 = 200, t.FieldToolY1 = 240, t.FieldToolX2 = 200, t.FieldToolY2 = 140;
    t.FieldToolX3 = 440, t.FieldToolY3 = 190, t.FieldToolR1 = 100, t.FieldToolR2 = 50;
    t.FieldToolAngle = static_cast<float>(imagetools::kPi / 2);
    t.DoubleRectToolPts = {100, 100, 200, 350, 500, 400};
    for (int k : {1, 2, 3, 4, 6, 7, 8})
        *t.State(k) = 0;
    return t;
}

void BM_Hover(benchmark::State& state) {
    imagetools::ToolSet t = Placed();
    t.SelToolKind = static_cast<int16_t>(state.range(0));
    t.AutoToolKind = 2; // the box's corners are tested too
    // Inside each tool, clear of its handles and sides.
    const float x = t.SelToolKind == 1   ? 300
                    : t.SelToolKind == 3 ? 320 + 150
                    : t.SelToolKind <= 5 ? 320 + 130
                    : t.SelToolKind == 7 ? 320
                                         : 310;
    const float y = t.SelToolKind == 1 ? 200 : t.SelToolKind <= 5 ? 240 : 230;
    for (auto _ : state) {
        imagetools::EditToolHover(t, x, y, {});
        benchmark::DoNotOptimize(t.ScreenMousePointer);
    }
}
BENCHMARK(BM_Hover)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

} // namespace
