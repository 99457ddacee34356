// The camera image: one simulated frame rendered and shown through the
// overlay's key colour (once per video period), and every tool redrawn on and
// off the overlay (a tool command's DelToolElem pair).
#include <benchmark/benchmark.h>

#include "ManualClock.h"
#include "image/KeyColour.h"
#include "imagetools/ToolFigures.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

namespace {

void BM_RenderAndComposite(benchmark::State& state) {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    platform::devices::SimIv4 iv4{cam};
    iv4.IV4StartGrab(1);
    QImage overlay(640, 480, QImage::Format_RGB32);
    overlay.fill(image::kKeyColour);
    m.SetPosition({120, 65, 30.5}); // a bore in view, a little defocused
    for (auto _ : state) {
        clock.Advance(cam.videoPeriod); // a new frame each time
        QImage shown = overlay.copy();
        image::ShowThroughKey(shown, iv4.VideoFrame());
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_RenderAndComposite)->Unit(benchmark::kMillisecond);

void BM_RedrawAllTools(benchmark::State& state) {
    QImage layer(640, 480, QImage::Format_RGB32);
    layer.fill(image::kKeyColour);
    imagetools::DrawSurface s{&layer};
    s.Picture = nullptr;
    imagetools::ToolSet t;
    t.LineToolX1 = 20, t.LineToolY1 = 30, t.LineToolX2 = 200, t.LineToolY2 = 47;
    t.BoxToolX1 = 300, t.BoxToolY1 = 40, t.BoxToolX2 = 300, t.BoxToolY2 = 100;
    t.BoxToolX3 = 420, t.BoxToolY3 = 100, t.BoxToolX4 = 420, t.BoxToolY4 = 40;
    t.CircleToolCX = 100, t.CircleToolCY = 200, t.CircleToolR1 = 30, t.CircleToolR2 = 60;
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 40, t.ArcToolR2 = 70;
    t.ArcToolA1 = 5.5f, t.ArcToolA2 = 1.0f;
    t.ParaToolX1 = 480, t.ParaToolY1 = 50, t.ParaToolX2 = 600, t.ParaToolY2 = 70;
    t.ParaToolX3 = 590, t.ParaToolY3 = 150, t.ParaToolX4 = 470, t.ParaToolY4 = 130;
    t.FieldToolX1 = 150, t.FieldToolY1 = 350, t.FieldToolX2 = 190, t.FieldToolY2 = 350;
    t.FieldToolX3 = 170, t.FieldToolY3 = 400, t.FieldToolR1 = 40, t.FieldToolR2 = 20;
    t.FieldToolAngle = static_cast<float>(imagetools::kTwoPi);
    t.DoubleRectToolPts = {400, 300, 500, 330, 600, 450};
    for (auto _ : state) {
        for (int k : {1, 2, 3, 4, 6, 7, 8})
            *t.State(k) = 0;
        t.CurToolKind = 0;
        imagetools::DelToolElem(t, s, 1, 0); // every tool on
        imagetools::DelToolElem(t, s, 0, 1); // and off again
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_RedrawAllTools)->Unit(benchmark::kMicrosecond);

} // namespace
