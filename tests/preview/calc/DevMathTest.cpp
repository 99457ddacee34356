// The deviation curve's computations against the worked examples: the
// deviation of a point per element kind, the element frames, the arc's
// angles, the scale of a point element, the drawing order and the texts.
#include <gtest/gtest.h>

#include <cmath>

#include "preview/devcurve/DevMath.h"

using namespace preview;

namespace {

// One row of the deviation table. The three results are compared within tol, so a tol of 0 asks
// for the exact value.
struct TolCase {
    const char* name;
    DevNominal nom;
    std::array<float, 3> point;
    std::array<float, 3> expected;
    float tol;
};

DevNominal Nom(const char* kind) {
    DevNominal n;
    n.Kind = kind;
    return n;
}

} // namespace

// The deviation is the vector from the nearest nominal point to the measured one. On the circle of
// radius 5 the point (0, -4) belongs to (0, -5), which gives (0, 1): the sign follows the axes,
// not inside or outside. A point element leaves z out, so its height of 4 gives 0.
TEST(DevTolerance, DeviationPerKind) {
    DevNominal circle = Nom("CI");
    circle.Diameter = 10;
    DevNominal line = Nom("LI");
    // The foot of (0, 2) on this 45 degree line is (1, 1), hence the deviation (-1, 1).
    line.LiEndX = 10, line.LiEndY = 10;
    DevNominal alongY = Nom("LI");
    alongY.LiEndY = 10; // no slope, a direction all the same
    DevNominal sphere = Nom("SP");
    sphere.Diameter = 20;
    DevNominal cone = Nom("CO");
    // The radius is 10 at z 0 and the half angle 45 degrees, so a point 1 outside lies 0.7071 from
    // the surface, measured at right angles to it. Split into x and z that is 0.5 each.
    cone.Diameter = 20, cone.ConeAngle = float(kDevPi / 2);
    DevNominal ellipse = Nom("EL");
    ellipse.AxisA = 20, ellipse.AxisB = 10;
    DevNominal flat = Nom("EL");
    // The axes are full lengths, so half of A is 10. With B this small the result is that of a
    // stretch of the x axis: (12, 0.1) is measured from the end (10, 0), which gives (2, 0.1).
    flat.AxisA = 20, flat.AxisB = 0.0004f;
    const TolCase cases[] = {
        {"circle outside", circle, {6, 0, 0}, {1, 0, 0}, 1e-6f},
        {"circle inside below", circle, {0, -4, 0}, {0, 1, 0}, 1e-6f},
        {"line", line, {0, 2, 0}, {-1, 1, 0}, 1e-6f},
        {"line along Y", alongY, {2, 3, 0}, {2, 0, 0}, 1e-6f},
        {"plane", Nom("PL"), {3, 4, 0.02f}, {0, 0, 0.02f}, 1e-7f},
        {"sphere", sphere, {0, 0, 10.5f}, {0, 0, 0.5f}, 1e-6f},
        {"cone", cone, {11, 0, 0}, {0.5f, 0, 0.5f}, 1e-5f},
        {"ellipse", ellipse, {10.5f, 0, 0}, {0.5f, 0, 0}, 1e-3f},
        {"ellipse B below 0.0005", flat, {12, 0.1f, 0}, {2, 0.1f, 0}, 1e-5f},
        {"point", Nom("PT"), {0.3f, -0.2f, 4}, {0.3f, -0.2f, 0}, 0},
    };
    for (const TolCase& c : cases) {
        // No row expects 9, so an output that Tolerance leaves unset shows up as a failure.
        float dx = 9, dy = 9, dz = 9;
        Tolerance(c.nom, c.point[0], c.point[1], c.point[2], dx, dy, dz);
        EXPECT_NEAR(dx, c.expected[0], c.tol) << c.name;
        EXPECT_NEAR(dy, c.expected[1], c.tol) << c.name;
        EXPECT_NEAR(dz, c.expected[2], c.tol) << c.name;
    }
    // A kind without a rule leaves the out-parameters as they were.
    float dx = 7, dy = 8, dz = 9;
    Tolerance(Nom("CU"), 1, 2, 3, dx, dy, dz);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dz, 9);
}

