// The edge finder on frames of the simulated camera against the part's true
// outline: the plate's left edge (x = 50 mm) and front edge (y = 40 mm) placed
// at random sub-pixel positions by moving the stage.
#include "CameraTruth.h"
#include "imagetools/EdgeFinder.h"

#include "SimCameraRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

using namespace imagetools;
namespace sim = platform::sim;
namespace dev = platform::devices;

namespace {

struct Stats {
    double sum = 0, sum2 = 0;
    int n = 0, misses = 0;
    void Add(double e) {
        sum += e;
        sum2 += e * e;
        ++n;
    }
    double Bias() const { return sum / n; }
    double Rms() const { return std::sqrt(sum2 / n); }
};

struct Rig : SimCameraRig {
    std::mt19937 rng{1234};

    Rig() {
        cam.blur = 1.0;
        cam.noiseSigma = 1.0;
        cam.light = 100.0 / 180.0; // 100 gray levels between plate and background
        cam.defocusPerMm = 0;
        // turned so that the straight edges cross every sub-pixel phase
        // once over 400 rows or columns
        cam.Steps()[0].rotation = 1.0 / 400;
        cam.Changed();
        f.AutoToolCalType = 1;
        f.LI_para_mod_ave = 0.7;
    }
    // The stage at (x, y) plus a random fraction of a pixel along `axis`.
    sim::Vec3 Place(double x, double y, int axis) {
        const double frac = std::uniform_real_distribution<double>(0, 1)(rng) / 8.0;
        sim::Vec3 s{x + (axis == 0 ? frac : 0), y + (axis == 1 ? frac : 0), 30};
        machine.SetPosition(s);
        clock.Advance(cam.videoPeriod); // a new frame, new noise
        cam.frozen = false;
        cam.Frame();
        cam.frozen = true; // the scans read this frame
        return machine.Position();
    }
    // Scans rows across the left edge (axis 0) or columns across the front
    // edge (axis 1), forwards (dark to bright) or backwards.
    Stats Scan(int axis, bool forwards, int frames = 2) {
        Stats s;
        for (int k = 0; k < frames; ++k) {
            const sim::Vec3 stage = axis == 0 ? Place(45, 80, 0) : Place(140, 35, 1);
            for (int j = -200; j <= 200; ++j) {
                double truth;
                int16_t a1, a2, b;
                if (axis == 0) {
                    const double v = 240 + j;
                    double mx, my;
                    truth::MachineOf(cam, {320, v}, stage, mx, my);
                    truth = truth::PixelOf(cam, 50, my, stage).u;
                    b = static_cast<int16_t>(v);
                } else {
                    const double u = 320 + j;
                    double mx, my;
                    truth::MachineOf(cam, {u, 240}, stage, mx, my);
                    truth = truth::PixelOf(cam, mx, 40, stage).v;
                    b = static_cast<int16_t>(u);
                }
                const auto c = static_cast<int16_t>(std::lround(truth));
                // dark side: left of the plate (u smaller) / in front (v larger)
                const int16_t dark = axis == 0 ? c - 30 : c + 30;
                const int16_t bright = axis == 0 ? c + 30 : c - 30;
                a1 = forwards ? dark : bright;
                a2 = forwards ? bright : dark;
                if (axis == 0)
                    f.FindEdgeOnScanLine(a1, b, a2, b);
                else
                    f.FindEdgeOnScanLine(b, a1, b, a2);
                if (f.EdgeFoundFlag != 1) {
                    ++s.misses;
                    continue;
                }
                s.Add((axis == 0 ? f.EdgePtX : f.EdgePtY) - truth);
            }
        }
        return s;
    }
};

} // namespace

TEST(EdgeAccuracy, RowsAndColumnsBothPolarities) {
    Rig r;
    for (int axis : {0, 1})
        for (bool fw : {true, false}) {
            const Stats s = r.Scan(axis, fw);
            std::printf("%s, %s: bias %+.4f px, rms %.4f px over %d scans\n",
                        axis == 0 ? "rows" : "columns", fw ? "dark to bright" : "bright to dark",
                        s.Bias(), s.Rms(), s.n);
            EXPECT_EQ(s.misses, 0) << axis << fw;
            EXPECT_LT(std::fabs(s.Bias()), 0.01) << "axis " << axis << " forwards " << fw;
            // The noise's share: one gray level against a step of 100.
            EXPECT_LT(s.Rms(), 0.06) << "axis " << axis << " forwards " << fw;
        }
}

TEST(EdgeAccuracy, PolarityShiftCorrectedByLineOffsets) {
    Rig r;
    r.cam.edgeShift = 0.4; // the bright plate grows into the background
    r.cam.Changed();
    // raw points lie 0.4 px into the dark side whichever way the scan runs
    const Stats raw = r.Scan(0, true, 1);
    EXPECT_NEAR(raw.Bias(), -0.4, 0.02);
    ASSERT_TRUE(EdgeSettings::Write("Image", "OffsetType", "1", "Tav25D.INI"));
    for (const char* key : {"LIOffsetPixelX_BtoW0", "LIOffsetPixelY_BtoW0", "LIOffsetPixelX_WtoB0",
                            "LIOffsetPixelY_WtoB0"})
        ASSERT_TRUE(EdgeSettings::Write("SCALE", key, "-0.4", "Tav25D.INI"));
    // the front edge lies the other way round in the image: the plate above it
    for (int axis : {0, 1})
        for (bool fw : {true, false}) {
            ASSERT_TRUE(EdgeSettings::Write("RectangStruct", "Gray", fw ? "1" : "2", "Tav25D.INI"));
            const Stats s = r.Scan(axis, fw);
            EXPECT_EQ(s.misses, 0);
            EXPECT_LT(std::fabs(s.Bias()), 0.01) << "axis " << axis << " forwards " << fw;
            EXPECT_LT(s.Rms(), 0.05) << "axis " << axis << " forwards " << fw;
        }
}

