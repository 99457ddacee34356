#include "imagetools/ToolGeometry.h"

#include <gtest/gtest.h>

#include "platform/basic/Pi.h"
#include <cmath>

using namespace imagetools;

namespace {}

TEST(ToolGeometry, AnglesOfDirections) {
    struct Case {
        float x1, y1, x2, y2;
        double atnExp, dirAngle;
    } cases[] = {
        {0, 0, 0, 5, platform::basic::kPi / 2, platform::basic::kPi / 2},
        {0, 0, 0, -5, 3 * platform::basic::kPi / 2, -platform::basic::kPi / 2},
        {0, 0, 5, 0, 0, 0},
        {0, 0, -5, 0, platform::basic::kPi, platform::basic::kPi},
        {0, 0, 5, 5, platform::basic::kPi / 4, platform::basic::kPi / 4},
        {0, 0, -5, 5, 3 * platform::basic::kPi / 4, 3 * platform::basic::kPi / 4},
        {0, 0, -5, -5, 5 * platform::basic::kPi / 4, -3 * platform::basic::kPi / 4},
        {0, 0, 5, -5, 7 * platform::basic::kPi / 4, -platform::basic::kPi / 4},
        {3, 3, 3, 3, platform::basic::kPi / 2, -platform::basic::kPi / 2}, // equal points
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AtnExp(c.x1, c.y1, c.x2, c.y2), c.atnExp, 1e-6) << c.x2 << "," << c.y2;
        EXPECT_NEAR(LineDirAngle(c.x1, c.y1, c.x2, c.y2), c.dirAngle, 1e-6) << c.x2 << "," << c.y2;
        float a = 0;
        CalPtAngle({c.x1, c.y1}, {c.x2, c.y2}, a);
        EXPECT_EQ(a, LineDirAngle(c.x1, c.y1, c.x2, c.y2));
    }
    struct Acos {
        float x, y;
        double expected;
    } acos[] = {{0, 0, 0},
                {-1, 0, platform::basic::kPi},
                {1, -1, 7 * platform::basic::kPi / 4},
                {0, -1, 3 * platform::basic::kPi / 2},
                {0, 2, platform::basic::kPi / 2},
                {-1, -1, 5 * platform::basic::kPi / 4}};
    for (const Acos& c : acos)
        EXPECT_NEAR(Arccos(c.x, c.y), c.expected, 1e-6) << c.x << "," << c.y;
}

TEST(ToolGeometry, ArcSpanAndTurnSide) {
    struct Span {
        float a1, a2;
        int16_t small;
    } spans[] = {{0.2f, 0.7f, -1}, {0.2f, 0.71f, 0}, {6.0f, 0.2f, -1}, {0.7f, 0.2f, 0}};
    for (const Span& s : spans)
        EXPECT_EQ(ArcSpanTooSmall(s.a1, s.a2), s.small) << s.a1 << " " << s.a2;
    struct Turn {
        float x2, y2;
        int16_t clockwise;
    } turns[] = {{20, 0, -1}, {-10, 0, -1},    {0, 10, -1},
                 {0, -10, 0}, {5, -0.001f, 0}, {5, 0.001f, -1}};
    for (const Turn& t : turns) {
        int16_t r = 7;
        IsClockwiseTurn(0, 0, 10, 0, t.x2, t.y2, r);
        EXPECT_EQ(r, t.clockwise) << t.x2 << "," << t.y2;
    }
}

TEST(ToolGeometry, LineCoefficientsAndCrossing) {
    struct Case {
        float x1, y1, x2, y2, k, m;
    } cases[] = {{5, 1, 5, 9, 0, 0}, {0, 0, 2, 2, 1, 0}, {1, 3, 3, 7, 2, 1}};
    for (const Case& c : cases) {
        float k = -9, m = -9;
        CalLineCoef(c.x1, c.y1, c.x2, c.y2, k, m);
        EXPECT_FLOAT_EQ(k, c.k);
        EXPECT_FLOAT_EQ(m, c.m);
    }
    float x = 0, y = 0;
    CalCrossPoint(2, 1, -1, 7, x, y); // y = 2x + 1 meets y = -x + 7 at (2, 5)
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(y, 5);
}

