// The print preview composing a result document of 500 measurements in
// "Tolerance ON" (text lines and a tolerance table each): the whole
// composition per iteration, and the time per page in the counter
// "s_per_page". A page then shown is taken from the store: one unpacking.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "../tests/resultdoc/DocBuilder.h"
#include "preview/report/PreviewPages.h"

namespace {

QGuiApplication& App() {
    // The platform is chosen when the application object is constructed, so this has to come
    // before it; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "bench_print_preview";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// Built on the first call and then shared read-only by both benchmarks, so its cost has to be met
// outside their timed loops.
const resultdoc::ResultDocState& Doc500() {
    static const resultdoc::ResultDocState doc = [] {
        resultdoc::ResultDocState d;
        d.ResultViewType = resultdoc::ViewTolOn;
        std::string rows;
        for (const char* item : {"X", "Y", "D", "F"})
            rows += std::string(item) + " = 20.0012\t20.0012\t20.0000\t0.0100\t-0.0100\tOK\r\n";
        for (int m = 1; m <= 500; ++m)
            resultdoc::AddMeasurement(d, m, {"Circle  Points: 4", "Probe  2.000"}, rows, 2);
        return d;
    }();
    return doc;
}

preview::report::PreviewSetup Setup() {
    preview::report::PreviewSetup s;
    s.style = preview::report::ReadPreviewStyle("no-such.ini", "DejaVu Sans");
    s.TopMarginPx = static_cast<float>(preview::report::CmToPx(0.8));
    s.LeftMarginPx = static_cast<float>(preview::report::CmToPx(0.6));
    s.PrintMode = 2;
    // One past 500, the last measurement number Doc500 adds.
    s.MeasuNo = 501;
    s.canvasFace = s.headerFace = "DejaVu Sans";
    return s;
}

void BM_Compose500Records(benchmark::State& state) {
    App();
    const auto& doc = Doc500();
    int pages = 0;
    for (auto _ : state) {
        // A new composer each pass, so every iteration composes from the start and its
        // construction is timed too.
        preview::report::PreviewComposer c(doc, Setup(), [](int16_t) { return std::string(); }, {});
        c.Preview();
        pages = c.PageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    // The flags multiply the pages by the iterations, divide by the elapsed time and invert the
    // result, giving seconds per page: 100 pages composed in 0.2 s show as 0.002.
    state.counters["s_per_page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Compose500Records)->Unit(benchmark::kMillisecond);

void BM_ShowStoredPage(benchmark::State& state) {
    App();
    preview::report::PreviewComposer c(Doc500(), Setup(), [](int16_t) { return std::string(); },
                                       {});
    c.Preview();
    int n = 0;
    for (auto _ : state) {
        // Page numbers start at 1, so the remainder is raised by one: with three pages the calls
        // ask for 1, 2, 3, 1. There must be at least one page.
        QImage page = c.Pages().Page(n++ % c.PageCount() + 1);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_ShowStoredPage)->Unit(benchmark::kMillisecond);

} // namespace
