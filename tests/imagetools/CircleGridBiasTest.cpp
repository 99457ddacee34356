// Circles read by radial scan lines as the circle tool lays them out, at
// every tenth of a pixel in x and y: the fitted centre must not depend on
// where the circle sits on the pixel grid. On discs rendered exactly (each
// pixel's gray the share of its area inside the disc, sharp or blurred,
// rounded to whole grays as a camera gives them) and on bore 1 in the
// simulated camera's frames against its true place in the picture.
#include "CameraTruth.h"
#include "imagetools/EdgeFinder.h"

#include "SimCameraRig.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace imagetools;
namespace sim = platform::sim;

namespace {
constexpr int kW = 320, kH = 320;

// Area of the pixel [x - 0.5, x + 0.5] x [y - 0.5, y + 0.5] inside the disc.
double PixelCover(int x, int y, double cx, double cy, double r) {
    const double x0 = x - 0.5 - cx, y0 = y - 0.5 - cy;
    const double nearX = std::max({x0, -x0 - 1, 0.0}), nearY = std::max({y0, -y0 - 1, 0.0});
    if (nearX * nearX + nearY * nearY >= r * r) return 0;
    const double farX = std::max(std::fabs(x0), std::fabs(x0 + 1));
    const double farY = std::max(std::fabs(y0), std::fabs(y0 + 1));
    if (farX * farX + farY * farY <= r * r) return 1;
    // the chord's share of each thin column of the pixel
    constexpr int kColumns = 512;
    double a = 0;
    for (int i = 0; i < kColumns; ++i) {
        const double u = x0 + (i + 0.5) / kColumns;
        if (std::fabs(u) >= r) continue;
        const double h = std::sqrt(r * r - u * u);
        a += std::max(0.0, std::min(y0 + 1, h) - std::max(y0, -h));
    }
    return a / kColumns;
}

// A dark disc on a bright ground, optionally blurred and rounded to whole
// gray levels as a camera delivers them.
struct DiscImage final : GraySource {
    std::vector<double> px = std::vector<double>(static_cast<size_t>(kW) * kH);
    void Render(double cx, double cy, double r, double dark, double bright, double blur,
                bool whole) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double k = std::fabs(std::hypot(x - cx, y - cy) - r) > 1.5
                                     ? (std::hypot(x - cx, y - cy) < r ? 1.0 : 0.0)
                                     : PixelCover(x, y, cx, cy, r);
                px[static_cast<size_t>(y) * kW + x] = bright + (dark - bright) * k;
            }
        if (blur > 0.01) Blur(blur);
        if (whole)
            for (double& v : px)
                v = std::round(v);
    }
    void Blur(double sigma) {
        const int r = static_cast<int>(std::ceil(3 * sigma));
        std::vector<double> k(2 * r + 1);
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += k[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
        for (double& w : k)
            w /= sum;
        std::vector<double> t(px.size());
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double s = 0;
                for (int i = -r; i <= r; ++i)
                    s += k[i + r] * px[static_cast<size_t>(y) * kW + std::clamp(x + i, 0, kW - 1)];
                t[static_cast<size_t>(y) * kW + x] = s;
            }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                double s = 0;
                for (int i = -r; i <= r; ++i)
                    s += k[i + r] * t[static_cast<size_t>(std::clamp(y + i, 0, kH - 1)) * kW + x];
                px[static_cast<size_t>(y) * kW + x] = s;
            }
    }
    double colorY(int16_t x, int16_t y) override {
        if (x < 0 || y < 0 || x >= kW || y >= kH) return 0;
        return px[static_cast<size_t>(y) * kW + x];
    }
};

struct Circle {
    double cx = 0, cy = 0, r = 0;
};

