// One move of a drag of a placed tool on the camera image: the rubber band
// of the previous move taken off and the new one drawn, per kind (line,
// box, circle ring, arc, parallel, field side, double-rectangle side).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ImageWindowReach.h"
#include "image/frmIMAGE.h"
#include "imagetools/ToolFigures.h"
#include "imagetools/ToolGeometry.h"

namespace {

QApplication& App() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_drag";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void Place(image::frmIMAGE& w, int16_t kind) {
    imagetools::ToolSet& t = w.Tools;
    t.LineToolX1 = 100, t.LineToolY1 = 100, t.LineToolX2 = 300, t.LineToolY2 = 200;
    t.BoxToolX1 = 100, t.BoxToolY1 = 100, t.BoxToolX2 = 100, t.BoxToolY2 = 200;
    t.BoxToolX3 = 300, t.BoxToolY3 = 200, t.BoxToolX4 = 300, t.BoxToolY4 = 100;
    t.CircleToolCX = 320, t.CircleToolCY = 240, t.CircleToolR1 = 20, t.CircleToolR2 = 60;
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 40, t.ArcToolR2 = 100;
    t.ArcToolA1 = 5.5f, t.ArcToolA2 = 1.0f;
    t.ParaToolX1 = 100, t.ParaToolY1 = 100, t.ParaToolX2 = 100, t.ParaToolY2 = 160;
    t.ParaToolX3 = 260, t.ParaToolY3 = 180, t.ParaToolX4 = 260, t.ParaToolY4 = 120;
    imagetools::ShapePoints p{};
    p[1] = {100, 100}, p[2] = {150, 100}, p[3] = {120, 200};
    imagetools::CalFieldPoint(p);
    t.FieldToolX1 = 100, t.FieldToolY1 = 100, t.FieldToolX2 = 150, t.FieldToolY2 = 100;
    t.FieldToolX3 = 120, t.FieldToolY3 = 200, t.FieldToolPtX = p[10].x, t.FieldToolPtY = p[10].y;
    t.FieldToolR1 = 50, t.FieldToolR2 = 20;
    t.FieldToolAngle = static_cast<float>(imagetools::kTwoPi);
    t.DoubleRectToolPts = {100, 100, 250, 125, 300, 200};
    t.CurToolKind = kind;
    w.DelToolElem(1, 0);
}

void BM_DragMove(benchmark::State& state) {
    App();
    const auto kind = static_cast<int16_t>(state.range(0));
    image::frmIMAGE w;
    w.SetMeasureMode(101);
    Place(w, kind);
    // Where each kind is grabbed: inside, or on a ring or side.
    struct Grab {
        int16_t kind;
        float x, y;
    } grabs[] = {{1, 200, 150}, {2, 200, 150}, {3, 380, 240}, {4, 390, 245},
                 {6, 180, 140}, {7, 120, 150}, {8, 300, 150}};
    float gx = 0, gy = 0;
    for (const Grab& g : grabs)
        if (g.kind == kind) gx = g.x, gy = g.y;
    w.Form_MouseMove(0, 0, gx, gy);
    w.Form_MouseDown(1, 0, gx, gy);
    int i = 0;
    for (auto _ : state) {
        const float step = static_cast<float>(1 + (i++ % 2)); // a new place each move
        w.Form_MouseMove(1, 0, gx + 3 * step, gy);
        benchmark::DoNotOptimize(ImageWindowReach::Overlay(w).constBits());
    }
}
BENCHMARK(BM_DragMove)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond);

} // namespace
