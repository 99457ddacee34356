// The focus measures on frames of the simulated camera over a textured face
// in focus: the focus value of the indicator's largest region (160 x 120)
// and of the whole picture (640 x 480), and the focus-area analysis of a
// 100 x 100 window over a bore's wall. Beside them, where OpenCV is
// installed, its yardsticks: the same focus value (the mean Roberts-cross
// gradient over the region's interior) from OpenCV's filters, and a Sobel
// edge map labelled into groups with the largest one's line fitted on the
// same window. Each reports what it computed as the counter "result".
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ManualClock.h"
#include "focus/FocusArea.h"
#include "focus/FocusMeasure.h"
#include "platform/sim/SimCamera.h"

#ifdef TAV_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A frame of the camera standing at (x, y) on the sharp plane, the part's
// faces textured.
std::vector<uint8_t> FrameAt(double x, double y) {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    cam.texture = 30;
    cam.Changed();
    m.SetPosition({x, y, cam.focusZ});
    return cam.Frame();
}

// The rectangle of w x h pixels about the picture's centre.
std::vector<uint8_t> Centre(const std::vector<uint8_t>& frame, int w, int h) {
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    const int left = (640 - w) / 2, top = (480 - h) / 2;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(j) * w + i] =
                frame[static_cast<size_t>(top + j) * 640 + left + i];
    return out;
}

void BM_FocusValue(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<uint8_t> gray = Centre(FrameAt(140, 100), w, h);
    focus::FocusAreaState area;
    float value = 0;
    for (auto _ : state) {
        value = focus::FocusValue(gray.data(), (640 - w) / 2, (480 - h) / 2, w, h, area);
        benchmark::DoNotOptimize(value);
    }
    state.counters["result"] = value;
}
BENCHMARK(BM_FocusValue)->Args({160, 120})->Args({640, 480});

void BM_FocusAreaAnalysis(benchmark::State& state) {
    // Bore 1's right wall runs through the window.
    const std::vector<uint8_t> frame = FrameAt(110, 80);
    std::vector<float> cells(static_cast<size_t>(focus::kCells) * focus::kCells);
    focus::PutGrayInCells(cells, frame.data(), 0, 0, 640, 480);
    focus::FocusAreaState area;
    int groups = 0;
    for (auto _ : state) {
        auto r =
            focus::AnalyseFocusWindow(cells, 270, 190, 369, 289, focus::kFocusWindowPath, area);
        groups = r.largeGroups;
        benchmark::DoNotOptimize(r);
    }
    state.counters["result"] = groups;
}
BENCHMARK(BM_FocusAreaAnalysis)->Unit(benchmark::kMicrosecond);

#ifdef TAV_BENCH_OPENCV
// The focus value from OpenCV: the two Roberts-cross differences of each
// pixel (y, x) of the interior 1 .. h-2, 1 .. w-2 with its lower and right
// neighbours, their absolute sum averaged over the interior.
void BM_OpenCvRobertsFocusValue(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> gray = Centre(FrameAt(140, 100), w, h);
    const cv::Mat img(h, w, CV_8UC1, gray.data());
    const cv::Mat inner = img(cv::Rect(1, 1, w - 1, h - 1));
    const cv::Mat fall = (cv::Mat_<float>(2, 2) << -1, 0, 0, 1);
    const cv::Mat rise = (cv::Mat_<float>(2, 2) << 0, 1, -1, 0);
    const cv::Rect valid(0, 0, w - 2, h - 2);
    cv::Mat d1, d2;
    double value = 0;
    for (auto _ : state) {
        cv::filter2D(inner, d1, CV_16S, fall, cv::Point(0, 0));
        cv::filter2D(inner, d2, CV_16S, rise, cv::Point(0, 0));
        const double sum = cv::norm(d1(valid), cv::NORM_L1) + cv::norm(d2(valid), cv::NORM_L1);
        value = sum / (w - 2) / (h - 2);
        benchmark::DoNotOptimize(value);
    }
    state.counters["result"] = value;
}
BENCHMARK(BM_OpenCvRobertsFocusValue)->Args({160, 120})->Args({640, 480});

// The same analysis from OpenCV: the Sobel magnitude of the window's inner
// pixels (their neighbours all inside the window), thresholded at a quarter
// of its range, labelled into 8-connected groups; the groups covering at
// least 3 % of the inner area are the large ones, and the largest gets its
// line. The result is the number of large groups.
void BM_OpenCvEdgeGroupsAndLine(benchmark::State& state) {
    const std::vector<uint8_t> frame = FrameAt(110, 80);
    std::vector<uint8_t> gray(frame);
    const cv::Mat whole(480, 640, CV_8UC1, gray.data());
    const cv::Mat img = whole(cv::Rect(270, 190, 100, 100));
    // 3 % of the inner window's 97 x 97 spans, rounded.
    const int minSize = static_cast<int>(std::lround(0.03 * 97 * 97));
    cv::Mat gx, gy, mag, edges, labels, stats, centroids;
    int groups = 0;
    for (auto _ : state) {
        cv::Sobel(img, gx, CV_32F, 1, 0);
        cv::Sobel(img, gy, CV_32F, 0, 1);
        cv::magnitude(gx, gy, mag);
        const cv::Mat inner = mag(cv::Rect(1, 1, 98, 98));
        double lo = 0, hi = 0;
        cv::minMaxLoc(inner, &lo, &hi);
        cv::threshold(inner, edges, lo + (hi - lo) / 4 - 0.0001, 255, cv::THRESH_BINARY);
        edges.convertTo(edges, CV_8U);
        const int n = cv::connectedComponentsWithStats(edges, labels, stats, centroids, 8);
        int largest = 0;
        groups = 0;
        for (int i = 1; i < n; ++i) {
            if (stats.at<int>(i, cv::CC_STAT_AREA) >= minSize) ++groups;
            if (largest == 0 ||
                stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
                largest = i;
        }
        std::vector<cv::Point> pts;
        for (int y = 0; y < labels.rows; ++y)
            for (int x = 0; x < labels.cols; ++x)
                if (largest > 0 && labels.at<int>(y, x) == largest) pts.emplace_back(x, y);
        cv::Vec4f line;
        if (pts.size() >= 2) cv::fitLine(pts, line, cv::DIST_L2, 0, 0.01, 0.01);
        benchmark::DoNotOptimize(line);
    }
    state.counters["result"] = groups;
}
BENCHMARK(BM_OpenCvEdgeGroupsAndLine)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
