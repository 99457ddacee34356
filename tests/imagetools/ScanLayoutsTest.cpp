// Band and ring scans handing their edge rows to the fits, the tool
// centroids, and the silhouette region, count and tip measurements, on
// images whose edges are known exactly.
#include "imagetools/ScanLayouts.h"
#include "SilhouetteReach.h"
#include "imagetools/Silhouette.h"

#include "SearchRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace imagetools;
using searchtest::Blurred;
using searchtest::FnSource;

namespace {

constexpr double kP = 3.14159265358979;

struct Fits final : ScanHandOver {
    std::vector<std::string> calls;
    std::vector<std::array<double, 2>> rows;
    double cx = 0, cy = 0;
    // The edge finder's own search along each line.
    bool ScanEdge(EdgeFinder& f, int16_t x1, int16_t y1, int16_t x2, int16_t y2, double& x,
                  double& y) override {
        f.FindEdgeOnScanLine(x1, y1, x2, y2);
        x = f.EdgePtX, y = f.EdgePtY;
        return f.EdgeFoundFlag != -1;
    }
    void Keep(const ScanPtTable& t, int16_t n) {
        rows.assign(t.rows.begin() + 1, t.rows.begin() + 1 + n);
    }
    void FitScanLine(const ScanPtTable& t, int16_t n) override {
        calls.push_back("line " + std::to_string(n));
        Keep(t, n);
    }
    void FitScanCircle(const ScanPtTable& t, int16_t n, double x, double y) override {
        calls.push_back("circle " + std::to_string(n));
        Keep(t, n);
        cx = x, cy = y;
    }
    void ShowMessage(int16_t number) override { calls.push_back("msg " + std::to_string(number)); }
};

struct Rig {
    TempHome home;
    FnSource src;
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{src, settings};
    Fits fits;
    explicit Rig(std::function<double(double, double)> image) {
        EdgeSettings::Invalidate();
        src.f = std::move(image);
        f.AutoToolCalType = 2;
        f.RT_para_mod_ave = 0.7;
        f.AR_para_mod_ave = 0.7;
    }
};

struct Recorder final : SilhouetteHost {
    std::vector<std::string> calls;
    double gx = 0, gy = 0;
    float markX = 0, markY = 0, takenX = 0, takenY = 0;
    int16_t calType = 0;
    void ShowMessage(int16_t n) override { calls.push_back("msg " + std::to_string(n)); }
    void GaugeOffsetPixels(double& x, double& y) override { x = gx, y = gy; }
    void MarkPoint(float x, float y) override { markX = x, markY = y; }
    void TakeImagePoint(float x, float y, int16_t type) override {
        calls.push_back("take");
        takenX = x, takenY = y, calType = type;
    }
};

} // namespace

TEST(BandScan, LinesRunBetweenTheSidesInScanOrderAndGapsLeaveNoRow) {
    // A vertical edge at x = 200.3 crossed by 21 rows from y 100 to 140 in
    // steps of 2; rows 110, 112 and 114 see a flat gray (no edge there).
    Rig rig([](double x, double y) { return y >= 110 && y <= 114 ? 120.0 : Blurred(x - 200.3); });
    ASSERT_TRUE(CalBandScanPts(rig.f, rig.fits, 20, 180, 100, 220, 100, 180, 140, 220, 140, -1));
    ASSERT_EQ(rig.fits.calls, std::vector<std::string>{"line 18"});
    for (size_t i = 0; i < rig.fits.rows.size(); ++i) {
        EXPECT_NEAR(rig.fits.rows[i][0], 200.3, 0.1) << i;
        if (i > 0) {
            EXPECT_GT(rig.fits.rows[i][1], rig.fits.rows[i - 1][1]);
        }
    }
    EXPECT_EQ(rig.fits.rows.front()[1], 100);
    EXPECT_EQ(rig.fits.rows.back()[1], 140);
    // Direction 1 runs from the second side: the same edge.
    Rig back([](double x, double) { return Blurred(x - 200.3); });
    ASSERT_TRUE(CalBandScanPts(back.f, back.fits, 20, 180, 100, 220, 100, 180, 140, 220, 140, 1));
    EXPECT_EQ(back.fits.calls, std::vector<std::string>{"line 21"});
    // No edge anywhere: the fit still comes, with no rows.
    Rig flat([](double, double) { return 90.0; });
    ASSERT_TRUE(CalBandScanPts(flat.f, flat.fits, 20, 180, 100, 220, 100, 180, 140, 220, 140, 1));
    EXPECT_EQ(flat.fits.calls, std::vector<std::string>{"line 0"});
}

