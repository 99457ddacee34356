#pragma once
// Image pixels <-> stage positions with the current lens calibration.
//
// The map is affine: shift to the image reference point (the reticle cross),
// rotate by ScaleAngle, divide by the pixels per length unit of each axis
// (the sign of ScaleLengthX / ScaleLengthY is the direction between image and
// stage axis) and add the stage position of the reference point
// (SaveROx, SaveROy). Image pixels run x right and y down.
//
// ScaleLength 0 means "not calibrated": image-to-stage returns its point
// unchanged, while stage-to-image still rotates back by -ScaleAngle about the
// reference point (the two are inverses then only when the angle is 0).
//
// These forms round every intermediate to 32 bits. A division by zero (an
// axis scale of 0 while ScaleLength is not) or a result beyond range throws
// platform::basic::RuntimeError; x may already be replaced then. The image
// tools convert in 64 bits with their own calibration
// (autotools::ImageCalibration).
#include <array>
#include <cstdint>
#include <string>

namespace optics {

// The calibration of the current magnification, shared by every image tool.
struct LensCalibration {
    int16_t ScaleNo = 0;     // current magnification 1..5; 0 no lens table
    double ScaleLength = 0;  // overall pixels per length unit; 0 switches scaling off
    double ScaleLengthX = 0; // pixels per length unit along image X, signed
    double ScaleLengthY = 0; // pixels per length unit along image Y, signed
    double ScaleAngle = 0;   // image rotation against the stage, radians
    float SaveROx = 0;       // stage position of the image reference point
    float SaveROy = 0;
    uint8_t LensNo = 0;      // lens position last confirmed by the lens changer
    int16_t ScaleChosen = 0; // -1 while a picked magnification awaits its calibration
    // The setting of this magnification that could not be used ("file
    // [SCALE] key = value"); the scales are 0 then and the camera measures
    // nothing until the magnification is calibrated again.
    std::string Unusable;
};

// The image reference point: X of the vertical cross line, Y of the
// horizontal one.
struct ReferencePoint {
    float Cx = 320;
    float Cy = 240;
};

void PixelToPosi(const LensCalibration& c, ReferencePoint r, float& x, float& y);
void PixelMirYToPosi(const LensCalibration& c, ReferencePoint r, float& x, float& y);
void PosiToPixelMirY(const LensCalibration& c, ReferencePoint r, float& x, float& y);

} // namespace optics