// A point at the centre of a circle or sphere has no radial direction, and a line without length
// has no direction at all. The height 3 does not help the circle, where x and y alone count.
TEST(DevTolerance, DegenerateCasesFail) {
    DevNominal circle = Nom("CI");
    circle.Diameter = 10;
    DevNominal still = Nom("LI"); // both end points alike
    DevNominal cone = Nom("CO");
    cone.Diameter = 20; // apex angle 0
    DevNominal sphere = Nom("SP");
    sphere.Diameter = 4;
    float dx, dy, dz;
    EXPECT_THROW(Tolerance(circle, 0, 0, 3, dx, dy, dz), DevCalcError);
    EXPECT_THROW(Tolerance(still, 1, 2, 0, dx, dy, dz), DevCalcError);
    EXPECT_THROW(Tolerance(cone, 11, 0, 0, dx, dy, dz), DevCalcError);
    EXPECT_THROW(Tolerance(sphere, 0, 0, 0, dx, dy, dz), DevCalcError);
}

// The frame of an axis along each of the six directions: Z is the axis,
// X and Y have length 10, and all three are at right angles, right-handed.
TEST(DevFrame, AxisFramesAreOrthonormalAndRightHanded) {
    const std::array<float, 3> axes[] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                         {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& a : axes) {
        SCOPED_TRACE(testing::Message() << a[0] << "," << a[1] << "," << a[2]);
        float theta, phil;
        DevMatrix f{};
        CalObjectVector(a[0], a[1], a[2], theta, phil, f);
        EXPECT_FLOAT_EQ(f[0][3], 10);
        EXPECT_FLOAT_EQ(f[1][3], 10);
        EXPECT_FLOAT_EQ(f[2][3], 1);
        auto dot = [&](int i, int j) {
            return double(f[i][0]) * f[j][0] + double(f[i][1]) * f[j][1] +
                   double(f[i][2]) * f[j][2];
        };
        EXPECT_NEAR(dot(0, 1), 0, 1e-5);
        EXPECT_NEAR(dot(0, 2), 0, 1e-5);
        EXPECT_NEAR(dot(1, 2), 0, 1e-5);
        // X x Y points along Z.
        const double cz[3] = {double(f[0][1]) * f[1][2] - double(f[0][2]) * f[1][1],
                              double(f[0][2]) * f[1][0] - double(f[0][0]) * f[1][2],
                              double(f[0][0]) * f[1][1] - double(f[0][1]) * f[1][0]};
        // X and Y are 10 long each, so their cross product is 100 long and the division brings it
        // back to a unit axis. A left-handed frame would give the axis with its sign turned.
        EXPECT_NEAR(cz[0] / 100, a[0], 1e-5);
        EXPECT_NEAR(cz[1] / 100, a[1], 1e-5);
        EXPECT_NEAR(cz[2] / 100, a[2], 1e-5);
        // A point 3 along the axis and 2 off it converts to z 3, radius 2.
        float xt, yt, zt;
        const std::array<float, 3> origin{5, 6, 7};
        // Row 0 divided by 10 is a unit vector, so the point lies 2 along X. The conversion has to
        // take off the origin and the row's length; with the length left in, x would be 20.
        ConvertMeasureCToObjectC(f, origin, 5 + 3 * a[0] + 2 * f[0][0] / 10,
                                 6 + 3 * a[1] + 2 * f[0][1] / 10, 7 + 3 * a[2] + 2 * f[0][2] / 10,
                                 xt, yt, zt);
        EXPECT_NEAR(xt, 2, 1e-5);
        EXPECT_NEAR(yt, 0, 1e-5);
        EXPECT_NEAR(zt, 3, 1e-5);
    }
    float theta, phil;
    DevMatrix f{};
    CalObjectVector(0, 0, 1, theta, phil, f);
    EXPECT_EQ(theta, 0);
    EXPECT_EQ(phil, 0);
    EXPECT_FLOAT_EQ(f[0][0], 10);
    EXPECT_FLOAT_EQ(f[1][1], 10);
    // theta runs through a full turn in the XY plane and phil is the tilt from +Z, so -Y lies at
    // 270 degrees, not at -90, with a tilt of 90.
    CalObjectVector(0, -1, 0, theta, phil, f);
    EXPECT_FLOAT_EQ(theta, float(3 * kDevPi / 2));
    EXPECT_FLOAT_EQ(phil, float(kDevPi / 2));
}

TEST(DevFrame, PlaneFrameConvertsBothWays) {
    DevMatrix f{}, inv{};
    CalObjectVectorPlandEl(0, 0, 1, 1, 0, 0, f);
    CalMeasureVectorPlandEl(f, inv);
    float x, y, z;
    ConvertMeasureCToObjectC(f, {10, 20, 30}, 12, 23, 30.5f, x, y, z);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(y, 3);
    EXPECT_FLOAT_EQ(z, 0.5f);
    // The way back takes no origin: a deviation is a difference of two points, so it is turned but
    // not moved.
    ConvertObjectcToMeasuCPlandEl(inv, 0.1f, -0.2f, 0.3f, x, y, z);
    EXPECT_FLOAT_EQ(x, 0.1f);
    EXPECT_FLOAT_EQ(y, -0.2f);
    EXPECT_FLOAT_EQ(z, 0.3f);
    // A tilted plane: the normal's deviation comes back along the normal.
    const float c = float(std::sqrt(0.5));
    CalObjectVectorPlandEl(0, -c, c, 1, 0, 0, f);
    CalMeasureVectorPlandEl(f, inv);
    ConvertObjectcToMeasuCPlandEl(inv, 0, 0, 1, x, y, z);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -c, 1e-6);
    EXPECT_NEAR(z, c, 1e-6);
}

