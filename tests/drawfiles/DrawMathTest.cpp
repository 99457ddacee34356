/*
 * Checks the drawing geometry helpers and the number formatters against fixed inputs and results.
 * Several geometry functions write their result back into their arguments, so those tests pass
 * variables and inspect them afterwards. The formatters are compared character by character, since
 * their differences lie in trailing zeros, signs and exponents. No test depends on another.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <cmath>

#include "drawfiles/DrawMath.h"
#include "drawfiles/NumberForms.h"

using namespace drawfiles;

// Angles run from 0 up to a full turn, so straight down is three quarters of a turn, not a
// negative angle. The axis cases compare exactly: 1.570796326794895 is not the double nearest to
// pi/2, so std::atan2 would fail here.
TEST(DrawMath, PolarAngleUsesTheModulesConstants) {
    EXPECT_EQ(CalPolarAngle(0, 0), 0);
    EXPECT_EQ(CalPolarAngle(0, 5), 1.570796326794895);
    EXPECT_EQ(CalPolarAngle(0, -5), 4.712388980384685);
    EXPECT_EQ(CalPolarAngle(-1, 0), 3.14159265358979);
    EXPECT_NEAR(CalPolarAngle(1, -1), 5.497787, 1e-6);
}

TEST(DrawMath, CrossProductReplacesTheFirstVector) {
    float a1 = 1, a2 = 0, a3 = 0;
    CrossProduct(a1, a2, a3, 0, 1, 0);
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(a2, 0);
    EXPECT_EQ(a3, 1);
}

// 0.99999995 rounds to 1.000000, giving angle 0, and the rounded value is written back to the
// argument.
TEST(DrawMath, ArcCosRoundsToSixDecimalsFirst) {
    double v = 0.99999995;
    EXPECT_EQ(CalArcCos(v), 0);
    EXPECT_EQ(v, 1.0);
    double down = -1;
    EXPECT_EQ(CalArcCos(down), 3.1415927f);
    double half = 0.5;
    EXPECT_NEAR(CalArcCos(half), std::acos(0.5), 1e-4);
}

TEST(DrawMath, WorkSystemTurnsAndShifts) {
    WorkSystem w;
    w.OrgX = 10, w.OrgY = 20, w.OrgZ = 0;
    w.XL = 0, w.XM = 1, w.XN = 0; // work X along machine Y
    float x = 10, y = 25, z = 3;
    w.PointToWork(x, y, z);
    EXPECT_FLOAT_EQ(x, 5);
    // Less the origin the point is (0, 5); its 5 along machine Y becomes work X.
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(z, 3);
    float dx = 1, dy = 0, dz = 0;
    // A direction is only turned, never shifted by the origin: machine X points along negative
    // work Y.
    w.DirToWork(dx, dy, dz);
    EXPECT_FLOAT_EQ(dx, 0);
    EXPECT_FLOAT_EQ(dy, -1);
}

TEST(NumberForms, TablesOfTheWrittenTexts) {
    // At most four decimals, at least one, and no minus sign on a value that rounds to zero.
    const std::pair<float, const char*> fixed[] = {
        {12.5f, "12.5"},     {3, "3.0"},         {0.70710678f, "0.7071"}, {-41.25f, "-41.25"},
        {1234.5f, "1234.5"}, {-0.00001f, "0.0"}, {-0.0f, "0.0"},          {0, "0.0"}};
    for (const auto& [v, text] : fixed)
        EXPECT_EQ(Fixed4(v), text) << v;
    // The values as the windows show them, before their rounding to the
    // decimals shown, and half of them exactly: half of 11.9999 is not 5.9999.
    const std::tuple<float, const char*, const char*> shown[] = {
        {12.5f, "12.5", "6.25"},
        {3, "3.0", "1.5"},
        {-41.25f, "-41.25", "-20.625"},
        {11.9999f, "11.9999", "5.99995"},
        {20.00005f, "20.00005", "10.000025"},
        {0.70710678f, "0.7071068", "0.3535534"},
        {1.1920929e-07f, "0.0000001192093", "0.00000005960465"},
        {123456.7f, "123456.7", "61728.35"},
        {-0.0f, "0.0", "0.0"},
        {0, "0.0", "0.0"}};
    for (const auto& [v, text, half] : shown) {
        EXPECT_EQ(ShownDigits(v), text) << v;
        EXPECT_EQ(HalfOfShown(v), half) << v;
    }
    // Takes a double at full precision, so an angle just under 360 must not become 360.0.
    EXPECT_EQ(FixedText(359.99999999999994), "359.99999999999994");
    EXPECT_EQ(FixedText(270), "270.0");
    // A blank takes the place of the missing minus sign.
    EXPECT_EQ(Padded("12.5"), " 12.5 ");
    EXPECT_EQ(Padded("-0.5"), "-0.5 ");
    const std::pair<float, const char*> plain[] = {{100, "100"},
                                                   {0, "0"},
                                                   {-0.0f, "0"},
                                                   {0.5f, "0.5"},
                                                   {-0.70710678f, "-0.7071068"},
                                                   {1.1920929e-07f, "1.192093E-07"}};
    for (const auto& [v, text] : plain)
        EXPECT_EQ(PlainSingle(v), text) << v;
    // Rounds to four decimals too, but whole results lose the point: 2.00004 gives "2".
    const std::pair<float, const char*> four[] = {
        {12.345678f, "12.3457"}, {2.00004f, "2"}, {-0.5f, "-0.5"}, {-0.00004f, "0"}};
    for (const auto& [v, text] : four)
        EXPECT_EQ(FourDecimal(v), text) << v;
}
