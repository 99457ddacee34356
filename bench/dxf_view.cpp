// Reading a full DXF drawing (10000 entities) and one hover pick over it.
#include <benchmark/benchmark.h>

#include <string>

#include "drawfiles/DxfReader.h"
#include "drawfiles/DxfScene.h"

namespace {

// 10000 entities of the four kinds, spread over a 100 x 100 mm field.
std::string FullDrawing() {
    std::string s = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < drawfiles::kMaxDxfEntities; ++i) {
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

void BM_ReadFullDrawing(benchmark::State& state) {
    const std::string text = FullDrawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(drawfiles::ReadDxfText(text).Entities.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadFullDrawing)->Unit(benchmark::kMillisecond);

void BM_HoverPickOverFullDrawing(benchmark::State& state) {
    drawfiles::DxfScene scene;
    scene.SetWindowSize(800, 600);
    scene.Reset();
    scene.SetDrawing(drawfiles::ReadDxfText(FullDrawing()).Entities);
    float x = 0;
    for (auto _ : state) {
        scene.PickDxfEntity(x, 300);
        x = x > 790 ? 0 : x + 7;
        benchmark::DoNotOptimize(scene.PickedEnt);
    }
}
BENCHMARK(BM_HoverPickOverFullDrawing)->Unit(benchmark::kMillisecond);

} // namespace
