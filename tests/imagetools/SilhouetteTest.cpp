// The silhouette region, count and tip measurements, on images whose edges
// are known exactly.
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
    EXPECT_EQ(c.s.ObjectPixels, 49);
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
    EXPECT_GT(v.s.ObjectPixels, 100); // both arms
    // Two objects of 40 pixels: the later label wins.
    Count two;
    ASSERT_TRUE(two.Run([](int x, int y) {
        return (x >= 60 && x < 70 && y >= 60 && y < 64) ||
               (x >= 60 && x < 70 && y >= 100 && y < 104);
    }));
    EXPECT_EQ(two.s.ObjectPixels, 40);
    EXPECT_EQ(two.s.Chosen, 2);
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
    EXPECT_GT(black.s.ObjectPixels, 19000);
    EXPECT_GE(black.host.takenY, 147);
}

TEST(SilhouetteCount, ThresholdEdgeIsBright) {
    Count c;
    c.gray.f = [](double x, double) { return x < 100 ? 80.0 : 79.999; };
    ASSERT_TRUE(c.s.CalProjectileRegion(c.gray, 50, 50, 50, 150, 250, 150, 250, 50, false));
    c.s.colorY_threshold = 80;
    c.s.BinaryAndCount(c.host, Silhouette::Polarity::White, c.box);
    EXPECT_EQ(c.s.Binary(99, 100), 1);
    EXPECT_EQ(c.s.Binary(100, 100), 0);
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
                ASSERT_EQ(t.s.Binary(x, y), want ? 1 : 0) << threshold << " at " << x << "," << y;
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