// Oblique scans: the error normal to the edge is measured and reported. The
// finder's level floor (min_ave_diffAP 15) is not reached by the flatter
// profiles of steep scans, so they may find no edge.
TEST(EdgeAccuracy, ObliqueScans) {
    Rig r;
    for (int deg = 0; deg <= 75; deg += 15) {
        Stats s;
        const double a = deg * std::acos(-1.0) / 180;
        for (int k = 0; k < 2; ++k) {
            const sim::Vec3 stage = r.Place(45, 80, 0);
            // the true edge in the image: through p towards q
            double mx, my;
            truth::MachineOf(r.cam, {320, 40}, stage, mx, my);
            const sim::PixelPoint p = truth::PixelOf(r.cam, 50, my, stage);
            truth::MachineOf(r.cam, {320, 440}, stage, mx, my);
            const sim::PixelPoint q = truth::PixelOf(r.cam, 50, my, stage);
            const double ex = q.u - p.u, ey = q.v - p.v, el = std::hypot(ex, ey);
            for (int j = -150; j <= 150; j += 5) {
                const double v = 240 + j;
                const double u = p.u + ex * (v - p.v) / ey;
                const double len = 30;
                const auto x1 = static_cast<int16_t>(std::lround(u - len * std::cos(a)));
                const auto y1 = static_cast<int16_t>(std::lround(v - len * std::sin(a)));
                const auto x2 = static_cast<int16_t>(std::lround(u + len * std::cos(a)));
                const auto y2 = static_cast<int16_t>(std::lround(v + len * std::sin(a)));
                r.f.FindEdgeOnScanLine(x1, y1, x2, y2);
                if (r.f.EdgeFoundFlag != 1) {
                    ++s.misses;
                    continue;
                }
                // signed distance, positive on the plate's side
                s.Add(((r.f.EdgePtX - p.u) * ey - (r.f.EdgePtY - p.v) * ex) / el *
                      (ey > 0 ? 1 : -1));
            }
        }
        std::printf("oblique %2d deg: bias %+.3f px, rms %.3f px, no edge on %d of %d lines\n", deg,
                    s.n ? s.Bias() : 0.0, s.n ? s.Rms() : 0.0, s.misses, s.n + s.misses);
        if (deg <= 45) {
            EXPECT_EQ(s.misses, 0) << deg;
            EXPECT_LT(s.Rms(), 0.5) << deg;
        }
    }
}

// The camera as shipped (sharp: a blur of half a pixel) and out of focus,
// with the edge moved across a pixel in tenths: at every place the edges
// of a hundred rows or columns lie on the true edge on average. Placed at
// the crossing of the narrowed filter, the sharp edge's points erred by up
// to 0.08 px one way or the other as the edge moved across a pixel, which
// turned a straight edge slightly crossing the pixel grid by minutes of arc.
TEST(EdgeAccuracy, NoBiasAsTheEdgeMovesAcrossAPixel) {
    for (double blur : {0.5, 1.5}) {
        Rig r;
        r.cam.blur = blur;
        r.cam.light = 1.0;
        r.cam.Steps()[0].rotation = 0; // every row sees the edge at one place
        r.cam.Changed();
        r.f.AutoToolCalType = 2;
        r.f.RT_para_mod_ave = 0.75;
        const sim::ZoomStep& z = r.cam.Steps()[0];
        for (int axis : {0, 1})
            for (int tenth = 0; tenth < 10; ++tenth) {
                const double along = tenth / 10.0;
                const sim::Vec3 s = axis == 0 ? sim::Vec3{45 + along / z.scaleX, 80, 30}
                                              : sim::Vec3{140, 35 - along / z.scaleY, 30};
                r.machine.SetPosition(s);
                r.clock.Advance(r.cam.videoPeriod);
                r.cam.frozen = false;
                r.cam.Frame();
                r.cam.frozen = true;
                const sim::Vec3 at = r.machine.Position();
                const double truth = axis == 0 ? truth::PixelOf(r.cam, 50, 80, at).u
                                               : truth::PixelOf(r.cam, 140, 40, at).v;
                const auto c = static_cast<int16_t>(std::lround(truth));
                Stats st;
                for (int j = -50; j < 50; ++j) {
                    const bool forwards = j % 2 == 0; // both polarities
                    const auto b = static_cast<int16_t>((axis == 0 ? 240 : 320) + j);
                    const auto a1 = static_cast<int16_t>(forwards ? c - 20 : c + 20);
                    const auto a2 = static_cast<int16_t>(forwards ? c + 20 : c - 20);
                    if (axis == 0)
                        r.f.FindEdgeOnScanLine(a1, b, a2, b);
                    else
                        r.f.FindEdgeOnScanLine(b, a1, b, a2);
                    ASSERT_EQ(r.f.EdgeFoundFlag, 1);
                    st.Add((axis == 0 ? r.f.EdgePtX : r.f.EdgePtY) - truth);
                }
                EXPECT_LT(std::fabs(st.Bias()), 0.01)
                    << "blur " << blur << " axis " << axis << " at " << along << " px";
                EXPECT_LT(st.Rms(), 0.06) << "blur " << blur << " axis " << axis;
            }
    }
}
