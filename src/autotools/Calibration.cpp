/*
 * Converts points in place between pixels and stage positions; the two full conversions mirror
 * each other, so a change to one needs its inverse in the other.
 */
#include "autotools/Calibration.h"

#include <cmath>

namespace autotools {

void ImageCalibration::PixelToPosiD(double& x, double& y) const {
    if (!Calibrated()) return;
    const double dx = x - CrossX, dy = y - CrossY;
    const double c = std::cos(ScaleAngle), s = std::sin(ScaleAngle);
    const double u = dx * c - dy * s, v = dy * c + dx * s;
    // At angle 0 with CrossX 320, ScaleLengthX 100 and SaveROx 5, pixel x 420 becomes 100 / 100 +
    // 5 = 6.
    x = u / ScaleLengthX + SaveROx;
    y = v / ScaleLengthY + SaveROy;
}

void ImageCalibration::PosiToPixelDelta(double& x, double& y) const {
    if (!Calibrated()) return;
    x = (x - SaveROx) * ScaleLengthX;
    y = (y - SaveROy) * ScaleLengthY;
}

void ImageCalibration::PosiToPixelD(double& x, double& y) const {
    if (!Calibrated()) return;
    const double u = (x - SaveROx) * ScaleLengthX, v = (y - SaveROy) * ScaleLengthY;
    const double c = std::cos(ScaleAngle), s = std::sin(ScaleAngle);
    // Turns back by ScaleAngle only after scaling, since the rotation holds between pixel offsets.
    x = CrossX + u * c + v * s;
    y = CrossY + v * c - u * s;
}

} // namespace autotools
