// The automatic tools: the trimmed line, circle and arc fits at 100, 1000
// and 2000 points; one box and one circle run on a frame of the simulated
// camera (grab, scan lines, edges, fit), and the circle tool's own work on a
// frame already grabbed; the arc's start centre from 1000 groups. Beside
// them, where the libraries are installed, their yardsticks: one geometric
// Gauss-Newton circle fit of the same points (Eigen) and the same circle
// found by OpenCV on the same frame (edges in the tool's ring, a fitted
// ellipse). Each pair reports the radius it found, for the check that both
// agree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "ManualClock.h"
#include "autotools/ArcExtent.h"
#include "autotools/FrameSnapshot.h"
#include "autotools/ScanLines.h"
#include "autotools/TrimmedFits.h"
#include "imagetools/EdgeFinder.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#ifdef TAV_BENCH_EIGEN
#include <Eigen/Dense>
#endif
#ifdef TAV_BENCH_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using autotools::Pt;

std::vector<Pt> NoisyCircle(int n, double from, double to) {
    std::mt19937 rng(3);
    std::normal_distribution<double> e(0, 0.002);
    std::vector<Pt> p;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / n, r = 10 + e(rng);
        p.push_back({100 + r * std::cos(a), 80 + r * std::sin(a)});
    }
    p[static_cast<size_t>(n / 3)].x += 0.5; // one gross outlier
    return p;
}

void BM_TrimmedLineFit(benchmark::State& state) {
    std::mt19937 rng(3);
    std::normal_distribution<double> e(0, 0.002);
    std::vector<Pt> p;
    for (int i = 0; i < state.range(0); ++i)
        p.push_back({50 + e(rng), 100 + i * 0.01});
    for (auto _ : state)
        benchmark::DoNotOptimize(autotools::FitLineTrimmed(p, 0.67).X);
}
BENCHMARK(BM_TrimmedLineFit)->Arg(100)->Arg(1000)->Arg(2000);

void BM_TrimmedCircleFit(benchmark::State& state) {
    const auto p = NoisyCircle(static_cast<int>(state.range(0)), 0, 6.283185307179586);
    double r = 0;
    for (auto _ : state) {
        r = autotools::FitCircleTrimmed(p, 0.67, {100.5, 79.5}, autotools::CircleTest::Relative).R;
        benchmark::DoNotOptimize(r);
    }
    state.counters["result"] = r;
}
BENCHMARK(BM_TrimmedCircleFit)->Arg(100)->Arg(1000)->Arg(2000);

void BM_TrimmedArcFit(benchmark::State& state) {
    const auto p = NoisyCircle(static_cast<int>(state.range(0)), 4.7, 6.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            autotools::FitCircleTrimmed(p, 0.67, {100.5, 79.5}, autotools::CircleTest::Coarse).R);
}
BENCHMARK(BM_TrimmedArcFit)->Arg(100)->Arg(1000)->Arg(2000);

struct Rig {
    platform::sim::ManualClock clock;
    platform::sim::SimMachine m{clock};
    platform::sim::SimCamera cam{m};
    platform::devices::SimIv4 iv4{cam};
    imagetools::CaptureState st;
    imagetools::EdgeSettings settings{"bench-autotools.INI"};
    imagetools::ToolSet tools;
    Rig(double x, double y) {
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
        m.SetPosition({x, y, 30});
        cam.Frame();
        cam.frozen = true;
    }
    std::unique_ptr<autotools::FrameSnapshot> Grab() {
        return autotools::FrameSnapshot::FromIv4(iv4, st);
    }
    // One run: the frame grabbed, every line scanned, the fit.
    template <class Lines, class Fit> void Run(const Lines& lines, int16_t calType, Fit fit) {
        Scan(*Grab(), lines, calType, fit);
    }
    // Every line scanned on a grabbed frame, the fit.
    template <class Lines, class Fit>
    void Scan(autotools::FrameSnapshot& frame, const Lines& lines, int16_t calType, Fit fit) {
        imagetools::EdgeFinder f(frame, settings);
        f.AutoToolCalType = calType;
        f.RT_para_mod_ave = f.CI_para_mod_ave = 0.7;
        std::vector<Pt> pts;
        for (autotools::ScanLine l : lines) {
            if (!autotools::ClipToFrame(l)) continue;
            f.FindEdgeOnScanLine(l.x1, l.y1, l.x2, l.y2);
            if (f.EdgeFoundFlag != -1) pts.push_back({f.EdgePtX, f.EdgePtY});
        }
        fit(pts);
    }
};