// Least-squares circle through the points: algebraic start, then distances.
Circle Fit(const std::vector<std::array<double, 2>>& p) {
    double mx = 0, my = 0;
    for (const auto& q : p)
        mx += q[0], my += q[1];
    mx /= p.size(), my /= p.size();
    double suu = 0, suv = 0, svv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (const auto& q : p) {
        const double u = q[0] - mx, v = q[1] - my;
        suu += u * u, suv += u * v, svv += v * v;
        suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
    }
    const double b1 = (suuu + suvv) / 2, b2 = (svvv + svuu) / 2;
    const double det = suu * svv - suv * suv;
    Circle c;
    c.cx = mx + (b1 * svv - b2 * suv) / det;
    c.cy = my + (suu * b2 - suv * b1) / det;
    for (int it = 0; it < 20; ++it) {
        // Gauss-Newton on (cx, cy, r)
        double r = 0;
        for (const auto& q : p)
            r += std::hypot(q[0] - c.cx, q[1] - c.cy);
        r /= p.size();
        double a11 = 0, a12 = 0, a22 = 0, g1 = 0, g2 = 0;
        for (const auto& q : p) {
            const double d = std::hypot(q[0] - c.cx, q[1] - c.cy);
            const double ux = (c.cx - q[0]) / d, uy = (c.cy - q[1]) / d;
            // residual d - r, with r the mean: the centre's step alone
            double mux = 0, muy = 0;
            for (const auto& s : p) {
                const double ds = std::hypot(s[0] - c.cx, s[1] - c.cy);
                mux += (c.cx - s[0]) / ds, muy += (c.cy - s[1]) / ds;
            }
            mux /= p.size(), muy /= p.size();
            const double jx = ux - mux, jy = uy - muy;
            a11 += jx * jx, a12 += jx * jy, a22 += jy * jy;
            g1 += jx * (d - r), g2 += jy * (d - r);
        }
        const double dt = a11 * a22 - a12 * a12;
        const double sx = -(a22 * g1 - a12 * g2) / dt, sy = -(a11 * g2 - a12 * g1) / dt;
        c.cx += sx, c.cy += sy, c.r = r;
        if (std::hypot(sx, sy) < 1e-10) break;
    }
    return c;
}

// The circle tool's scan: n radial lines about the pixel (tx, ty) from the
// inner ring out, each line's ends rounded to whole pixels; the circle
// through the points found.
bool ScanCircle(EdgeFinder& f, double tx, double ty, double rIn, double rOut, int n, Circle& c) {
    std::vector<std::array<double, 2>> pts;
    for (int i = 0; i < n; ++i) {
        const double th = i * 2 * std::numbers::pi / n;
        auto at = [](double v) { return static_cast<int16_t>(std::floor(v + 0.5)); };
        f.FindEdgeOnScanLine(at(tx + rIn * std::cos(th)), at(ty + rIn * std::sin(th)),
                             at(tx + rOut * std::cos(th)), at(ty + rOut * std::sin(th)));
        if (f.EdgeFoundFlag == 1) pts.push_back({f.EdgePtX, f.EdgePtY});
    }
    if (pts.size() != static_cast<size_t>(n)) return false;
    c = Fit(pts);
    return true;
}

void ForCircles(EdgeFinder& f) {
    EdgeSettings::Invalidate();
    f.AutoToolCalType = 4; // the circle tool's level
    f.CI_para_mod_ave = 0.75;
    f.AutoScanFlag = -1;
}

} // namespace

// A disc of 80 px radius read by 20 lines from 56 to 112 px, as the circle
// tool drawn 224 px wide reads bore 1. Where a line's staircase of pixels
// changed rows within the edge's slope, its point lay off the edge along the
// line by up to a few tenths of a pixel, which moved the centre by up to
// 0.058 px (sharp) and 0.010 px (blurred) with the disc's place on the grid.
TEST(CircleGridBias, ExactDiscsCentreWhereverTheyLie) {
    TempHome home;
    DiscImage img;
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{img, settings};
    ForCircles(f);
    const double r = 80;
    for (double blur : {0.0, 0.5}) {
        double worst = 0, worstR = 0;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const double cx = 160 + i / 10.0, cy = 160 + j / 10.0;
                img.Render(cx, cy, r, 40, 220, blur, true);
                Circle c;
                ASSERT_TRUE(ScanCircle(f, std::round(cx), std::round(cy), 56, 112, 20, c))
                    << blur << " at " << i << ", " << j;
                worst = std::max(worst, std::hypot(c.cx - cx, c.cy - cy));
                worstR = std::max(worstR, std::fabs(c.r - r));
            }
        std::printf("blur %.1f: centre off by %.4f px at most, radius by %.4f px\n", blur, worst,
                    worstR);
        // What is left: the whole gray levels (half a level in 180 on each
        // sample) and, blurred, the bend of the edge within the blur.
        EXPECT_LT(worst, 0.004) << "blur " << blur;
        EXPECT_LT(worstR, 0.006) << "blur " << blur;
    }
}

