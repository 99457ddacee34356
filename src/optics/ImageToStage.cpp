#include "optics/ImageToStage.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/basic/Basic.h"

namespace optics {
namespace {

namespace basic = platform::basic;

constexpr int kDivisionByZero = 11;

// Every step is checked as the old runtime checked it: a division by zero,
// an invalid operation and a result beyond range raise the error.
double Checked(double v) {
    if (std::isnan(v)) throw basic::InvalidCallError();
    if (!std::isfinite(v)) throw basic::OverflowError();
    return v;
}

// A 64-bit value stored into a 32-bit variable.
float Single(double v) {
    Checked(v);
    if (std::abs(v) > std::numeric_limits<float>::max()) throw basic::OverflowError();
    return static_cast<float>(v);
}

double Divide(double a, double b) {
    if (b == 0) throw basic::RuntimeError(kDivisionByZero, "Division by zero");
    return Checked(a / b);
}

} // namespace

void PixelToPosi(const LensCalibration& c, ReferencePoint r, float& x, float& y) {
    const double cs = std::cos(c.ScaleAngle), sn = std::sin(c.ScaleAngle);
    const float dx = Single(double(x) - r.Cx);
    const float dy = Single(double(y) - r.Cy);
    // A positive angle turns the image +x axis towards +y: clockwise on the screen.
    const float u = Single(dx * cs - dy * sn);
    const float v = Single(dx * sn + dy * cs);
    if (c.ScaleLength == 0) return;
    x = Single(Divide(u, c.ScaleLengthX) + c.SaveROx);
    y = Single(Divide(v, c.ScaleLengthY) + c.SaveROy);
}

void PixelMirYToPosi(const LensCalibration& c, ReferencePoint r, float& x, float& y) {
    y = Single(2.0 * r.Cy - y);
    PixelToPosi(c, r, x, y);
}

void PosiToPixelMirY(const LensCalibration& c, ReferencePoint r, float& x, float& y) {
    if (c.ScaleLength != 0) {
        x = Single(r.Cx + Single(double(x) - c.SaveROx) * c.ScaleLengthX);
        y = Single(r.Cy + Single(double(y) - c.SaveROy) * c.ScaleLengthY);
    }
    const double cs = std::cos(c.ScaleAngle), sn = std::sin(c.ScaleAngle);
    const float dx = Single(double(x) - r.Cx), dy = Single(double(y) - r.Cy);
    const float rx = Single(dx * cs + dy * sn), ry = Single(-dx * sn + dy * cs);
    x = Single(double(r.Cx) + rx);
    y = Single(double(r.Cy) + ry);
    y = Single(2.0 * r.Cy - y);
}

} // namespace optics
