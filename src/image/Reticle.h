#pragma once
// The reticle controls that lie over the picture, as plain values the window
// paints: the cross lines (Line1 horizontal, Line2 vertical), the circles
// ConCircle(1 .. 4) round the reticle centre with ConCircle(0) the edge
// indicator, and the edge-detection square Shape1 with its two edge marks
// Line5 (vertical) and Line6 (horizontal). Pixels of the image.
#include <array>
#include <cstdint>
#include <string>

namespace image {

struct LineControl {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t BorderColor = 0; // colour number: red in the low byte
    int16_t BorderStyle = 1;
    bool Visible = true;
};

struct ShapeControl {
    float Left = 0, Top = 0, Width = 0, Height = 0;
    int32_t BorderColor = 0;
    bool Visible = true;
};

// [SYSTEM] CroseLineXPosi and CroseLineYPosi: the cross line's place in
// picture pixels, which is also the camera's origin for every point taken on
// the picture. It must lie on the frame of `width` x `height` pixels: a value
// that is no number or lies off the frame reads as its default (320, 240)
// and is told once.
struct CrossPlace {
    float x = 320, y = 240;
};
CrossPlace CameraOrigin(const std::string& iniFile, int width, int height);

// The leading number of a caption or setting text; 0 when it has none or it
// lies beyond single precision.
double LeadingNumber(const std::string& text);

inline constexpr float kIndicatorDiameter = 24; // pixels

struct ReticleControls {
    LineControl Line1{0, 240, 640, 240};
    LineControl Line2{320, 0, 320, 480};
    LineControl Line5, Line6;
    // The window's top edge: cyan while the IV4 card shows its video.
    LineControl Line4{0, 0, 640, 0, 0xC0C0C0};
    std::array<ShapeControl, 5> ConCircle{};
    ShapeControl Shape1;
    int16_t EdgeRectHalfSize = 0;
    // The turn the cross lines are drawn with about their crossing (radians;
    // negative turns them counter-clockwise on the screen).
    float CrossTurn = 0;
    ReticleControls() {
        for (auto& c : ConCircle)
            c.Visible = false;
    }
};

// Circles C1D .. C4D about (x, y), the cross lines at the configured place,
// then the edge rectangle and the lines' colour. `grabCard` 1 hides the lines
// while their colour changes.
// The cross lines lie on a frame of `width` x `height` pixels.
void LayoutReticle(ReticleControls& r, int16_t x, int16_t y, const std::string& iniFile, int width,
                   int height, int16_t grabCard);
// The edge rectangle from "IMGLINE.INI" [SYSTEM] EgdeDetectRect (0 .. 200).
void LayoutEdgeDetectRect(ReticleControls& r);
// Distance of point 3 from the line through points 1 and 2 (0 when they meet).
float ImagePointLineDist(float x1, float y1, float x2, float y2, float x3, float y3);

} // namespace image