void BM_BoxRunOnCameraFrame(benchmark::State& state) {
    Rig r(50.2, 100);
    auto& t = r.tools;
    t.BoxToolX1 = 280, t.BoxToolY1 = 160, t.BoxToolX2 = 360, t.BoxToolY2 = 160;
    t.BoxToolX3 = 360, t.BoxToolY3 = 320, t.BoxToolX4 = 280, t.BoxToolY4 = 320;
    std::vector<autotools::ScanLine> lines;
    autotools::BoxScanLines(t, false, 20, lines);
    for (auto _ : state)
        r.Run(lines, 2, [](const std::vector<Pt>& p) {
            benchmark::DoNotOptimize(autotools::FitLineTrimmed(p, 0.67).X);
        });
}
BENCHMARK(BM_BoxRunOnCameraFrame)->Unit(benchmark::kMillisecond);

// The circle tool of the run below on bore 1 in the middle of the frame.
struct CircleRig : Rig {
    std::vector<autotools::ScanLine> lines;
    CircleRig() : Rig(100, 80) {
        tools.CircleToolCX = 320, tools.CircleToolCY = 240;
        tools.CircleToolR1 = 60, tools.CircleToolR2 = 100;
        int16_t inward = 0;
        autotools::CircleScanLines(tools, 20, lines, inward);
    }
    double radius = 0;
    void Fit(const std::vector<Pt>& p) {
        radius =
            autotools::FitCircleTrimmed(p, 0.67, {320, 240}, autotools::CircleTest::Relative).R;
        benchmark::DoNotOptimize(radius);
    }
};

void BM_CircleRunOnCameraFrame(benchmark::State& state) {
    CircleRig r;
    for (auto _ : state)
        r.Run(r.lines, 4, [&r](const std::vector<Pt>& p) { r.Fit(p); });
}
BENCHMARK(BM_CircleRunOnCameraFrame)->Unit(benchmark::kMillisecond);

// The tool's own work: the frame is grabbed once, outside the timing.
void BM_CircleToolOnFrame(benchmark::State& state) {
    CircleRig r;
    const auto frame = r.Grab();
    for (auto _ : state)
        r.Scan(*frame, r.lines, 4, [&r](const std::vector<Pt>& p) { r.Fit(p); });
    // The radius found, pixels: the yardstick finds the same circle.
    state.counters["result"] = r.radius;
}
BENCHMARK(BM_CircleToolOnFrame)->Unit(benchmark::kMillisecond);