TEST(RingScan, StartsAtTheSecondPointAndSweepsBySense) {
    // A bore of radius 40 about (300.2, 250.6).
    auto bore = [](double x, double y) { return Blurred(std::hypot(x - 300.2, y - 250.6) - 40); };
    struct Case {
        float x2, y2;
        int16_t sense;
        double firstAngle, lastAngle;
    } cases[] = {
        {360, 250.6f, 1, 0, kP},              // straight right: starts at 0
        {300.2f, 310, 1, kP / 2, 3 * kP / 2}, // straight below: pi / 2
        {360, 250.6f, -1, 0, -kP},            // sense -1 turns the other way
    };
    for (const Case& c : cases) {
        Rig rig(bore);
        ASSERT_TRUE(CalRingScanPts(rig.f, rig.fits, 20, 300.2f, 250.6f, 300.2f + 20, 250.6f, c.x2,
                                   c.y2, static_cast<float>(kP), c.sense, -1));
        ASSERT_EQ(rig.fits.calls, std::vector<std::string>{"circle 21"});
        EXPECT_FLOAT_EQ(rig.fits.cx, 300.2f);
        const auto& a = rig.fits.rows.front();
        const auto& b = rig.fits.rows.back();
        EXPECT_NEAR(a[0], 300.2 + 40 * std::cos(c.firstAngle), 0.6);
        EXPECT_NEAR(a[1], 250.6 + 40 * std::sin(c.firstAngle), 0.6);
        EXPECT_NEAR(b[0], 300.2 + 40 * std::cos(c.lastAngle), 0.6);
        EXPECT_NEAR(b[1], 250.6 + 40 * std::sin(c.lastAngle), 0.6);
        for (const auto& r : rig.fits.rows)
            EXPECT_NEAR(std::hypot(r[0] - 300.2, r[1] - 250.6), 40, 0.3);
    }
}

TEST(ScanLayouts, BadDirectionsAndDegenerateInputCallNoFit) {
    Rig rig([](double x, double) { return Blurred(x - 200); });
    EXPECT_FALSE(CalBandScanPts(rig.f, rig.fits, 20, 180, 100, 220, 100, 180, 140, 220, 140, 0));
    EXPECT_FALSE(CalRingScanPts(rig.f, rig.fits, 20, 200, 200, 220, 200, 240, 200, 3, 1, 0));
    EXPECT_EQ(rig.fits.calls, (std::vector<std::string>{"msg 1536", "msg 1535"}));
    rig.fits.calls.clear();
    EXPECT_FALSE(CalBandScanPts(rig.f, rig.fits, 0, 180, 100, 220, 100, 180, 140, 220, 140, 1));
    EXPECT_FALSE(CalRingScanPts(rig.f, rig.fits, 20, 200, 200, 220, 200, 200, 200, 3, 1, 1));
    EXPECT_TRUE(rig.fits.calls.empty());
}

