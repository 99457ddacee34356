// The element search and the silhouette count on frames of the simulated
// camera: one click-mode search on a bore of radius 60 px, one trace of a
// rim of about 1000 points in steps of 1 px, one silhouette count over the
// whole frame, beside OpenCV doing the same work where it is installed: the
// region's mask, the threshold, the labelling of the connected objects and
// the choice of the largest; both report the object's pixels.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <QImage>

#include "ElementSearchReach.h"
#include "ManualClock.h"
#include "SilhouetteReach.h"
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
    bool CommandTakesArcAsCircle() override { return false; }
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
        state.counters["points"] = ElementSearchReach::Trace(r.search).Count();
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
    // The pixels of the object chosen: the yardstick finds the same object.
    const std::vector<int> sizes = SilhouetteReach::ObjectSizes(s);
    state.counters["result"] = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    state.counters["objects"] = static_cast<double>(
        std::count_if(sizes.begin(), sizes.end(), [](int n) { return n >= 10; }));
}
BENCHMARK(BM_SilhouetteCountOfTheFrame)->Unit(benchmark::kMillisecond);

#ifdef TAV_BENCH_OPENCV
// The silhouette's region over the whole frame as OpenCV holds it: its
// grays, and its mask (1 inside the region, the frame's border outside).
struct SilhouetteFrame {
    cv::Mat gray = cv::Mat(480, 640, CV_32F), mask = cv::Mat(480, 640, CV_8U);
    double threshold = 0;
    explicit SilhouetteFrame(Rig& r) {
        r.Look(150, 130);
        imagetools::Silhouette s;
        s.CalProjectileRegion(r.gray, 0, 0, 0, 479, 639, 479, 639, 0, false);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                gray.at<float>(y, x) = s.GrayAt(x, y);
                mask.at<uint8_t>(y, x) = s.Mask(x, y) == 1 ? 255 : 0;
            }
        threshold = s.colorY_threshold;
    }
};

// Yardstick: the silhouette count's work done with OpenCV: the dark pixels
// inside the region's mask (a gray is bright when gray - threshold + 0.0001
// > 0), their 8-connected objects labelled, the largest of 10 pixels or
// more chosen.
void BM_OpenCvMaskedLabelsLargest(benchmark::State& state) {
    Rig r(8);
    const SilhouetteFrame f(r);
    cv::Mat bright, dark, object, labels, stats, centroids;
    int largest = 0, objects = 0;
    for (auto _ : state) {
        cv::threshold(f.gray, bright, f.threshold - 0.0001, 255, cv::THRESH_BINARY);
        bright.convertTo(dark, CV_8U);
        cv::bitwise_not(dark, dark);
        cv::bitwise_and(dark, f.mask, object);
        const int n = cv::connectedComponentsWithStats(object, labels, stats, centroids, 8, CV_32S);
        largest = 0, objects = 0;
        for (int k = 1; k < n; ++k) {
            const int area = stats.at<int>(k, cv::CC_STAT_AREA);
            if (area < 10) continue;
            ++objects;
            largest = std::max(largest, area);
        }
        benchmark::DoNotOptimize(largest);
    }
    state.counters["result"] = largest;
    state.counters["objects"] = objects;
}
BENCHMARK(BM_OpenCvMaskedLabelsLargest)->Unit(benchmark::kMillisecond);
#endif

} // namespace
