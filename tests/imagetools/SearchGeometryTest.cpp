// The numeric routines of the element search: angles, fits, the gradient of
// a segment, with the degenerate inputs that must fail rather than answer.
#include "imagetools/SearchGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imagetools;

namespace {

// The digits cut off here are far below the tightest tolerance used with it, 1e-6.
constexpr double kP = 3.14159265358979;

// Builds a trace from bare x, y pairs, with the other two fields of each row zero. The line and
// circle fits take their row count as a separate argument, so a caller must keep that count in
// step with the list.
TraceTable Table(std::initializer_list<std::pair<float, float>> pts) {
    TraceTable t;
    for (auto [x, y] : pts)
        t.Push({x, y, 0, 0});
    return t;
}

struct FnSource final : GraySource {
    // The step falls between x = 49 and x = 50 and is the same on every row, so a slanted segment
    // crosses it too.
    double colorY(int16_t x, int16_t) override { return x < 50 ? 0 : 100; }
};

} // namespace

TEST(SearchAngles, DirectionsRunCounterClockwiseOnTheScreenWithPlusXAtTwoPi) {
    struct Case {
        // Screen y grows downward, so (0, -5) points up and gives a quarter turn, while (3, 3)
        // points down to the right and gives 7/4 of pi. Plus X is reported as a full turn, not as
        // 0.
        float x2, y2;
        double want;
    } cases[] = {
        {5, 0, 2 * kP},     {0, -5, kP / 2}, {0, 5, 3 * kP / 2},
        {3, 3, 7 * kP / 4}, {-4, 0, kP},     {-2, -2, 3 * kP / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angle_4p(0, 0, c.x2, c.y2), c.want, 1e-6) << c.x2 << "," << c.y2;
    // Far from the origin the same.
    EXPECT_NEAR(angle_4p(600, 400, 603, 403), 7 * kP / 4, 1e-5);
    // Coincident points have no direction, so the call must throw instead of returning some angle.
    EXPECT_THROW(angle_4p(7, 7, 7, 7), SearchError);
}

TEST(SearchAngles, TurnBetweenTwoVectorsIgnoresLengthsAndPlaces) {
    EXPECT_NEAR(cross_angle_4p(0, 0, 1, 0, 100, 50, 130, 50), 0, 1e-6);
    // The vectors are (3, 4) and (-6, -8): exactly opposite, the upper end of the range.
    EXPECT_NEAR(cross_angle_4p(0, 0, 3, 4, 10, 10, 4, 2), kP, 1e-6);
    EXPECT_NEAR(cross_angle_4p(5, 5, 5, 9, 0, 0, 12, 0), kP / 2, 1e-6);
    EXPECT_NEAR(cross_angle_4p(0, 0, 1, 0, 0, 0, 1, 1), kP / 4, 1e-5);
    // An obtuse turn stays obtuse; it is not folded to the pi / 4 between the two undirected
    // lines.
    EXPECT_NEAR(cross_angle_4p(0, 0, 1, 0, 0, 0, -1, 1), 3 * kP / 4, 1e-5);
    // A zero-length vector must throw in either place, first here and second below.
    EXPECT_THROW(cross_angle_4p(0, 0, 0, 0, 0, 0, 1, 1), SearchError);
    EXPECT_THROW(cross_angle_4p(0, 0, 1, 0, 2, 2, 2, 2), SearchError);
}

TEST(SearchFits, LineTakesTheAxisOfTheLargerSpreadAndATieGoesSteep) {
    TraceFit f;
    FitTraceLine(f, Table({{0, 0}, {10, 2}}), 2);
    // Orient 1 means y is fitted as a function of x, and -1 means x as a function of y. Here x
    // spreads 10 against 2 in y, so the slope is 2 / 10.
    EXPECT_EQ(f.LineFitOrient, 1);
    EXPECT_NEAR(f.LineFitSlopeY, 0.2, 1e-9);
    EXPECT_NEAR(f.LineFitOffsetY, 0, 1e-9);
    EXPECT_NEAR(f.LineFitRms, 0, 1e-9);
    EXPECT_NEAR(f.LineFitStraight, 0, 1e-9);
    FitTraceLine(f, Table({{0, 0}, {2, 10}}), 2);
    EXPECT_EQ(f.LineFitOrient, -1);
    EXPECT_NEAR(f.LineFitSlopeX, 0.2, 1e-9);
    FitTraceLine(f, Table({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 4);
    EXPECT_EQ(f.LineFitOrient, -1);
    // Straightness: the points of a bent row lie 2 / sqrt(2) either side.
    FitTraceLine(f, Table({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {15, 1}, {15, -1}}), 6);
    // The points at +1 and -1 share the mean x of 15, so they leave the fitted line at y = 0.
    // Straightness is the full width between them, 1 + 1 = 2.
    EXPECT_NEAR(f.LineFitStraight, 2, 1e-6);
    // Far from the origin a steep line keeps its place.
    FitTraceLine(f, Table({{600.25f, 10}, {600.25f, 200}, {600.25f, 470}}), 3);
    // Checks the fitted x at row 100, on the line itself, so an error in slope and one in offset
    // both show.
    EXPECT_NEAR(f.LineFitOffsetX + f.LineFitSlopeX * 100, 600.25, 1e-5);
    EXPECT_THROW(FitTraceLine(f, Table({{3, 3}, {3, 3}}), 2), SearchError);
    EXPECT_THROW(FitTraceLine(f, Table({{3, 3}}), 1), SearchError);
}

TEST(SearchFits, CircleSettlesFromAnOffCentreStartAndFailsWhenItCannot) {
    TraceTable t;
    // Twelve points 30 degrees apart on a circle of radius 20 about (100, 100). The first, at k =
    // 0, is (120, 100), which the start on a point below relies on.
    for (int k = 0; k < 12; ++k)
        t.Push({static_cast<float>(100 + 20 * std::cos(k * kP / 6)),
                static_cast<float>(100 + 20 * std::sin(k * kP / 6)), 0, 0});
    TraceFit f;
    FitTraceCircle(f, t, t.Count(), 103, 98);
    EXPECT_NEAR(f.CirFitCX, 100, 0.05);
    EXPECT_NEAR(f.CirFitCY, 100, 0.05);
    EXPECT_NEAR(f.CirFitR, 20, 0.05);
    EXPECT_NEAR(f.CirFitRound, 0, 0.05);
    EXPECT_LE(f.CirFitPasses, kMaxTraceCirclePasses);
    // A start on a point, collinear points that never settle, too few points.
    EXPECT_THROW(FitTraceCircle(f, t, t.Count(), 120, 100), SearchError);
    TraceTable line = Table({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    EXPECT_THROW(FitTraceCircle(f, line, 4, 15, 5), SearchError);
    EXPECT_THROW(FitTraceCircle(f, t, 2, 100, 100), SearchError);
}

// The trace's circle fit to the last bit, as the program has given it: a
// change of its arithmetic shows here before it moves a found element.
TEST(SearchFits, CircleResultsKeepEveryBit) {
    // Points on an arc whose radius is disturbed by at most amp, in a repeatable pattern. Both
    // ends are included, so n must be at least 2. The near-full circles stop at 5.8 and 6.0
    // radians, short of a full turn, so the first and last points stay apart.
    auto wobbly = [](double cx, double cy, double r, int n, double from, double to, double amp) {
        TraceTable t;
        for (int i = 0; i < n; ++i) {
            const double a = from + (to - from) * i / (n - 1);
            const double e = amp * std::sin(7.3 * i + 0.4) * std::cos(2.1 * i);
            t.Push({static_cast<float>(cx + (r + e) * std::cos(a)),
                    static_cast<float>(cy + (r + e) * std::sin(a)), 0, 0});
        }
        return t;
    };
    // The expected values are hexadecimal floating literals, which hold a double exactly; decimal
    // ones cut short would break the equality checks. The second case spans only 1.7 radians and
    // needs 84 passes, against 2 and 3 for the near-full circles.
    const struct Case {
        TraceTable t;
        float x0, y0;
        double cx, cy, r, rms, round;
        int passes;
    } cases[] = {
        {wobbly(100, 100, 20, 12, 0, 5.8, 0.4), 103, 98, 0x1.900edf33cbff5p+6, 0x1.8ff71b83fac17p+6,
         0x1.401cf8cb72fcdp+4, 0x1.498e34fce92e4p-3, 0x1.b2507ffa9174p-2, 2},
        {wobbly(412.5, 37.25, 55, 30, 0.5, 2.2, 0.8), 420, 60, 0x1.9d0161c705544p+8,
         0x1.3e65876a9aee8p+5, 0x1.a5a201128656p+5, 0x1.c508d05c62019p-2, 0x1.a7a2b0a9c008p+0, 84},
        {wobbly(64, 300, 6, 9, 0, 6.0, 0.2), 65.5f, 299, 0x1.ff977bf0c6798p+5, 0x1.2bf7266b6d4fcp+8,
         0x1.7f75bc8ecd763p+2, 0x1.180c825a0217p-4, 0x1.dd29a024181ap-3, 3},
    };
    for (const Case& c : cases) {
        // A new fit for each case, so no result can carry over from the one before.
        TraceFit f;
        FitTraceCircle(f, c.t, c.t.Count(), c.x0, c.y0);
        EXPECT_EQ(f.CirFitCX, c.cx) << c.cx;
        EXPECT_EQ(f.CirFitCY, c.cy) << c.cx;
        EXPECT_EQ(f.CirFitR, c.r) << c.cx;
        EXPECT_EQ(f.CirFitRms, c.rms) << c.cx;
        EXPECT_EQ(f.CirFitRound, c.round) << c.cx;
        EXPECT_EQ(f.CirFitPasses, c.passes) << c.cx;
    }
}

TEST(SearchFits, CircleThroughThreePointsAndTheTableLimits) {
    float cx = 0, cy = 0;
    // The points lie at 0, 90 and 180 degrees on a circle of radius 40 about (100, 100).
    CircleThrough(140, 100, 100, 140, 60, 100, cx, cy);
    EXPECT_NEAR(cx, 100, 1e-4);
    EXPECT_NEAR(cy, 100, 1e-4);
    EXPECT_THROW(CircleThrough(0, 0, 1, 1, 2, 2, cx, cy), SearchError);
    TraceTable t;
    for (int i = 0; i < TraceTable::kRows; ++i)
        t.Push({static_cast<float>(i), 0, 0, 0});
    EXPECT_THROW(t.Push({0, 0, 0, 0}), SearchError); // the 1002nd point
    t.Reverse();
    // Rows count from 1. The last x pushed was 1000 and the first 0, so reversing swaps them to
    // the two ends of the table, and index 0 throws.
    EXPECT_EQ(t[1].x, 1000);
    EXPECT_EQ(t[TraceTable::kRows].x, 0);
    EXPECT_THROW(t[0], SearchError);
    // 40000 is above 32767, the largest 16-bit signed value.
    EXPECT_THROW(Pixel16(40000), SearchError);
    // Halves round to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4.
    EXPECT_EQ(Pixel16(2.5), 2);
    EXPECT_EQ(Pixel16(3.5), 4);
}

TEST(SearchGradient, StrongestFiveSampleStepAlongTheSegment) {
    FnSource src;
    ProfileSamples p{};
    // A step of 100 at x = 50: the five-sample gradient is 100 / 4.
    EXPECT_NEAR(get_mod_ave_max(src, p, 3, 5, 40, 7, 60, 7), 25, 1e-6);
    // Walked from right to left the gray falls from 100 to 0, yet the result is still plus 25: the
    // strength carries no sign.
    EXPECT_NEAR(get_mod_ave_max(src, p, 3, 5, 60, 9, 40, 7), 25, 1e-6);
    // Four samples leave no range: 0.
    EXPECT_EQ(get_mod_ave_max(src, p, 3, 5, 48, 0, 51, 0), 0);
    EXPECT_THROW(get_mod_ave_max(src, p, 3, 5, 0, 0, 1200, 0), SearchError);
}
