// The element search and the silhouette count on frames of the simulated
// camera: one click-mode search on a bore of radius 60 px, one trace of a
// rim of about 1000 points in steps of 1 px, one silhouette count over the
// whole frame, beside OpenCV doing the same where it is installed: the
// threshold with a count of the object pixels, and the threshold with a
// labelling of the connected objects.
#include <benchmark/benchmark.h>

#include <QImage>

#include "imagetools/ElementSearch.h"
#include "imagetools/Silhouette.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#ifdef TAV_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

struct NoCommands final : imagetools::ElementSearchHost {
    int16_t calType = 0;
    void StartLineMeasu() override {}
    void StartCircleMeasu() override {}
    void StartArcMeasu(int16_t) override {}
    std::string CurMeasuCode() override { return "141"; }
    bool CommandNameIsCircle() override { return false; }
    void EnableQuickButton(int) override {}
    int16_t AutoToolCalType() override { return 0; }
    void SetAutoToolCalType(int16_t t) override { calType = t; }
};

struct NoWindow final : imagetools::SilhouetteHost {
    void ShowMessage(int16_t) override {}
    void GaugeOffsetPixels(double& x, double& y) override { x = y = 0; }
    void MarkPoint(float, float) override {}
    void TakeImagePoint(float, float, int16_t) override {}
};

struct Rig {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    platform::devices::SimIv4 iv4{cam};
    imagetools::CaptureState st;
    imagetools::CaptureGraySource gray{st, {&iv4, nullptr, nullptr}};
    imagetools::EdgeSettings settings{"bench-search.INI"};
    imagetools::EdgeFinder f{gray, settings};
    imagetools::ToolSet tools;
    QImage layer{640, 480, QImage::Format_RGB32};
    imagetools::DrawSurface surface{&layer};
    NoCommands host;
    imagetools::ElementSearch search{f, gray, tools, surface, host};
    imagetools::SearchSettings set;
    explicit Rig(double pixelsPerMm) {
        cam.Steps()[0].scaleX = pixelsPerMm;
        cam.Steps()[0].scaleY = -pixelsPerMm;
        cam.Changed();
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
        f.Text_para_mod_ave = 0.7f;
    }
    void Look(double x, double y) {
        m.SetPosition({x, y, 30});
        cam.Frame();
        cam.frozen = true;
    }
};

void BM_ClickSearchOnABore(benchmark::State& state) {
    Rig r(6); // bore1 (20 mm) is 60 px in radius
    r.Look(100, 80);
    r.tools.AutoToolKind = 19;
    for (auto _ : state) {
        r.search.Search(320 + 58, 240, 2, r.set);
        if (r.search.Found != imagetools::SearchFound::Circle) state.SkipWithError("no circle");
    }
}
BENCHMARK(BM_ClickSearchOnABore)->Unit(benchmark::kMillisecond);

void BM_TraceOfAThousandPoints(benchmark::State& state) {
    Rig r(16); // bore1 is 160 px in radius: a rim of about 1000 px
    r.Look(100, 80);
    r.tools.AutoToolKind = 19;
    r.set.Text_test_length = 1;
    for (auto _ : state) {
        r.search.Search(320 + 158, 240, 2, r.set);
        state.counters["points"] = r.search.Trace().Count();
    }
}
BENCHMARK(BM_TraceOfAThousandPoints)->Unit(benchmark::kMillisecond);

void BM_SilhouetteCountOfTheFrame(benchmark::State& state) {
    Rig r(8);
    r.Look(150, 130); // the boss in the middle of the frame
    imagetools::Silhouette s;
    NoWindow host;
    const float box[8] = {0, 0, 0, 479, 639, 479, 639, 0};
    s.CalProjectileRegion(r.gray, box[0], box[1], box[2], box[3], box[4], box[5], box[6], box[7],
                          false);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.BinaryAndCount(host, imagetools::Silhouette::Polarity::Black, box));
}
BENCHMARK(BM_SilhouetteCountOfTheFrame)->Unit(benchmark::kMillisecond);

#ifdef TAV_BENCH_OPENCV
// The grays of the silhouette's region over the whole frame, as OpenCV holds them.
cv::Mat SilhouetteFrame(Rig& r, double& threshold) {
    r.Look(150, 130);
    imagetools::Silhouette s;
    s.CalProjectileRegion(r.gray, 0, 0, 0, 479, 639, 479, 639, 0, false);
    cv::Mat gray(480, 640, CV_32F);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            gray.at<float>(y, x) = s.GrayAt(x, y);
    threshold = s.colorY_threshold;
    return gray;
}

void BM_OpenCvThresholdCount(benchmark::State& state) {
    Rig r(8);
    double threshold = 0;
    const cv::Mat gray = SilhouetteFrame(r, threshold);
    cv::Mat binary;
    for (auto _ : state) {
        cv::threshold(gray, binary, threshold, 1, cv::THRESH_BINARY_INV);
        benchmark::DoNotOptimize(cv::countNonZero(binary));
    }
}
BENCHMARK(BM_OpenCvThresholdCount)->Unit(benchmark::kMillisecond);

void BM_OpenCvThresholdLabels(benchmark::State& state) {
    Rig r(8);
    double threshold = 0;
    const cv::Mat gray = SilhouetteFrame(r, threshold);
    cv::Mat binary, binary8, labels, stats, centroids;
    for (auto _ : state) {
        cv::threshold(gray, binary, threshold, 255, cv::THRESH_BINARY_INV);
        binary.convertTo(binary8, CV_8U);
        benchmark::DoNotOptimize(
            cv::connectedComponentsWithStats(binary8, labels, stats, centroids, 8, CV_32S));
    }
}
BENCHMARK(BM_OpenCvThresholdLabels)->Unit(benchmark::kMillisecond);
#endif

} // namespace