TEST(DevFrame, RotationsAndRadians) {
    float x, y, z;
    DevRotatePoint(1.5f, -2, 3, x, y, z, 0, 0);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 3);
    // The last angle turns about Y, +X towards -Z; the one before it turns about Z, +X towards +Y.
    // TransitionEX turns about Y in the same sense, so +Z goes to +X.
    DevRotatePoint(1, 0, 0, x, y, z, 0, float(kDevPi / 2));
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(z, -1, 1e-6);
    DevRotatePoint(1, 0, 0, x, y, z, float(kDevPi / 2), 0);
    EXPECT_NEAR(y, 1, 1e-6);
    TransitionEX(0, 0, 1, x, y, z, 0, kDevPi / 2);
    EXPECT_NEAR(x, 1, 1e-6);
    EXPECT_NEAR(z, 0, 1e-6);
    EXPECT_FLOAT_EQ(float(fnrad(180)), float(kDevPi));
}

TEST(DevArc, StartAndEndAngles) {
    const struct {
        float x, y;
        double start;
    } cases[] = {{1, 0, 0},
                 {0, 1, kDevPi / 2},
                 {-1, 0, kDevPi},
                 {0, -1, 3 * kDevPi / 2},
                 {1, -1, 7 * kDevPi / 4},
                 {-1, -1, 5 * kDevPi / 4}};
    for (const auto& c : cases) {
        float s = -1, e = -1;
        // The third argument is the sweep added to the start angle, and an end beyond a full turn
        // is reduced by one. From 7 pi / 4 (5.498) a sweep of 1 reaches 6.498, and less 6.283 that
        // is 0.215.
        ASSERT_TRUE(arc_angle(c.x, c.y, 1, s, e));
        EXPECT_NEAR(s, c.start, 1e-6) << c.x << "," << c.y;
        EXPECT_NEAR(e, c.start + 1 > kDevTwoPi ? c.start + 1 - kDevTwoPi : c.start + 1, 1e-5);
    }
    float s = 0, e = 0;
    arc_angle(-1, 0, float(3 * kDevPi / 2), s, e);
    EXPECT_NEAR(e, kDevPi / 2, 1e-6); // 5 pi / 2 less a turn
    float keepS = 0.25f, keepE = 0.5f;
    EXPECT_FALSE(arc_angle(0, 0, 1, keepS, keepE));
    EXPECT_EQ(keepS, 0.25f);
    EXPECT_EQ(keepE, 0.5f);
}

TEST(DevScaleCalc, PointScaleFromTheFirstTenPoints) {
    DevPointTable t;
    for (auto [x, y] : {std::pair{3.f, 1.f}, {-1.f, -4.f}, {2.f, 2.f}})
        t.Cols.push_back({0, x, y, 0});
    float scale = 1e9f;
    CalScale(t, 3, scale);
    EXPECT_FLOAT_EQ(scale, 93.75f);
    // An eleventh point farther out does not count.
    for (int i = 0; i < 7; ++i)
        t.Cols.push_back({0, 1, 1, 0});
    t.Cols.push_back({0, 100, 0, 0});
    scale = 1e9f;
    CalScale(t, 10, scale);
    EXPECT_FLOAT_EQ(scale, 93.75f);
    // A point exactly on the element's position has no scale.
    t.Cols[2] = {0, 0, 0, 0};
    // One such point among the three is enough to fail, although the other two are off the
    // position.
    EXPECT_THROW(CalScale(t, 3, scale), DevCalcError);
}

