// The trimmed line and circle fits against points of known lines and circles.
#include "autotools/TrimmedFits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace autotools;

namespace {

// The step is (to - from) / n, so the last point stops one step short of `to`. With n = 8 over a
// full turn the angles run from 0 to 315 degrees, and the first point is not repeated at 360.
std::vector<Pt> Circle(double cx, double cy, double r, int n, double from = 0,
                       double to = 6.283185307179586) {
    std::vector<Pt> p;
    for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / n;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

} // namespace

TEST(KeepFraction, TrimShareTakenOnlyUpToAThird) {
    // The argument is the share to trim and the result the share to keep: 1 - 0.33 = 0.67.
    EXPECT_DOUBLE_EQ(KeepFraction(0.33), 0.67);
    EXPECT_DOUBLE_EQ(KeepFraction(0), 1.0);
    // A share above a third is replaced, not clamped at 1 - 0.5: the result is 2/3. A negative
    // share falls back to the same 2/3, while 0 is still taken as given and keeps everything.
    EXPECT_DOUBLE_EQ(KeepFraction(0.5), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(KeepFraction(-0.1), 2.0 / 3.0);
}

TEST(FitLineTrimmed, GrossOutlierDroppedAndLineTrue) {
    // y = 0.1 x + 2 with small alternating noise and one point 5 off.
    std::vector<Pt> p;
    for (int i = 0; i < 40; ++i)
        p.push_back({i * 1.0, 0.1 * i + 2 + (i % 2 ? 0.001 : -0.001)});
    // Index 17 moves from 3.701 to 8.701, far beyond the 0.001 noise, so a plain mean fit would be
    // pulled off the tolerances below.
    p[17].y += 5;
    const LineFit f = FitLineTrimmed(p, 0.67);
    EXPECT_EQ(f.Orient, 1);
    EXPECT_NEAR(f.Slope, 0.1, 1e-4);
    EXPECT_NEAR(f.Icpt, 2, 1e-3);
    // Kept holds indices into the input, not points, so the outlier is looked up by its position
    // 17.
    EXPECT_EQ(std::count(f.Kept.begin(), f.Kept.end(), 17), 0);
    // 0.67 * 40 is 26.8 and the cast cuts it to 26. The share is a lower bound: the fit may keep
    // more points than that.
    EXPECT_GE(f.Kept.size(), static_cast<size_t>(0.67 * 40));
    // Published from the left end towards +X.
    EXPECT_GT(f.L, 0);
    EXPECT_NEAR(f.X, 0, 0.01);
}

TEST(FitLineTrimmed, TrimShareHalfKeepsTwoThirds) {
    // The seed is fixed so that repeated runs draw the same noise.
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0, 1);
    std::vector<Pt> p;
    for (int i = 0; i < 300; ++i)
        p.push_back({i * 0.1, 3 + noise(rng) * (i % 3 == 0 ? 10 : 1)});
    // One point in three has ten times the spread, so 100 of the 300 are candidates for trimming.
    // The requested half is over the limit, and KeepFraction turns it into 2/3.
    const LineFit f = FitLineTrimmed(p, KeepFraction(0.5));
    // Multiplying by 3 keeps the comparison in whole numbers: 200 kept points give 600, with no
    // rounding of 2/3 * 300.
    EXPECT_GE(f.Kept.size() * 3, 2u * 300);
}

TEST(FitLineTrimmed, TwoPointsGiveTheLineThroughThem) {
    // A share of 0.67 of two points would be 1.34, yet both have to stay, since a line needs two.
    const LineFit f = FitLineTrimmed({{1, 1}, {3, 5}}, 0.67);
    EXPECT_EQ(f.Kept.size(), 2u);
    EXPECT_NEAR(f.Len, std::hypot(2, 4), 1e-12);
    // Mostly vertical: points towards +Y, starting at the lower point.
    EXPECT_NEAR(f.X, 1, 1e-12);
    // M is the Y part of the unit direction: 4 / sqrt(20), about 0.894. A positive sign means the
    // line runs upwards.
    EXPECT_NEAR(f.M, 4 / std::hypot(2, 4), 1e-12);
}

TEST(FitLineTrimmed, FortyFiveDegreesFittedXOnYAndRightToLeftGetsLeftStart) {
    // The X and Y extents are equal here, and the tie goes to Orient -1, not to the 1 of the
    // shallow line above.
    const LineFit d = FitLineTrimmed({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0.67);
    EXPECT_EQ(d.Orient, -1);
    // The points come in from right to left. The start must still be the left end at X = 0 with L
    // positive, so the direction follows the geometry and not the input order.
    const LineFit h = FitLineTrimmed({{9, 1}, {6, 1.01}, {3, 0.99}, {0, 1}}, 0.67);
    EXPECT_NEAR(h.X, 0, 1e-3);
    EXPECT_GT(h.L, 0.99);
}

TEST(FitLineTrimmed, ResultModesMoveTheLineToTheOutermostPoint) {
    std::vector<Pt> p;
    for (int i = 0; i < 11; ++i)
        p.push_back({static_cast<double>(i), i == 5 ? 0.2 : (i == 7 ? -0.1 : 0.0)});
    // Corner below the line: mode 1 goes through the lowest point, 2 the highest.
    const LineFit lo = FitLineTrimmed(p, 1.0, 1, {5, -10});
    // A keep share of 1.0 leaves the two deviating points in the fit. Trimming them would take
    // away the extremes that modes 1 and 2 move the line to.
    const LineFit hi = FitLineTrimmed(p, 1.0, 2, {5, -10});
    const LineFit mean = FitLineTrimmed(p, 1.0, 0, {5, -10});
    EXPECT_LT(lo.Y, mean.Y);
    EXPECT_GT(hi.Y, mean.Y);
    // The extremes lie 0.2 and -0.1 off the base, 0.3 apart. Their pull tilts a least-squares line
    // by -0.2 / 110, which brings the gap to about 0.296; the tolerance of 0.01 allows for that.
    EXPECT_NEAR(hi.Y - lo.Y, 0.3, 0.01);
}

TEST(FitLineTrimmed, PointsOnOneAbscissaFail) {
    // Three coincident points have no extent in either axis, so no direction can be derived and
    // the fit must throw.
    EXPECT_THROW(FitLineTrimmed({{1, 1}, {1, 1}, {1, 1}}, 0.67), FitError);
}

struct CircleCase {
    const char* name;
    double cx, cy, r;
    int n;
    CircleTest test;
};

class FitCircleTable : public testing::TestWithParam<CircleCase> {};

TEST_P(FitCircleTable, TrueCircleWithAGrossOutlier) {
    const CircleCase c = GetParam();
    std::vector<Pt> p = Circle(c.cx, c.cy, c.r, c.n);
    // The three-point case gets no outlier: index 3 would lie past its end, and a circle needs all
    // three points.
    if (c.n > 5) p[3].x += c.r * 0.3; // a gross outlier
    // The start centre is deliberately off, by 0.3 r in X and -0.2 r in Y; for the bore it is
    // (103, 78). The iteration has to find its way back to the true centre.
    const CircleFit f = FitCircleTrimmed(p, 0.67, {c.cx + 0.3 * c.r, c.cy - 0.2 * c.r}, c.test);
    // The coarse test stops earlier and is allowed a thousandth of the radius, 0.008 at r = 8. The
    // relative one must reach 1e-6 of the radius, 1e-5 at r = 10, and never less than 1e-6.
    const double tol = c.test == CircleTest::Coarse ? 1e-3 * c.r : 1e-6 * std::max(1.0, c.r);
    EXPECT_NEAR(f.CX, c.cx, tol);
    EXPECT_NEAR(f.CY, c.cy, tol);
    EXPECT_NEAR(f.R, c.r, tol);
    if (c.n > 5) {
        EXPECT_EQ(std::count(f.Kept.begin(), f.Kept.end(), 3), 0);
    }
}

// The test passes no angles to Circle, so each row, ArcCoarse included, is spread over a full
// turn.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitCircleTable,
    testing::Values(CircleCase{"Bore", 100, 80, 10, 40, CircleTest::Relative},
                    CircleCase{"CentreAtOrigin", 0, 0, 5, 30, CircleTest::Relative},
                    CircleCase{"ThreePoints", 12, -7, 3, 3, CircleTest::Relative},
                    CircleCase{"ArcCoarse", 150, 130, 8, 60, CircleTest::Coarse},
                    CircleCase{"PixelsFarOut", 320, 240, 80, 100, CircleTest::Relative}),
    [](const testing::TestParamInfo<CircleCase>& i) { return std::string(i.param.name); });

TEST(FitCircleTrimmed, AllDistancesEqualEndsWithEveryPointAndNoForm) {
    const CircleFit f =
        FitCircleTrimmed(Circle(0, 0, 2, 8), 0.67, {0.1, 0.1}, CircleTest::Relative);
    // The share alone would ask for 5.36 of 8 points. With residuals that differ by rounding at
    // most, there is nothing to trim and all 8 stay.
    EXPECT_EQ(f.Kept.size(), 8u);
    EXPECT_NEAR(f.Form, 0, 1e-9);
}

TEST(FitCircleTrimmed, ResultModesAddTheExtremeResiduals) {
    std::vector<Pt> p = Circle(0, 0, 10, 12);
    // Point 2, at 60 degrees, is pushed out from radius 10 to 10.5. It stays in the fit because
    // the keep share below is 1.0.
    p[2] = {10.5 * std::cos(6.283185307179586 * 2 / 12),
            10.5 * std::sin(6.283185307179586 * 2 / 12)};
    const CircleFit mean = FitCircleTrimmed(p, 1.0, {0, 0}, CircleTest::Relative, 0);
    const CircleFit outer = FitCircleTrimmed(p, 1.0, {0, 0}, CircleTest::Relative, 1);
    const CircleFit inner = FitCircleTrimmed(p, 1.0, {0, 0}, CircleTest::Relative, 2);
    EXPECT_GT(outer.R, mean.R);
    EXPECT_LT(inner.R, mean.R);
    // Mode 1 adds the largest residual to the mean radius and mode 2 the smallest, which is
    // negative. Their difference is therefore the full residual range, the same value as Form.
    EXPECT_NEAR(outer.R - inner.R, mean.Form, 1e-9);
}

TEST(FitCircleTrimmed, APointOnTheCentreFails) {
    // The start centre coincides with the first point. Its distance is zero, so it has no
    // direction from the centre, and the fit must throw.
    EXPECT_THROW(FitCircleTrimmed({{0, 0}, {1, 0}, {0, 1}}, 0.67, {0, 0}, CircleTest::Relative),
                 FitError);
}

// Points on one line: the Newton steps run off towards infinity and the fit
// ends in its error (within its bounded steps), never in a circle.
TEST(FitCircleTrimmed, PointsOnALineGiveNoCircle) {
    std::vector<Pt> p;
    for (int i = 0; i < 20; ++i)
        p.push_back({0.5 * i, 2 + 0.25 * i});
    // The start (3, 10) lies well off the line, which passes through (3, 3.5). Both stopping tests
    // have to end in the error.
    EXPECT_THROW(FitCircleTrimmed(p, 0.67, {3, 10}, CircleTest::Coarse), FitError);
    EXPECT_THROW(FitCircleTrimmed(p, 0.67, {3, 10}, CircleTest::Relative), FitError);
}

TEST(ThinEvenly, KeepsEndsAndSpreads) {
    std::vector<int> idx(2000);
    // Each value equals its own index, so the front and back checks show directly which positions
    // survived.
    for (int i = 0; i < 2000; ++i)
        idx[static_cast<size_t>(i)] = i;
    const auto t = ThinEvenly(idx, 999);
    ASSERT_EQ(t.size(), 999u);
    EXPECT_EQ(t.front(), 0);
    EXPECT_EQ(t.back(), 1999);
    // A list already below the limit keeps its size.
    EXPECT_EQ(ThinEvenly({1, 2, 3}, 999).size(), 3u);
}

namespace {

// Points of a circle between two angles, each off its radius by a fixed
// wobble of amplitude `amp`.
std::vector<Pt> Wobbly(double cx, double cy, double r, int n, double from, double to, double amp) {
    std::vector<Pt> p;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last point exactly on `to`, unlike Circle. It needs at least
        // two points.
        const double a = from + (to - from) * i / (n - 1);
        // The wobble is a formula of the index and not a random draw, so the input is
        // reproducible; its size never exceeds `amp`.
        const double e = amp * std::sin(7.3 * i + 0.4) * std::cos(2.1 * i);
        p.push_back({cx + (r + e) * std::cos(a), cy + (r + e) * std::sin(a)});
    }
    return p;
}

} // namespace