TEST(ToolGeometry, FieldPoints) {
    struct Case {
        PtF p1, p2, p3, p4, p10;
    } cases[] = {
        // Base to the right: the figure angle is 2 pi, not 0, and the general
        // branch still finds the foot.
        {{100, 100}, {150, 100}, {120, 140}, {120, 100}, {100, 140}},
        // Base to the left: the horizontal special case.
        {{100, 100}, {50, 100}, {80, 130}, {80, 100}, {100, 130}},
        // Vertical base.
        {{100, 100}, {100, 50}, {130, 80}, {100, 80}, {130, 100}},
        // Oblique base (45 degrees): foot of (100, 0) on y = x is (50, 50).
        {{0, 0}, {30, 30}, {100, 0}, {50, 50}, {50, -50}},
    };
    for (const Case& c : cases) {
        ShapePoints p{};
        p[1] = c.p1, p[2] = c.p2, p[3] = c.p3;
        CalFieldPoint(p);
        EXPECT_NEAR(p[4].x, c.p4.x, 1e-3);
        EXPECT_NEAR(p[4].y, c.p4.y, 1e-3);
        EXPECT_NEAR(p[10].x, c.p10.x, 1e-3);
        EXPECT_NEAR(p[10].y, c.p10.y, 1e-3);
        // Mirror points and the axis ends at the radii along P1 -> P10.
        EXPECT_NEAR(p[6].x, 2 * c.p1.x - c.p2.x, 1e-3);
        EXPECT_NEAR(p[8].y, 2 * c.p1.y - p[4].y, 1e-3);
        const double w = std::hypot(c.p10.x - c.p1.x, c.p10.y - c.p1.y);
        const double r1 = std::hypot(c.p2.x - c.p1.x, c.p2.y - c.p1.y);
        EXPECT_NEAR(std::hypot(p[11].x - c.p1.x, p[11].y - c.p1.y), r1, 1e-3);
        EXPECT_NEAR(std::hypot(p[13].x - c.p1.x, p[13].y - c.p1.y), w + r1, 1e-3);
    }
    // P3 on the base line: no width, the axis points collapse.
    ShapePoints p{};
    p[1] = {100, 100}, p[2] = {150, 100}, p[3] = {130, 100};
    CalFieldPoint(p);
    EXPECT_NEAR(p[10].x, 100, 1e-3);
    EXPECT_NEAR(p[10].y, 100, 1e-3);
    for (int i : {11, 12, 13, 14}) {
        EXPECT_NEAR(p[i].x, 100, 1e-3) << i;
        EXPECT_NEAR(p[i].y, 100, 1e-3) << i;
    }
}

TEST(ToolGeometry, DoubleRectanglePoints) {
    auto run = [](PtF p1, PtF p2, PtF p3) {
        ShapePoints p{};
        p[1] = p1, p[2] = p2, p[3] = p3;
        CalDoubleRectPoint(p);
        return p;
    };
    auto at = [](const PtF& p, float x, float y) { return p.x == x && p.y == y; };
    // Outer (0, 0) - (100, 60), inner at half size.
    ShapePoints p = run({0, 0}, {75, 15}, {100, 60});
    EXPECT_TRUE(at(p[4], 100, 0));
    EXPECT_TRUE(at(p[7], 0, 60));
    EXPECT_TRUE(at(p[5], 25, 45));
    EXPECT_TRUE(at(p[6], 75, 45));
    EXPECT_TRUE(at(p[8], 25, 15));
    EXPECT_TRUE(at(p[9], 50, 0));
    EXPECT_TRUE(at(p[10], 100, 30));
    EXPECT_TRUE(at(p[11], 50, 60));
    EXPECT_TRUE(at(p[12], 0, 30));
    EXPECT_TRUE(at(p[13], 50, 0)); // cross lines on the larger (first) rectangle
    EXPECT_TRUE(at(p[16], 0, 30));
    // Inner given larger: the cross lines join the second rectangle's sides.
    p = run({25, 15}, {100, 0}, {75, 45});
    EXPECT_TRUE(at(p[13], 50, 0));   // between P2 (100, 0) and P8 (0, 0)
    EXPECT_TRUE(at(p[14], 100, 30)); // between P2 and P6 (100, 60)
    // P2 at the centre: both rectangles collapse onto P1-P3.
    p = run({0, 0}, {50, 30}, {100, 60});
    EXPECT_TRUE(at(p[4], 50, 30));
    EXPECT_TRUE(at(p[5], 50, 30));
    EXPECT_TRUE(at(p[7], 50, 30));
    EXPECT_TRUE(at(p[6], 100, 60));
    EXPECT_TRUE(at(p[8], 0, 0));
    // P1 = P3: every point becomes P1.
    p = run({10, 20}, {40, 40}, {10, 20});
    for (int i = 2; i <= 16; ++i)
        EXPECT_TRUE(at(p[i], 10, 20)) << i;
}