TEST(ToolCentroids, QuadrilateralAndArcMean) {
    QuadCentroid q;
    ASSERT_TRUE(CalQuadCentroid(0, 0, 10, 0, 10, 4, 0, 4, q));
    EXPECT_FLOAT_EQ(q.QuadArea, 40);
    EXPECT_FLOAT_EQ(q.QuadCX, 5);
    EXPECT_FLOAT_EQ(q.QuadCY, 2);
    ASSERT_TRUE(CalQuadCentroid(10, 4, 0, 4, 0, 0, 10, 0, q)); // another starting corner
    EXPECT_NEAR(q.QuadArea, 40, 1e-4);
    EXPECT_NEAR(q.QuadCX, 5, 1e-5);
    EXPECT_NEAR(q.QuadCY, 2, 1e-5);
    // A trapezoid: the area-weighted centroid, not the corners' mean.
    ASSERT_TRUE(CalQuadCentroid(0, 0, 12, 0, 8, 6, 4, 6, q));
    EXPECT_NEAR(q.QuadArea, 48, 1e-4);
    EXPECT_NEAR(q.QuadCY, 2.5, 1e-4);
    QuadCentroid keep{1, 2, 3};
    EXPECT_FALSE(CalQuadCentroid(0, 0, 0, 0, 10, 4, 0, 4, keep));
    EXPECT_FALSE(CalQuadCentroid(0, 0, 1, 0, 2, 0, 3, 0, keep)); // no area
    EXPECT_EQ(keep.QuadArea, 1);
    float x = 0, y = 0;
    CalArcMeanPoint(0, static_cast<float>(kP), 10, 100, 100, x, y);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 93.467, 1e-3);
    // Across angle 0: from 5.5 - 2 pi up to 0.5, centred near angle -0.14.
    CalArcMeanPoint(5.5f, 0.5f, 10, 0, 0, x, y);
    const double mid = (5.5 - 2 * kP + 0.5) / 2;
    EXPECT_NEAR(std::atan2(-y, x), mid, 1e-4);
}

TEST(SilhouetteRegion, InsideTestAndFrame) {
    // First edge horizontal: the open rectangle.
    EXPECT_EQ(insideness_4_rect(100, 100, 200, 100, 200, 150, 100, 150, 100, 120), -1);
    EXPECT_EQ(insideness_4_rect(100, 100, 200, 100, 200, 150, 100, 150, 101, 120), 1);
    // A square turned 45 degrees, top corner first, then the left-most.
    const float sq[8] = {100, 50, 50, 100, 100, 150, 150, 100};
    auto in = [&](float x, float y) {
        return insideness_4_rect(sq[0], sq[1], sq[2], sq[3], sq[4], sq[5], sq[6], sq[7], x, y);
    };
    EXPECT_EQ(in(100, 100), 1);
    EXPECT_EQ(in(55, 55), -1); // in the bounding box, beyond the edge
    EXPECT_EQ(in(75, 75), 1);  // on the edge line
    EXPECT_EQ(in(140, 140), -1);
    Silhouette s;
    FnSource gray;
    gray.f = [](double, double) { return 80.0; };
    ASSERT_TRUE(s.CalProjectileRegion(gray, 100, 100, 200, 100, 200, 150, 100, 150, false));
    EXPECT_EQ(s.frame_x1, 100);
    EXPECT_EQ(s.frame_x2, 200);
    EXPECT_EQ(s.frame_y1, 100);
    EXPECT_EQ(s.frame_y2, 150);
    EXPECT_EQ(s.colorY_threshold, 80);
    EXPECT_EQ(s.Mask(101, 120), 1);
    EXPECT_EQ(s.Mask(100, 120), 0);
    // A repeat keeps the threshold; no inside pixel proposes 127.5.
    s.colorY_threshold = 33;
    ASSERT_TRUE(s.CalProjectileRegion(gray, 100, 100, 200, 100, 200, 150, 100, 150, true));
    EXPECT_EQ(s.colorY_threshold, 33);
    ASSERT_TRUE(s.CalProjectileRegion(gray, 10, 10, 11, 10, 11, 11, 10, 11, false));
    EXPECT_EQ(s.colorY_threshold, 127.5);
    // Beyond the tables: refused.
    EXPECT_FALSE(s.CalProjectileRegion(gray, -3, 10, 50, 10, 50, 40, -3, 40, false));
}

namespace {

// Objects on a dark ground in a box of corners (50, 50) .. (250, 150), side
// 1-2 along y at x = 50: the far side B-C is side 2-3, 2 % in, at y = 148.
struct Count {
    FnSource gray;
    Silhouette s;
    Recorder host;
    const float box[8] = {50, 50, 50, 150, 250, 150, 250, 50};
    bool Run(std::function<bool(int, int)> white,
             Silhouette::Polarity p = Silhouette::Polarity::White, double threshold = -1) {
        gray.f = [=](double x, double y) { return white(int(x), int(y)) ? 200.0 : 30.0; };
        EXPECT_TRUE(s.CalProjectileRegion(gray, box[0], box[1], box[2], box[3], box[4], box[5],
                                          box[6], box[7], false));
        if (threshold >= 0) s.colorY_threshold = threshold;
        return s.BinaryAndCount(host, p, box);
    }
};

} // namespace