// The fit's results to the last bit, as the program has given them: a change
// of its arithmetic shows here before it moves a measured value.
TEST(FitCircleTrimmed, ResultsKeepEveryBit) {
    // The expected values are hexadecimal floating literals, which state the binary value without
    // decimal rounding. That is what lets the checks below use EXPECT_EQ in place of a tolerance.
    struct Case {
        std::vector<Pt> p;
        double keep;
        Pt start;
        CircleTest test;
        int16_t result;
        double cx, cy, r, sigma, form;
        int steps;
        size_t kept;
    } cases[] = {
        {Wobbly(100, 80, 10, 40, 0, 6.2, 0.01),
         0.67,
         {103, 78},
         CircleTest::Relative,
         0,
         0x1.8ffec69f34961p+6,
         0x1.3fff762610153p+6,
         0x1.3ff90762cae42p+3,
         0x1.b946e7ad6bd4fp-9,
         0x1.3c4ee1de77p-7,
         17,
         33},
        {Wobbly(-42.5, 17.25, 3.5, 25, 0.3, 1.4, 0.002),
         0.67,
         {-42, 17.5},
         CircleTest::Relative,
         1,
         -0x1.5400540d7cdf1p+5,
         0x1.14002a8fad327p+4,
         0x1.c0250c57a7924p+1,
         0x1.8980048f4bf1dp-11,
         0x1.0b1b6ef7ef4p-9,
         12,
         25},
        {Wobbly(150, 130, 8, 60, 1, 4, 0.05),
         0.67,
         {151, 131},
         CircleTest::Coarse,
         2,
         0x1.2bfb208b829bdp+7,
         0x1.0401ef3579536p+7,
         0x1.fe2be0cb45717p+2,
         0x1.dc8b277e16ce5p-7,
         0x1.70940adf68f8p-5,
         16,
         44},
        {Wobbly(320, 240, 80, 100, 0, 6.28, 0.3),
         1.0,
         {300, 250},
         CircleTest::Relative,
         0,
         0x1.3ff19ee1d8903p+8,
         0x1.dff7d5d22568fp+7,
         0x1.4021194f6e62ap+6,
         0x1.53c366cadb7f4p-2,
         0x1.a18e48344852p+1,
         3,
         100},
    };
    cases[0].p[5].x += 3;
    // This case keeps everything, so the moved point stays in. It sits near 3.17 rad, where a
    // shift in Y runs mostly along the circle, and Form comes to about 3.26 although the shift is
    // 20.
    cases[3].p[50].y -= 20;
    for (const Case& c : cases) {
        const CircleFit f = FitCircleTrimmed(c.p, c.keep, c.start, c.test, c.result);
        // The expected centre X is printed with each failure to tell which row it came from.
        EXPECT_EQ(f.CX, c.cx) << c.cx;
        EXPECT_EQ(f.CY, c.cy) << c.cx;
        EXPECT_EQ(f.R, c.r) << c.cx;
        EXPECT_EQ(f.Sigma, c.sigma) << c.cx;
        EXPECT_EQ(f.Form, c.form) << c.cx;
        EXPECT_EQ(f.NewtonSteps, c.steps) << c.cx;
        EXPECT_EQ(f.Kept.size(), c.kept) << c.cx;
    }
}
