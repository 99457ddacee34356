// The 3-D view with 500 elements: the render's lists and one pick; the
// dimension figures of a report relating two circles, every item ticked;
// adding elements to a view that shows 100, 1000 and 1900 of them.
// Beside the render and the painting of its picture, their yardsticks: the
// same segments projected into kept lists by a plain loop, and a plain
// QPainter loop drawing the same primitives on the same image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "view3d/CanvasControls.h"
#include "view3d/DimFigures.h"
#include "view3d/GraphScene.h"

namespace {
QGuiApplication& App() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_view3d";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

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
    size_t lines = 0;
    for (auto _ : state) {
        const view3d::RenderList picture = g.Render();
        lines = picture.lines.size();
        benchmark::DoNotOptimize(picture.lines.data());
    }
    state.counters["result"] = static_cast<double>(lines);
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
    state.counters["result"] = static_cast<double>(picture.lines.size());
}
BENCHMARK(BM_Render500IntoKeptLists);

// Yardstick of the render: the scene's segments (the silhouettes of its
// cylinders as this view shows them), gathered once, projected by a plain
// loop into kept lists.
static void BM_PlainProjection500(benchmark::State& state) {
    auto& g = Scene500();
    const auto& v = g.Shown();
    std::vector<std::pair<const view3d::GraphVertex*, const view3d::GraphVertex*>> segs;
    for (int n = 1; n <= view3d::kGraphElemLast; ++n)
        if (const view3d::GraphElemRecord* r = g.store.Rec(n)) {
            if (r->Kind == view3d::kCY || r->Kind == view3d::kCO)
                g.builder.UpdateSilhouette(*r, g.Shown(), g.McsDisplay ? nullptr : &g.store.Wcs);
            for (int32_t j = 1; j <= r->SegCount; ++j)
                segs.push_back({&v[r->Segs[j].V1], &v[r->Segs[j].V2]});
        }
    std::vector<view3d::CanvasLine> lines;
    for (auto _ : state) {
        lines.clear();
        for (const auto& [a, b] : segs) {
            view3d::CanvasLine l{a->X, a->Y, b->X, b->Y, 0};
            l.z1 = a->Z, l.z2 = b->Z;
            g.view.ProjectPtToCanvas(l.x1, l.y1, l.z1);
            g.view.ProjectPtToCanvas(l.x2, l.y2, l.z2);
            lines.push_back(l);
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["result"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_PlainProjection500);

// The raster redraw: the whole picture painted on a 600 x 600 image.
static void BM_PaintPicture500(benchmark::State& state) {
    App();
    const view3d::RenderList picture = Scene500().Render();
    QImage image(600, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        view3d::PaintPicture(p, picture, picture.background, image.size());
    }
    // The picture's lines and texts, as the yardstick draws them.
    state.counters["result"] = static_cast<double>(picture.lines.size() + picture.texts.size());
}
BENCHMARK(BM_PaintPicture500)->Unit(benchmark::kMillisecond);

// Yardstick of the redraw: a plain QPainter loop over the same lines and
// texts (one pen per colour change, no dashes to set), on the same image.
static void BM_QPainterLoop500(benchmark::State& state) {
    App();
    const view3d::RenderList picture = Scene500().Render();
    QImage image(600, 600, QImage::Format_RGB32);
    size_t drawn = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        drawn = 0;
        uint32_t pen = ~0u;
        for (const view3d::CanvasLine& l : picture.lines) {
            if (l.rgb != pen) {
                pen = l.rgb;
                p.setPen(QColor(pen & 0xFF, (pen >> 8) & 0xFF, (pen >> 16) & 0xFF));
            }
            p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
            ++drawn;
        }
        for (const view3d::CanvasText& t : picture.texts) {
            p.drawText(QPointF(t.x, t.y), QString::fromStdString(t.text));
            ++drawn;
        }
    }
    state.counters["result"] = static_cast<double>(drawn);
}
BENCHMARK(BM_QPainterLoop500)->Unit(benchmark::kMillisecond);

// Adding elements to a view that already shows `live` of them (circles and
// cylinders by turns), the vertex space long past its first wrap: each
// element is measured again, so its mesh is built anew and painted. The
// cost per element must not grow with the number of elements shown.
namespace {
struct LiveScene {
    view3d::GraphScene g;
    int live = 0, next = 1;
    QImage image{600, 600, QImage::Format_RGB32};
    void Values(int n) {
        const float x = static_cast<float>((n % 50) * 20), y = static_cast<float>((n / 50) * 20);
        g.store.DrawD = {x, y, 0, 0, 0, 1, 8, 0, 10, 0, 0, 0};
    }
    // Builds element n's mesh again and returns its segments as drawn.
    void Add(int n) {
        Values(n);
        g.builder.DrawElemByKind(n % 2 ? "CI" : "CY", n);
    }
    explicit LiveScene(int count) : live(count) {
        g.view.SurfaceWidth = g.view.SurfaceHeight = 600;
        for (int n = 1; n <= live; ++n)
            Add(n);
        g.ZoomAll();
        // Past the first wrap, and once round the space after it.
        while (g.store.VertexWrapNo == 0)
            Step();
        for (int k = 0; k < 2 * live; ++k)
            Step();
    }
    int Step() {
        const int n = next;
        next = next % live + 1;
        Add(n);
        return n;
    }
};

// The segments of element n projected as the view projects them.
std::vector<view3d::CanvasLine> LinesOf(view3d::GraphScene& g, int n) {
    std::vector<view3d::CanvasLine> lines;
    const view3d::GraphElemRecord* r = g.store.Rec(n);
    if (!r) return lines;
    const auto& v = g.store.VertsMC;
    for (int32_t j = 1; j <= r->SegCount; ++j) {
        const view3d::GraphVertex& a = v[r->Segs[j].V1];
        const view3d::GraphVertex& b = v[r->Segs[j].V2];
        view3d::CanvasLine l{a.X, a.Y, b.X, b.Y, 0};
        l.z1 = a.Z, l.z2 = b.Z;
        g.view.ProjectPtToCanvas(l.x1, l.y1, l.z1);
        g.view.ProjectPtToCanvas(l.x2, l.y2, l.z2);
        lines.push_back(l);
    }
    return lines;
}

void PaintLines(QPainter& p, const std::vector<view3d::CanvasLine>& lines) {
    for (const view3d::CanvasLine& l : lines)
        p.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
}
} // namespace

static void BM_AddElementLive(benchmark::State& state) {
    App();
    LiveScene s(static_cast<int>(state.range(0)));
    QPainter p(&s.image);
    int64_t segments = 0;
    for (auto _ : state) {
        const int n = s.Step();
        const auto lines = LinesOf(s.g, n);
        PaintLines(p, lines);
        segments += static_cast<int64_t>(lines.size());
    }
    // The same lines as the yardstick draws: segments per element.
    state.counters["result"] = static_cast<double>(segments) / state.iterations();
    state.counters["live"] = s.g.store.GraphedCount();
}
BENCHMARK(BM_AddElementLive)->Arg(100)->Arg(1000)->Arg(1900)->Unit(benchmark::kMicrosecond);

// Yardstick: the same lines of the same elements, already built, projected
// and drawn by a plain QPainter loop.
static void BM_QPainterElementLines(benchmark::State& state) {
    App();
    LiveScene s(static_cast<int>(state.range(0)));
    QPainter p(&s.image);
    int64_t segments = 0;
    for (auto _ : state) {
        const int n = s.next;
        s.next = s.next % s.live + 1;
        const auto lines = LinesOf(s.g, n);
        PaintLines(p, lines);
        segments += static_cast<int64_t>(lines.size());
    }
    state.counters["result"] = static_cast<double>(segments) / state.iterations();
}
BENCHMARK(BM_QPainterElementLines)->Arg(100)->Arg(1900)->Unit(benchmark::kMicrosecond);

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
