#pragma once
// The layer the tools, rubber bands and handle marks are drawn on: a 32-bit
// RGB raster in image pixels with the old forms runtime's pen semantics.
// Draw mode 10 is the not-XOR pen (pixel := NOT (pen XOR pixel)), so a figure
// drawn twice with the same values leaves the layer as it was; 13 copies the
// pen. Antialiasing is off, so every primitive hits the same pixels each time.
// Colours given by index are those of the 16-colour palette; index 0 passed
// to a primitive means the fore colour.
#include <QImage>
#include <cstdint>

namespace imagetools {

// Colour `index` (0 .. 15) of the 16-colour palette.
QRgb QBColor(int index);

class DrawSurface {
public:
    explicit DrawSurface(QImage* layer = nullptr) : layer_(layer) {}
    QImage* Layer() const { return layer_; }

    QRgb ForeColor = qRgb(0, 0, 0);
    QRgb BackColor = qRgb(255, 255, 255);
    int16_t DrawMode = 10;
    int16_t DrawWidth = 1;
    int16_t DrawStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    // What Cls restores: a picture of the layer's size, or null for BackColor.
    const QImage* Picture = nullptr;

    // Segment; colorIndex 0 draws in the fore colour.
    void Line(float x1, float y1, float x2, float y2, int16_t colorIndex = 0);
    // Axis-parallel rectangle outline with opposite corners.
    void Box(float x1, float y1, float x2, float y2, int16_t colorIndex = 0);
    // Full circle.
    void Circle(float cx, float cy, float r, int16_t colorIndex = 0);
    // Arc counter-clockwise on the screen from figure angle `start` to `end`
    // (through 0 when start > end).
    void Arc(float cx, float cy, float r, double start, double end, int16_t colorIndex = 0);
    // A dot of the pen width in an explicit colour.
    void PSet(float x, float y, QRgb colour);
    // Clears everything drawn: back to the picture or the back colour.
    void Cls();

private:
    bool Begin(class QPainter& p, QRgb colour) const;
    QRgb Pen(int16_t colorIndex) const { return colorIndex == 0 ? ForeColor : QBColor(colorIndex); }
    QImage* layer_;
};

} // namespace imagetools
