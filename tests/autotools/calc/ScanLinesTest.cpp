// Where the tools lay their scan lines, and the small utilities of the runs.
#include "autotools/ScanLines.h"
#include "autotools/ArcExtent.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace autotools;

TEST(BoxScanLines, WorkedExampleTwentyIntervals) {
    imagetools::ToolSet t;
    t.BoxToolX1 = 100, t.BoxToolY1 = 100, t.BoxToolX2 = 100, t.BoxToolY2 = 150;
    t.BoxToolX3 = 300, t.BoxToolY3 = 150, t.BoxToolX4 = 300, t.BoxToolY4 = 100;
    std::vector<ScanLine> l;
    ASSERT_TRUE(BoxScanLines(t, false, 20, l));
    ASSERT_EQ(l.size(), 22u); // x = 104, 113, ... 293
    EXPECT_EQ(l.front(), (ScanLine{104, 101, 104, 149}));
    EXPECT_EQ(l.back(), (ScanLine{293, 101, 293, 149}));
    // More intervals than pixels: one line per pixel.
    ASSERT_TRUE(BoxScanLines(t, false, 360, l));
    EXPECT_EQ(l.size(), 193u);
}

// The inset grows with the box. A 100 by 50 box loses 2 pixels at each end in X and 1 in Y, which
// fits two percent of the side.
TEST(BoxScanLines, SilhouetteCountShrinksTheBoxIntoAParallelogram) {
    imagetools::ToolSet t;
    t.BoxToolX1 = 100, t.BoxToolY1 = 100, t.BoxToolX2 = 100, t.BoxToolY2 = 150;
    t.BoxToolX3 = 200, t.BoxToolY3 = 150, t.BoxToolX4 = 200, t.BoxToolY4 = 100;
    const std::array<float, 8> want = {102, 101, 102, 149, 198, 149, 198, 101};
    const std::array<float, 8> q = SilhouetteCountQuad(t);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(q[i], want[i], 1e-4) << i;
    // Corner 4 beyond its place moves only Pa's X and Pc's Y; Pd closes the
    // parallelogram.
    t.BoxToolX4 = 250, t.BoxToolY4 = 50;
    // With corner 4 at (250, 50) the distance to corner 1 is 150 in X, so Pa moves in by 3 to 103.
    // Corner 3 lies 100 from it in Y, so Pc moves in by 2 to 148.
    const std::array<float, 8> r = SilhouetteCountQuad(t);
    EXPECT_NEAR(r[0], 103, 1e-4);
    EXPECT_NEAR(r[5], 148, 1e-4);
    EXPECT_NEAR(r[6], r[0] + r[4] - r[2], 1e-4);
    EXPECT_NEAR(r[7], r[1] + r[5] - r[3], 1e-4);
}

// A side of 4 pixels is enough to refuse the box, though the other side is 200 long. The parallel
// tool's first line runs from its point 2 to its point 3 exactly, without the box's one-pixel
// inset.
TEST(BoxScanLines, ShortSideRefusedAndParallelUsesItsPointsTwoToFour) {
    imagetools::ToolSet t;
    t.BoxToolX1 = 100, t.BoxToolY1 = 100, t.BoxToolX2 = 100, t.BoxToolY2 = 104;
    t.BoxToolX3 = 300, t.BoxToolY3 = 104, t.BoxToolX4 = 300, t.BoxToolY4 = 100;
    std::vector<ScanLine> l;
    EXPECT_FALSE(BoxScanLines(t, false, 20, l));
    t.ParaToolX1 = -999, t.ParaToolY1 = -999; // has no effect
    t.ParaToolX2 = 10, t.ParaToolY2 = 10, t.ParaToolX3 = 10, t.ParaToolY3 = 60;
    t.ParaToolX4 = 110, t.ParaToolY4 = 60;
    ASSERT_TRUE(BoxScanLines(t, true, 20, l));
    EXPECT_EQ(l.front(), (ScanLine{10, 10, 10, 60}));
    // A count of zero throws, while a short side returns false, so a caller has two kinds of
    // refusal to handle.
    EXPECT_THROW(BoxScanLines(t, true, 0, l), std::domain_error);
}

// The length is measured on the rounded ends: 50.5 becomes 50 and 54.6 becomes 55, which makes 5
// although the raw distance is only 4.1. An end at 54.4 rounds to 54 and leaves 4, too short.
TEST(PointScanLine, FivePixelsAfterRoundingScan) {
    imagetools::ToolSet t;
    t.LineToolX1 = 100.4f, t.LineToolY1 = 50.5f, t.LineToolX2 = 100.4f, t.LineToolY2 = 54.6f;
    ScanLine l;
    EXPECT_TRUE(PointScanLine(t, l));
    EXPECT_EQ(l, (ScanLine{100, 50, 100, 55}));
    t.LineToolY2 = 54.4f;
    EXPECT_FALSE(PointScanLine(t, l));
}