#ifdef TAV_BENCH_OPENCV
// Yardstick: the same task done with OpenCV on the same grabbed frame: the
// edge pixels (Canny) of the tool's ring between its two radii, and the
// circle through them (the ellipse OpenCV fits, its mean semi-axis as the
// radius).
void BM_OpenCvCircleInAnnulusOnFrame(benchmark::State& state) {
    CircleRig r;
    const auto frame = r.Grab();
    cv::Mat gray(480, 640, CV_8U);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            gray.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(
                frame->colorY(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    const double cx = r.tools.CircleToolCX, cy = r.tools.CircleToolCY;
    const double r1 = r.tools.CircleToolR1, r2 = r.tools.CircleToolR2;
    const cv::Rect box = cv::Rect(static_cast<int>(cx - r2), static_cast<int>(cy - r2),
                                  static_cast<int>(2 * r2 + 1), static_cast<int>(2 * r2 + 1)) &
                         cv::Rect(0, 0, 640, 480);
    cv::Mat edges;
    std::vector<cv::Point2f> ring;
    double radius = 0;
    for (auto _ : state) {
        cv::Canny(gray(box), edges, 50, 150);
        ring.clear();
        for (int y = 0; y < edges.rows; ++y) {
            const uint8_t* row = edges.ptr<uint8_t>(y);
            for (int x = 0; x < edges.cols; ++x) {
                if (!row[x]) continue;
                const double px = box.x + x, py = box.y + y;
                const double d = std::hypot(px - cx, py - cy);
                if (d >= r1 && d <= r2)
                    ring.push_back(cv::Point2f(static_cast<float>(px), static_cast<float>(py)));
            }
        }
        if (ring.size() < 5) {
            state.SkipWithError("no ring of edges");
            break;
        }
        const cv::RotatedRect e = cv::fitEllipse(ring);
        radius = (e.size.width + e.size.height) / 4;
        benchmark::DoNotOptimize(radius);
    }
    state.counters["result"] = radius;
}
BENCHMARK(BM_OpenCvCircleInAnnulusOnFrame)->Unit(benchmark::kMillisecond);
#endif

#ifdef TAV_BENCH_EIGEN
// Yardstick: one geometric circle fit (Gauss-Newton on the radial distances,
// started at the centroid) of the points of BM_TrimmedCircleFit.
void BM_EigenGaussNewtonCircleFit(benchmark::State& state) {
    const auto p = NoisyCircle(static_cast<int>(state.range(0)), 0, 6.283185307179586);
    double r = 0;
    for (auto _ : state) {
        Eigen::Vector3d c(0, 0, 0);
        for (const Pt& q : p)
            c.head<2>() += Eigen::Vector2d(q.x, q.y);
        c.head<2>() /= static_cast<double>(p.size());
        for (const Pt& q : p)
            c[2] += std::hypot(q.x - c[0], q.y - c[1]);
        c[2] /= static_cast<double>(p.size());
        for (int it = 0; it < 20; ++it) {
            Eigen::Matrix3d jtj = Eigen::Matrix3d::Zero();
            Eigen::Vector3d jtr = Eigen::Vector3d::Zero();
            for (const Pt& q : p) {
                const double dx = q.x - c[0], dy = q.y - c[1], d = std::hypot(dx, dy);
                const Eigen::Vector3d j(-dx / d, -dy / d, -1);
                jtj.noalias() += j * j.transpose();
                jtr.noalias() += j * (d - c[2]);
            }
            const Eigen::Vector3d step = jtj.ldlt().solve(-jtr);
            c += step;
            if (step.norm() < 1e-12) break;
        }
        benchmark::DoNotOptimize(c);
        r = c[2];
    }
    state.counters["result"] = r;
}
BENCHMARK(BM_EigenGaussNewtonCircleFit)->Arg(100)->Arg(1000)->Arg(2000);
#endif

void BM_ArcStartFromThousandGroups(benchmark::State& state) {
    autotools::EdgePointBuffer buf;
    for (int g = 1; g <= 1000; ++g) {
        const double a = 6.283185307179586 * g / 1000, b = a + 0.003;
        buf.EdgePoints.push_back({100 + 10 * std::cos(a), 80 + 10 * std::sin(a)});
        buf.EdgePoints.push_back({100 + 10 * std::cos(b), 80 + 10 * std::sin(b)});
        buf.GroupPointCount[static_cast<size_t>(g)] = 2;
        auto& s = buf.GroupSamplePts[static_cast<size_t>(g)];
        s[5] = static_cast<float>(buf.EdgePoints[buf.EdgePoints.size() - 2].x);
        s[9] = static_cast<float>(buf.EdgePoints[buf.EdgePoints.size() - 2].y);
        s[6] = static_cast<float>(buf.EdgePoints.back().x);
        s[10] = static_cast<float>(buf.EdgePoints.back().y);
    }
    buf.num_group_SP = 1000;
    for (auto _ : state)
        benchmark::DoNotOptimize(autotools::ArcStartCentre(buf, {100, 80}, 10).x);
}
BENCHMARK(BM_ArcStartFromThousandGroups);

} // namespace