// Bore 1 in the simulated camera's frames (noise off), the stage moved by
// fifths of a pixel: the centre read where the camera shows it, within
// 0.005 px (measured 0.003; 0.015 while the camera shaded a pixel on a
// slanted edge by a ramp one pixel wide across the edge instead of its area
// on the material).
TEST(CircleGridBias, SimulatedBoreCentreWhereverItLies) {
    SimCameraRig r;
    ForCircles(r.f);
    r.cam.noiseSigma = 0;
    r.cam.Changed();
    const sim::ZoomStep& z = truth::CurrentStep(r.cam);
    double worst = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(testing::Message() << "at " << i << ", " << j);
            r.FrameAt({100.3 + i / 5.0 / z.scaleX, 79.8 + j / 5.0 / z.scaleY, 30});
            const sim::PixelPoint t = truth::PixelOf(r.cam, 100, 80, r.machine.Position());
            Circle c;
            ASSERT_TRUE(ScanCircle(r.f, std::round(t.u), std::round(t.v), 56, 112, 20, c));
            worst = std::max(worst, std::hypot(c.cx - t.u, c.cy - t.v));
        }
    std::printf("simulated bore 1: centre off by %.4f px at most\n", worst);
    EXPECT_LT(worst, 0.005);
}

// The travel of bore 2 across the picture at 1X, as the lens calibration
// moves it (60 mm along X, 40 mm along Y, 480 and 320 px), read by the
// circle tool's 120 lines in the simulated camera's frames with its noise:
// the pixels travelled per mm of stage are the camera's true scale of each
// axis, to the noise's share over a few frames. Y reads no larger than X.
TEST(CircleGridBias, BoreTravelGivesTheCamerasTrueScales) {
    SimCameraRig r;
    ForCircles(r.f);
    const sim::ZoomStep& z = truth::CurrentStep(r.cam);
    const double bx = 180, by = 70, rPx = 6 * std::abs(z.scaleX);
    // The centre read over `frames` frames, less where the camera shows it.
    auto centreOff = [&](double sx, double sy, int frames) {
        std::array<double, 2> off{0, 0};
        for (int k = 0; k < frames; ++k) {
            r.clock.Advance(r.cam.videoPeriod);
            r.FrameAt({sx, sy, 30});
            const sim::PixelPoint t = truth::PixelOf(r.cam, bx, by, r.machine.Position());
            Circle c;
            EXPECT_TRUE(
                ScanCircle(r.f, std::round(t.u), std::round(t.v), 0.5 * rPx, 1.5 * rPx, 120, c));
            off[0] += (c.cx - t.u) / frames, off[1] += (c.cy - t.v) / frames;
        }
        return off;
    };
    for (const double noise : {0.0, 1.0}) {
        SCOPED_TRACE(testing::Message() << "noise " << noise);
        r.cam.noiseSigma = noise;
        r.cam.Changed();
        const int frames = noise > 0 ? 4 : 1;
        // A centre read off by e at one end and -e at the other turns into a
        // scale error of 2 e over the travel.
        const auto x1 = centreOff(bx - 30, by, frames), x2 = centreOff(bx + 30, by, frames);
        const auto y1 = centreOff(bx, by - 20, frames), y2 = centreOff(bx, by + 20, frames);
        const double errX = (x2[0] - x1[0]) / (60 * z.scaleX);
        const double errY = (y2[1] - y1[1]) / (40 * z.scaleY);
        std::printf("noise %.1f: scale X off by %+.2e, Y by %+.2e\n", noise, errX, errY);
        EXPECT_LT(std::fabs(errX), noise > 0 ? 2e-5 : 5e-6);
        EXPECT_LT(std::fabs(errY), noise > 0 ? 2e-5 : 5e-6);
    }
}