TEST(CircleScanLines, RingWidthAndDirection) {
    imagetools::ToolSet t;
    t.CircleToolCX = 320, t.CircleToolCY = 240, t.CircleToolR1 = 50, t.CircleToolR2 = 54.9f;
    std::vector<ScanLine> l;
    int16_t inward = 0;
    EXPECT_FALSE(CircleScanLines(t, 20, l, inward));
    t.CircleToolR2 = 55;
    ASSERT_TRUE(CircleScanLines(t, 20, l, inward));
    ASSERT_EQ(l.size(), 20u); // no second line at 2 pi
    EXPECT_EQ(l[0], (ScanLine{370, 240, 375, 240}));
    EXPECT_EQ(l[5], (ScanLine{320, 290, 320, 295})); // image angle pi / 2 is down
    // Lines run from the first radius to the second, so swapping the radii reverses them and sets
    // the flag to -1.
    t.CircleToolR1 = 55, t.CircleToolR2 = 50;
    ASSERT_TRUE(CircleScanLines(t, 20, l, inward));
    EXPECT_EQ(inward, -1);
    EXPECT_EQ(l[0], (ScanLine{375, 240, 370, 240}));
}

// Tool angles run against the image angles, so the arc from 0 to 90 degrees becomes 270 to 360.
// The start moves in by about 1.1 degrees and the end by about 0.7, leaving a span of 88.1. An
// open arc needs both end lines, hence 11 lines for 10 intervals where the full circle has 20 for
// 20.
TEST(ArcScanLines, WorkedExampleWithTheNudgedStart) {
    imagetools::ToolSet t;
    t.ArcToolCX = 320, t.ArcToolCY = 240, t.ArcToolR1 = 50, t.ArcToolR2 = 80;
    t.ArcToolA1 = 0, t.ArcToolA2 = static_cast<float>(imagetools::kPi / 2);
    ArcScan s;
    ASSERT_TRUE(ArcScanLines(t, 10, s));
    const double deg = 180 / imagetools::kPi;
    EXPECT_NEAR(s.aS * deg, 360 - std::atan(50.0) * deg, 1e-9);     // about 271.1
    EXPECT_NEAR(s.aE * deg, 360 - std::atan(1 / 80.0) * deg, 1e-9); // about 359.3
    EXPECT_NEAR(s.span * deg, 88.1, 0.05);
    ASSERT_EQ(s.lines.size(), 11u);
    EXPECT_EQ(s.ringScanInward, 0);
    // Each line from radius 50 outward to radius 80 (the start point lies at
    // radius sqrt(50^2 + 1)).
    const ScanLine& a = s.lines.front();
    EXPECT_NEAR(std::hypot(a.x1 - 320, a.y1 - 240), 50, 1.0);
    EXPECT_NEAR(std::hypot(a.x2 - 320, a.y2 - 240), 80, 1.0);
    // The swapped radii give the same first line with its ends exchanged. The width counts without
    // its sign: from 80 to 76 is 4 and is refused.
    t.ArcToolR1 = 80, t.ArcToolR2 = 50;
    ArcScan in;
    ASSERT_TRUE(ArcScanLines(t, 10, in));
    EXPECT_EQ(in.ringScanInward, -1);
    EXPECT_EQ(in.lines.front(), (ScanLine{a.x2, a.y2, a.x1, a.y1}));
    t.ArcToolR2 = 76;
    EXPECT_FALSE(ArcScanLines(t, 10, in));
}

// The second case cuts at the last column: 39 pixels along a slope of 0.2 gives 470 + 7.8, rounded
// to 478.
TEST(ClipToFrame, LinesCutToThePicture) {
    struct Case {
        ScanLine in;
        bool kept;
        ScanLine out;
    } cases[] = {
        {{-100, 240, 100, 240}, true, {0, 240, 100, 240}},
        {{600, 470, 700, 490}, true, {600, 470, 639, 478}},
        {{320, -50, 320, 10}, true, {320, 0, 320, 10}},
        {{-10, -10, -1, -30}, false, {}},
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        ScanLine l = c.in;
        EXPECT_EQ(ClipToFrame(l), c.kept) << c.in.x1 << "," << c.in.y1;
        // Only the return value is checked for a refused line; its coordinates carry no promise.
        if (c.kept) {
            EXPECT_EQ(l, c.out) << c.in.x1 << "," << c.in.y1;
        }
    }
}

// Directions fall into 45-degree sectors: (2, 1) at 26.6 degrees shares the index of (1, 1), while
// (3, 1) at 18.4 degrees falls in the next one.
TEST(ToolUtilities, DirectionArrowRangeAndTriangle) {
    EXPECT_EQ(YellowRectIndex(0, 0), 4);
    EXPECT_EQ(YellowRectIndex(1, 1), 1);
    EXPECT_EQ(YellowRectIndex(-1, 1), 7);
    EXPECT_EQ(YellowRectIndex(2, 1), 1);
    EXPECT_EQ(YellowRectIndex(3, 1), 2);
    EXPECT_EQ(YellowRectIndex(0, 2), 8);
    EXPECT_EQ(YellowRectIndex(-2, 0), 6);
    // The bounds come as an X pair and a Y pair, each in either order, and points on the edge
    // count as inside.
    EXPECT_TRUE(CheckInRect(5, 5, 10, 0, 0, 10));
    EXPECT_TRUE(CheckInRect(10, 0, 0, 10, 0, 10));
    EXPECT_FALSE(CheckInRect(10.5f, 0, 0, 10, 0, 10));
    // The result is the negated cosine of the smallest angle, not an angle: for sides 3, 4, 5 it
    // is -(16 + 25 - 9) / 40 = -0.8.
    EXPECT_FLOAT_EQ(triangle_minA_arccos(3, 4, 5), -0.8f);
    EXPECT_FLOAT_EQ(triangle_minA_arccos(1, 1, 1), -0.5f);
    EXPECT_FLOAT_EQ(triangle_minA_arccos(0, 1, 1), -1.0f);
}
