#include <gtest/gtest.h>

#include <cmath>

#include "autotools/Calibration.h"
#include "optics/ImageToStage.h"
#include "platform/basic/Basic.h"

using namespace optics;

namespace {

LensCalibration Cal(double kx, double ky, double angle, float rx, float ry) {
    LensCalibration c;
    c.ScaleLength = (std::abs(kx) + std::abs(ky)) / 2;
    c.ScaleLengthX = kx;
    c.ScaleLengthY = ky;
    c.ScaleAngle = angle;
    c.SaveROx = rx;
    c.SaveROy = ry;
    return c;
}

// The same calibration as the automatic tools convert with, in 64 bits.
autotools::ImageCalibration Tools(const LensCalibration& c, ReferencePoint cross) {
    autotools::ImageCalibration t;
    t.ScaleLength = c.ScaleLength;
    t.ScaleLengthX = c.ScaleLengthX;
    t.ScaleLengthY = c.ScaleLengthY;
    t.ScaleAngle = c.ScaleAngle;
    t.SaveROx = c.SaveROx;
    t.SaveROy = c.SaveROy;
    t.CrossX = cross.Cx;
    t.CrossY = cross.Cy;
    return t;
}

} // namespace

TEST(ImageToStage, WorkedExamplesBothWays) {
    const ReferencePoint cross{320, 240};
    {
        // Y of the image runs down, Y of the stage up: ky -100.
        const LensCalibration c = Cal(100, -100, 0, 10, 20);
        float x = 420, y = 140;
        PixelToPosi(c, cross, x, y);
        EXPECT_FLOAT_EQ(x, 11);
        EXPECT_FLOAT_EQ(y, 21);
        double xd = 420, yd = 140;
        Tools(c, cross).PixelToPosiD(xd, yd);
        EXPECT_DOUBLE_EQ(xd, 11);
        EXPECT_DOUBLE_EQ(yd, 21);
        Tools(c, cross).PosiToPixelD(xd, yd);
        EXPECT_NEAR(xd, 420, 1e-12);
        EXPECT_NEAR(yd, 140, 1e-12);
    }
    {
        // A quarter turn: the image +x offset lies along stage +y.
        const LensCalibration c = Cal(1, 1, M_PI / 2, 0, 0);
        double x = 321, y = 240;
        Tools(c, cross).PixelToPosiD(x, y);
        EXPECT_NEAR(x, 0, 1e-12);
        EXPECT_NEAR(y, 1, 1e-12);
        Tools(c, cross).PosiToPixelD(x, y);
        EXPECT_NEAR(x - 320, 1, 1e-12);
        EXPECT_NEAR(y - 240, 0, 1e-12);
    }
}

// Without a scale the image tools work in pixels: every conversion of theirs
// leaves its values as they are.
TEST(ImageToStage, WithoutScaleNothingIsConverted) {
    LensCalibration c = Cal(5, 5, 0.3, 7, 9);
    c.ScaleLength = 0;
    const ReferencePoint cross{300, 200};
    float x = 310, y = 190;
    PixelToPosi(c, cross, x, y);
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 190);
    const autotools::ImageCalibration tools = Tools(c, cross);
    double xd = 310, yd = 190;
    tools.PixelToPosiD(xd, yd);
    EXPECT_EQ(xd, 310);
    EXPECT_EQ(yd, 190);
    tools.PosiToPixelD(xd, yd);
    EXPECT_EQ(xd, 310);
    EXPECT_EQ(yd, 190);
    double dx = 3, dy = 4;
    tools.PosiToPixelDelta(dx, dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 4);
    float mx = 310, my = 190;
    PixelMirYToPosi(c, cross, mx, my);
    EXPECT_EQ(mx, 310);
    EXPECT_EQ(my, 210);
}

TEST(ImageToStage, RoundTripsMovedCrossDeltaAndPrecision) {
    const LensCalibration c = Cal(20.04, -19.97, -0.0012, 123.456f, 78.9f);
    // The mirrored pair returns the starting pixel within 32-bit rounding.
    for (auto [px, py] : {std::pair{12.5f, 400.25f}, {639.0f, 0.0f}, {320.0f, 240.0f}}) {
        float x = px, y = py;
        PixelMirYToPosi(c, {320, 240}, x, y);
        PosiToPixelMirY(c, {320, 240}, x, y);
        EXPECT_NEAR(x, px, 2e-3);
        EXPECT_NEAR(y, py, 2e-3);
        // Single and double precision agree to about 7 digits.
        float xs = px, ys = py;
        double xd = px, yd = py;
        PixelToPosi(c, {320, 240}, xs, ys);
        Tools(c, {320, 240}).PixelToPosiD(xd, yd);
        EXPECT_NEAR(xs, xd, 1e-7 * 200);
        EXPECT_NEAR(ys, yd, 1e-7 * 200);
    }
    // A moved cross moves the reference point of the next conversion.
    double a = 400, b = 300, a2 = 400, b2 = 300;
    Tools(c, {320, 240}).PixelToPosiD(a, b);
    Tools(c, {330, 240}).PixelToPosiD(a2, b2);
    EXPECT_NEAR(a - a2, 10 / 20.04, 1e-4);
    // The reference position itself is no offset.
    double dx = c.SaveROx, dy = c.SaveROy;
    Tools(c, {320, 240}).PosiToPixelDelta(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(ImageToStage, AZeroAxisScaleIsAnErrorForTheCaller) {
    LensCalibration c = Cal(0, -8, 0, 0, 0);
    c.ScaleLength = 1;
    float x = 330, y = 250;
    try {
        PixelToPosi(c, {320, 240}, x, y);
        FAIL() << "no error";
    } catch (const platform::basic::RuntimeError& e) {
        EXPECT_EQ(e.Number(), 11);
    }
    EXPECT_EQ(x, 330); // nothing replaced: X failed first
    // A result beyond the 32-bit range overflows.
    c = Cal(1e-40, 1, 0, 0, 0);
    x = 330, y = 250;
    try {
        PixelToPosi(c, {320, 240}, x, y);
        FAIL() << "no error";
    } catch (const platform::basic::RuntimeError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
}
