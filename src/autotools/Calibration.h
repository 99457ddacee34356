#pragma once
// The lens calibration the automatic tools convert with: image pixels about
// the cross-line point to stage positions about the image reference point and
// back. With ScaleLength 0 (the lens is not calibrated) every conversion
// leaves its values as they are, so the tools work in pixels.
#include <string>

namespace autotools {

struct ImageCalibration {
    double ScaleLength = 0; // pixels per mm for radii and lengths, 0 uncalibrated
    double ScaleLengthX = 0, ScaleLengthY = 0; // pixels per mm along X and Y, with sign
    double ScaleAngle = 0;                     // image rotation against the stage axes, radians
    float SaveROx = 0, SaveROy = 0;            // stage position of the image reference point
    double CrossX = 320, CrossY = 240;         // the cross-line point, pixels
    // Set when the lens calibration in the settings could not be used: the
    // operator's message naming the setting. The tools then measure nothing
    // but the calibration itself.
    std::string Unusable;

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

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace autotools {

// The concentric-gauge calibration: one ring of the gauge measured with the
// circle tool once through every magnification; at the end each
// magnification's [SCALE] "GaugeConcircleOffsetX"/"Y" holds how far the ring
// centre seen through it lies from the centre seen through magnification 1.
// The gauge dialogs arm it; the circle fit files each circle.
struct GaugeCalibration {
    int16_t index_status_gaugeConcircle = 0; // 1 while a gauge circle is expected
    int16_t scaleNo_gaugeConcircle = 0;      // the magnification chosen, from 1
    int16_t circleNo_gaugeConcircle = 0;     // the ring chosen (tells the operator only)
    int16_t scale_cmdok_number = 0;          // magnifications still to measure
    // The magnification measured at each step (1 ..) and the step of
    // magnification 1.
    std::array<int16_t, 102> GaugeConcircleStepScale{};
    int16_t GaugeConcircleRefStep = 0;

    // A new run through `magnifications` magnifications: nothing measured.
    void Start(int16_t magnifications) {
        scale_cmdok_number = magnifications;
        GaugeConcircleStepScale.fill(0);
        GaugeConcircleRefStep = 0;
    }
    bool Armed() const { return index_status_gaugeConcircle == 1; }
};

// What the gauge step reaches outside the tools.
struct GaugeHooks {
    // The number of magnifications of the lens table.
    std::function<int16_t()> Magnifications;
    // The dialog that asks for the next magnification and ring.
    std::function<void()> ShowScaleDialog;
    // The calibration of the lens in use read back from [SCALE].
    std::function<void()> ReloadLens;
    // Warning box `number` with "%1" replaced by `arg`.
    std::function<void(int16_t number, const std::string& arg)> Warn;
};

} // namespace autotools
