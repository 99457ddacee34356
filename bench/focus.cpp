// The focus measures on frames of the simulated camera over a textured face
// in focus: the focus value of the indicator's largest region (160 x 120)
// and of the whole picture (640 x 480), and the focus-area analysis of a
// 100 x 100 window over a bore's wall. Beside them, where OpenCV is
// installed, its yardsticks: the variance of the Laplacian (a common focus
// measure) over the same regions, and a Sobel edge map labelled into
// groups with the largest one's line fitted on the same window.
#include <benchmark/benchmark.h>

#include <vector>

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
    for (auto _ : state)
        benchmark::DoNotOptimize(
            focus::FocusValue(gray.data(), (640 - w) / 2, (480 - h) / 2, w, h, area));
}
BENCHMARK(BM_FocusValue)->Args({160, 120})->Args({640, 480});

void BM_FocusAreaAnalysis(benchmark::State& state) {
    // Bore 1's right wall runs through the window.
    const std::vector<uint8_t> frame = FrameAt(110, 80);
    std::vector<float> cells(static_cast<size_t>(focus::kCells) * focus::kCells);
    focus::PutGrayInCells(cells, frame.data(), 0, 0, 640, 480);
    focus::FocusAreaState area;
    for (auto _ : state) {
        auto r =
            focus::AnalyseFocusWindow(cells, 270, 190, 369, 289, focus::kFocusWindowPath, area);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FocusAreaAnalysis)->Unit(benchmark::kMicrosecond);

#ifdef TAV_BENCH_OPENCV
void BM_OpenCvLaplacianVariance(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> gray = Centre(FrameAt(140, 100), w, h);
    const cv::Mat img(h, w, CV_8UC1, gray.data());
    cv::Mat lap;
    cv::Scalar mean, dev;
    for (auto _ : state) {
        cv::Laplacian(img, lap, CV_16S);
        cv::meanStdDev(lap, mean, dev);
        benchmark::DoNotOptimize(dev[0]);
    }
}
BENCHMARK(BM_OpenCvLaplacianVariance)->Args({160, 120})->Args({640, 480});

void BM_OpenCvEdgeGroupsAndLine(benchmark::State& state) {
    const std::vector<uint8_t> frame = FrameAt(110, 80);
    std::vector<uint8_t> gray(frame);
    const cv::Mat whole(480, 640, CV_8UC1, gray.data());
    const cv::Mat img = whole(cv::Rect(270, 190, 100, 100));
    cv::Mat gx, gy, mag, edges, labels, stats, centroids;
    for (auto _ : state) {
        cv::Sobel(img, gx, CV_32F, 1, 0);
        cv::Sobel(img, gy, CV_32F, 0, 1);
        cv::magnitude(gx, gy, mag);
        double lo = 0, hi = 0;
        cv::minMaxLoc(mag, &lo, &hi);
        cv::threshold(mag, edges, lo + (hi - lo) / 4, 255, cv::THRESH_BINARY);
        edges.convertTo(edges, CV_8U);
        const int n = cv::connectedComponentsWithStats(edges, labels, stats, centroids, 8);
        int largest = 0;
        for (int i = 1; i < n; ++i)
            if (largest == 0 ||
                stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
                largest = i;
        std::vector<cv::Point> pts;
        for (int y = 0; y < labels.rows; ++y)
            for (int x = 0; x < labels.cols; ++x)
                if (largest > 0 && labels.at<int>(y, x) == largest) pts.emplace_back(x, y);
        cv::Vec4f line;
        if (pts.size() >= 2) cv::fitLine(pts, line, cv::DIST_L2, 0, 0.01, 0.01);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_OpenCvEdgeGroupsAndLine)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