// The order lists the points' original numbers, counted from 1, behind a filler 0. The full circle
// starts at point 5, the leftmost of the upper half, reaches point 1 at the right and comes back
// below through 8, 7 and 6. The y of 0.001 keeps both end points in the upper half.
TEST(DevOrder, CircleAndLineOrders) {
    const struct {
        const char* name;
        std::vector<std::pair<float, float>> pts;
        std::vector<int16_t> order;
    } cases[] = {
        // Counter-clockwise from +x: the upper half by ascending x, then the
        // lower half by descending x (clockwise from the leftmost upper).
        {"full circle",
         {{1, 0.001f},
          {0.7f, 0.7f},
          {0, 1},
          {-0.7f, 0.7f},
          {-1, 0.001f},
          {-0.7f, -0.7f},
          {0, -1},
          {0.7f, -0.7f}},
         {0, 5, 4, 3, 2, 1, 8, 7, 6}},
        {"lower arc", {{-1, -0.1f}, {0, -1}, {1, -0.1f}}, {0, 3, 2, 1}},
        {"upper arc", {{1, 0.1f}, {0, 1}, {-1, 0.1f}}, {0, 3, 2, 1}},
        {"one point", {{1, 1}}, {0, 1}},
    };
    for (const auto& c : cases) {
        DevPointTable t;
        for (auto [x, y] : c.pts)
            t.Cols.push_back({0, x, y, 9});
        std::vector<int16_t> order;
        CiCompare(t, order);
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(t.At(3, 1), 9); // z stays
    }
    DevPointTable line;
    for (float x : {4.f, 3.f, 2.f, 1.f})
        line.Cols.push_back({0, x, 0, 0});
    std::vector<int16_t> order;
    // LiCompare sorts by ascending x and reorders the table as well: point 1 has x 4 before the
    // call and x 1 after it.
    LiCompare(line, order);
    EXPECT_EQ(order, (std::vector<int16_t>{0, 4, 3, 2, 1}));
    EXPECT_EQ(line.At(1, 1), 1);
}

TEST(DevTexts, StatusPanels) {
    std::array<float, 13> d{};
    d[1] = 1234.5678f, d[2] = -3, d[3] = 0.0006f;
    auto p = ElementPanels("PT", d, '.');
    EXPECT_EQ(p[1], "X:1234.568");
    EXPECT_EQ(p[2], "Y:-3.000");
    EXPECT_EQ(p[3], "Z:0.001");
    EXPECT_EQ(p[4], "");
    // d[10] is a diameter, shown halved as the radius. d[11] is an angle in radians, shown in
    // degrees without a minus sign: -1.5708 is -90 and shows as 270.0, while 0.5 is 28.648 and
    // shows as 28.6.
    d[10] = 20, d[11] = -1.5708f;
    p = ElementPanels("AR", d, '.');
    EXPECT_EQ(p[7], "R:10.000");
    EXPECT_EQ(p[8], "A:270.0");
    d[11] = 0.5f;
    EXPECT_EQ(ElementPanels("AR", d, '.')[8], "A:28.6");
    d[4] = 25, d[5] = 0.002f;
    p = ElementPanels("SP", d, '.');
    EXPECT_EQ(p[4], "D:25.000");
    EXPECT_EQ(p[7], "F:0.002");
    EXPECT_EQ(p[5], "");
    EXPECT_EQ(ElementPanels("PL", d, '.')[12].substr(0, 2), "F:");
}

TEST(DevTexts, RatioAndMagnification) {
    EXPECT_EQ(RatioText(20, 5, '.'), " 12");
    EXPECT_DOUBLE_EQ(RatioValue(" 12", '.', false), 12);
    EXPECT_NEAR(RatioValue(" 12", '.', true), 0.4724, 1e-4);
    EXPECT_EQ(RatioText(12.5, 5, ','), " 7,5");
    EXPECT_DOUBLE_EQ(RatioValue(" 7,5", ',', false), 7.5);
    const struct {
        const char* text;
        double value;
    } mags[] = {{"", 0}, {"abc", 0}, {"0", 0}, {"-1", -1}, {"0.5x", 0.5}, {" 3 ", 3}};
    for (const auto& m : mags)
        EXPECT_DOUBLE_EQ(MagnificationInput(m.text), m.value) << m.text;
}

TEST(DevTexts, ReadoutTexts) {
    const std::array<float, 3> p{1.5f, -2, 0}, d{0, -0.00123f, 0.5f};
    EXPECT_EQ(ReadoutText(1, p, d, "   0.000   ", '.'), "(1.500,-2.000,0.000)");
    EXPECT_EQ(ReadoutText(2, p, d, "   0.000   ", '.'), "(0.000,-0.001,0.500)");
    // One decimal turns -0.00123 into -0,0: the minus sign stays. With a decimal comma the same
    // character separates the values and marks their decimals.
    EXPECT_EQ(ReadoutText(3, p, d, " 0.0 ", ','), "[(1,5,-2,0,0,0),(0,0,-0,0,0,5)]");
    EXPECT_EQ(ReadoutText(4, p, d, "0.0", '.'), "");
}