TEST(SilhouetteCount, LargestObjectAndItsPixelNearestTheFarSide) {
    Count c;
    // A disc of about 50 pixels and a speck of 9.
    auto scene = [](int x, int y) {
        return std::hypot(x - 120, y - 100) <= 4 || (x >= 200 && x < 203 && y >= 60 && y < 63);
    };
    c.host.gx = 1.5, c.host.gy = -0.5;
    ASSERT_TRUE(c.Run(scene));
    EXPECT_EQ(SilhouetteReach::ObjectPixelsAt(c.s, 120, 104), 49);
    EXPECT_EQ(SilhouetteReach::Objects(c.s), 1); // the speck is too small
    // The disc's pixel nearest y = 148: (120, 104), less the gauge offset.
    EXPECT_FLOAT_EQ(c.s.TipPtX, 120 - 1.5f);
    EXPECT_FLOAT_EQ(c.s.TipPtY, 104 + 0.5f);
    EXPECT_FLOAT_EQ(c.host.markX, 120); // the dot on the pixel itself
    EXPECT_FLOAT_EQ(c.host.markY, 104);
    EXPECT_EQ(c.host.calType, 421);
    EXPECT_EQ(c.host.calls, std::vector<std::string>{"take"});
}

TEST(SilhouetteCount, MergesTiesTheTenPixelRuleAndThePolarity) {
    // A V: two arms from the top that meet five rows down, one object.
    Count v;
    ASSERT_TRUE(v.Run([](int x, int y) {
        return y >= 60 && y <= 80 &&
               (std::abs(x - (100 + (y - 60))) <= 1 || std::abs(x - (140 - (y - 60))) <= 1);
    }));
    EXPECT_GE(v.s.Labels, 2);
    EXPECT_GT(SilhouetteReach::ObjectPixelsAt(v.s, int(v.host.markX), int(v.host.markY)),
              100); // both arms
    EXPECT_EQ(SilhouetteReach::Objects(v.s), 1);
    // Two objects of 40 pixels: the later label wins.
    Count two;
    ASSERT_TRUE(two.Run([](int x, int y) {
        return (x >= 60 && x < 70 && y >= 60 && y < 64) ||
               (x >= 60 && x < 70 && y >= 100 && y < 104);
    }));
    EXPECT_EQ(SilhouetteReach::ObjectSizes(two.s), (std::vector<int>{40, 40}));
    EXPECT_NEAR(two.host.takenY, 101.5, 2.5);
    // Nine pixels: no object, message 1537 and no point.
    Count small;
    EXPECT_FALSE(small.Run([](int x, int y) { return x >= 60 && x < 63 && y >= 60 && y < 63; }));
    EXPECT_EQ(small.host.calls, std::vector<std::string>{"msg 1537"});
    // Nothing white at all.
    Count none;
    EXPECT_FALSE(none.Run([](int, int) { return false; }, Silhouette::Polarity::White, 100));
    EXPECT_EQ(none.host.calls, std::vector<std::string>{"msg 1537"});
    // No polarity chosen: message 1388.
    Count p;
    EXPECT_FALSE(p.Run([](int, int) { return true; }, Silhouette::Polarity::None));
    EXPECT_EQ(p.host.calls, std::vector<std::string>{"msg 1388"});
    // Black objects: the dark ground is one object reaching the far side.
    Count black;
    ASSERT_TRUE(black.Run([](int x, int y) { return std::hypot(x - 120, y - 100) <= 4; },
                          Silhouette::Polarity::Black));
    EXPECT_GT(
        SilhouetteReach::ObjectPixelsAt(black.s, int(black.host.markX), int(black.host.markY)),
        19000);
    EXPECT_GE(black.host.takenY, 147);
}

