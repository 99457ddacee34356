#pragma once
// The lens calibration the automatic tools convert with: image pixels about
// the cross-line point to stage positions about the image reference point and
// back. With ScaleLength 0 (the lens is not calibrated) every conversion
// leaves its values as they are, so the tools work in pixels.
namespace autotools {

struct ImageCalibration {
    double ScaleLength = 0; // pixels per mm for radii and lengths, 0 uncalibrated
    double ScaleLengthX = 0, ScaleLengthY = 0; // pixels per mm along X and Y, with sign
    double ScaleAngle = 0;                     // image rotation against the stage axes, radians
    float SaveROx = 0, SaveROy = 0;            // stage position of the image reference point
    double CrossX = 320, CrossY = 240;         // the cross-line point, pixels

    bool Calibrated() const { return ScaleLength != 0; }

    // Image pixel -> stage position (about the cross-line point, turned by
    // ScaleAngle, scaled, plus the reference point).
    void PixelToPosiD(double& x, double& y) const;
    // Stage position -> pixel offset from the reference point (no rotation).
    void PosiToPixelDelta(double& x, double& y) const;
    // Stage position -> image pixel, the inverse of PixelToPosiD.
    void PosiToPixelD(double& x, double& y) const;
};

} // namespace autotools
