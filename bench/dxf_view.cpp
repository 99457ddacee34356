// The DXF view over drawings of 2500, 5000 and 10000 entities, a quarter of
// each kind (points, lines, circles, arcs): reading, opening (the read and
// the view's records, fitted), one pan step and one zoom step with the
// picture's lines they draw, and one hover pick. Each reports as "result"
// the vertices per entity, the same for every size, so that the sizes can be
// set side by side.
#include <benchmark/benchmark.h>

#include <string>

#include "DxfSceneReach.h"
#include "drawfiles/DxfReader.h"
#include "drawfiles/DxfScene.h"

namespace {

// `count` entities of the four kinds by turns, 100 to a row, one millimetre
// apart.
std::string Drawing(int count) {
    std::string s = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 100), y = std::to_string(i / 100);
        switch (i % 4) {
        case 0:
            s += "0\r\nPOINT\r\n8\r\n0\r\n10\r\n" + x + "\r\n20\r\n" + y + "\r\n30\r\n0\r\n";
            break;
        case 1:
            s += "0\r\nLINE\r\n8\r\n0\r\n10\r\n" + x + "\r\n20\r\n" + y + "\r\n30\r\n0\r\n11\r\n" +
                 x + ".5\r\n21\r\n" + y + ".5\r\n31\r\n0\r\n";
            break;
        case 2:
            s += "0\r\nCIRCLE\r\n8\r\n0\r\n10\r\n" + x + "\r\n20\r\n" + y +
                 "\r\n30\r\n0\r\n40\r\n0.3\r\n";
            break;
        default:
            s += "0\r\nARC\r\n8\r\n0\r\n10\r\n" + x + "\r\n20\r\n" + y +
                 "\r\n30\r\n0\r\n40\r\n0.3\r\n50\r\n350\r\n51\r\n10\r\n";
        }
    }
    return s + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

// The scene, 800 x 600 pixels, shows the drawing `text` fitted.
void Open(drawfiles::DxfScene& scene, const std::string& text) {
    scene.SetWindowSize(800, 600);
    scene.Reset();
    scene.SetDrawing(drawfiles::ReadDxfText(text).Entities);
}

void Report(benchmark::State& state, const drawfiles::DxfScene& scene) {
    // Vertex 1 is the store's own, not an entity's.
    state.counters["result"] = double(DxfSceneReach::VertexCount(scene) - 1) / scene.EntityCount();
}

void BM_ReadDrawing(benchmark::State& state) {
    const std::string text = Drawing(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(drawfiles::ReadDxfText(text).Entities.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadDrawing)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenDrawing(benchmark::State& state) {
    const std::string text = Drawing(int(state.range(0)));
    drawfiles::DxfScene scene;
    for (auto _ : state) {
        Open(scene, text);
        benchmark::DoNotOptimize(scene.ToWindow(0, 0, 0));
    }
    Report(state, scene);
}
BENCHMARK(BM_OpenDrawing)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One step of a drag in Move mode and the lines of the picture it redraws.
void BM_PanStep(benchmark::State& state) {
    drawfiles::DxfScene scene;
    Open(scene, Drawing(int(state.range(0))));
    float d = 0.5f;
    for (auto _ : state) {
        scene.PanDxfView(d, -d);
        d = -d;
        benchmark::DoNotOptimize(scene.SceneLines().size());
    }
    Report(state, scene);
}
BENCHMARK(BM_PanStep)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One step of a drag in Zoom In or Zoom Out mode (the point marks take the
// new size) and the lines of the picture it redraws.
void BM_ZoomStep(benchmark::State& state) {
    drawfiles::DxfScene scene;
    Open(scene, Drawing(int(state.range(0))));
    scene.SetMouseMode("ZoomIn");
    scene.MouseDown(true, 400, 300);
    double y = 300;
    bool in = true;
    for (auto _ : state) {
        // In and out by turns: the view keeps its size over the run.
        scene.SetMouseMode(in ? "ZoomIn" : "ZoomOut");
        in = !in;
        y = y == 300 ? 310 : 300;
        scene.MouseMove(true, 400, y);
        benchmark::DoNotOptimize(scene.SceneLines().size());
    }
    Report(state, scene);
}
BENCHMARK(BM_ZoomStep)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_HoverPick(benchmark::State& state) {
    drawfiles::DxfScene scene;
    Open(scene, Drawing(int(state.range(0))));
    float x = 0;
    for (auto _ : state) {
        scene.PickDxfEntity(x, 300);
        x = x > 790 ? 0 : x + 7;
        benchmark::DoNotOptimize(scene.PickedEnt);
    }
    Report(state, scene);
}
BENCHMARK(BM_HoverPick)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