TEST(SilhouetteCount, ThresholdEdgeIsBright) {
    Count c;
    c.gray.f = [](double x, double) { return x < 100 ? 80.0 : 79.999; };
    ASSERT_TRUE(c.s.CalProjectileRegion(c.gray, 50, 50, 50, 150, 250, 150, 250, 50, false));
    c.s.colorY_threshold = 80;
    c.s.BinaryAndCount(c.host, Silhouette::Polarity::White, c.box);
    EXPECT_EQ(SilhouetteReach::Binary(c.s, 99, 100), 1);
    EXPECT_EQ(SilhouetteReach::Binary(c.s, 100, 100), 0);
    // Grays a few steps of float either side of the edge, over whole rows
    // (pixels taken eight at a time and the rest one by one): each is bright
    // exactly when gray - threshold + 0.0001 > 0.
    for (const double threshold : {80.0, 127.5, 0.3, 201.0 / 3}) {
        Count t;
        std::vector<float> grays;
        float g = static_cast<float>(threshold - 0.0001);
        for (int k = 0; k < 4; ++k)
            g = std::nextafter(g, 0.0f);
        for (int k = 0; k < 9; ++k, g = std::nextafter(g, 1000.0f))
            grays.push_back(g);
        t.gray.f = [&](double x, double y) { return grays[size_t(x + 3 * y) % grays.size()]; };
        ASSERT_TRUE(t.s.CalProjectileRegion(t.gray, 50, 50, 50, 150, 250, 150, 250, 50, false));
        t.s.colorY_threshold = threshold;
        t.s.BinaryAndCount(t.host, Silhouette::Polarity::White, t.box);
        int bright = 0;
        for (int y = 51; y < 150; ++y)
            for (int x = 51; x < 250; ++x) {
                const bool want = double(t.s.GrayAt(x, y)) - threshold + 0.0001 > 0;
                ASSERT_EQ(SilhouetteReach::Binary(t.s, x, y), want ? 1 : 0)
                    << threshold << " at " << x << "," << y;
                bright += want;
            }
        EXPECT_GT(bright, 0);
        EXPECT_LT(bright, 99 * 199);
    }
}

namespace {

struct Tip {
    TempHome home;
    FnSource gray;
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{gray, settings};
    Recorder host;
    float x = 0, y = 0;
    Tip() { EdgeSettings::Invalidate(); }
};

} // namespace

TEST(TipPoint, NeedleEndsBetweenItsFlanksBeyondTheLastColumn) {
    // A dark needle from the left up to x = 111.5, 6 px wide about y = 240.
    Tip t;
    t.gray.f = [](double x, double y) {
        const double d = std::max(std::fabs(y - 240) - 3, x - 111.5);
        return Blurred(d);
    };
    // A tall box 20 px wide: columns x = 100 .. 119, lines along y.
    ASSERT_TRUE(CalTipPoint(t.f, t.gray, t.host, 100, 200, 119, 280, 0.25f, t.x, t.y));
    EXPECT_EQ(t.host.calType, 42);
    EXPECT_GT(t.x, 110);
    EXPECT_LT(t.x, 113);
    EXPECT_NEAR(t.y, 240, 0.2);
    EXPECT_EQ(t.f.FixedEdgeMode, 0);
    EXPECT_EQ(t.f.FixedEdgeLevel, 0);
    // A box whose first column sees no edge: message 1541, no point.
    Tip none;
    none.gray.f = t.gray.f;
    EXPECT_FALSE(
        CalTipPoint(none.f, none.gray, none.host, 130, 200, 150, 280, 0.25f, none.x, none.y));
    EXPECT_EQ(none.host.calls, std::vector<std::string>{"msg 1541"});
    EXPECT_EQ(none.f.FixedEdgeMode, 0);
    // A box with no walking direction is refused.
    Tip flat;
    EXPECT_FALSE(
        CalTipPoint(flat.f, flat.gray, flat.host, 100, 200, 100, 280, 0.25f, flat.x, flat.y));
    EXPECT_TRUE(flat.host.calls.empty());
}

TEST(TipPoint, SquareBoxWalksRowsAndTheLevelHasAFloor) {
    // A needle coming down from the top to y = 131.5, about x = 320.
    Tip t;
    t.gray.f = [](double x, double y) {
        return Blurred(std::max(std::fabs(x - 320) - 3, y - 131.5));
    };
    ASSERT_TRUE(CalTipPoint(t.f, t.gray, t.host, 300, 120, 340, 160, 0.25f, t.x, t.y));
    EXPECT_NEAR(t.x, 320, 0.2);
    EXPECT_GT(t.y, 130);
    EXPECT_LT(t.y, 133);
}
