#pragma once
// The drawing surface of the deviation curve: the window's picture, the
// printer page or the preview picture. Positions are user units of the scale
// set by two corners (y may grow upwards); circles take an aspect ratio
// (height to width) and start and end angles counter-clockwise from +x in
// the user picture; a dot is a disc of the current line width; style 2 is
// dotted. Text is printed with its top-left corner at the current position.
// Free of widgets: the painter backend lives with the window, the recording
// backend with the computations.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace preview {

using DevColor = uint32_t; // 0xRRGGBB

inline constexpr DevColor kDevBlack = 0x000000;
inline constexpr DevColor kDevDarkBlue = 0x000080;  // points, nominal elements, polyline
inline constexpr DevColor kDevDarkGreen = 0x008000; // point numbers, magnification
inline constexpr DevColor kDevPurple = 0x800080;    // band of the extreme radii
inline constexpr DevColor kDevRed = 0xFF0000;       // axes, scale bar, deviation lines
inline constexpr DevColor kDevMagenta = 0xFF00FF;   // deviation lines of planes

enum class SurfaceKind { Picture, Printer, Preview };

// A picture file that cannot be painted (a logo that is missing or not a
// picture): the page is given up.
struct DevPictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DevSurface {
public:
    virtual ~DevSurface() = default;
    virtual SurfaceKind Kind() const = 0;

    // The state every drawing step sets before it draws.
    double CurrentX = 0, CurrentY = 0;
    DevColor ForeColor = kDevBlack;
    int DrawWidth = 1;
    int DrawStyle = 0; // 0 solid, 2 dotted
    double FontSize = 9;

    // User coordinates of the left-top and right-bottom corners.
    virtual void Scale(double left, double top, double right, double bottom) = 0;
    // Empties the surface (a picture; the printer ignores it).
    virtual void Cls() = 0;
    // A line in `color` (the fore colour when none); the current position
    // moves to the end point.
    virtual void Line(double x1, double y1, double x2, double y2,
                      std::optional<DevColor> color = {}) = 0;
    // An unfilled box between two corners.
    virtual void Box(double x1, double y1, double x2, double y2,
                     std::optional<DevColor> color = {}) = 0;
    // A circle of radius r (the larger semi-axis), or its arc from `start` to
    // `end` (radians) when both are given.
    virtual void Circle(double x, double y, double r, DevColor color,
                        std::optional<double> start = {}, std::optional<double> end = {},
                        double aspect = 1.0) = 0;
    // A dot; the current position moves there.
    virtual void PSet(double x, double y, DevColor color) = 0;
    // Prints at the current position in the fore colour.
    virtual void Print(const std::string& text) = 0;
    // Paints a picture file with its top-left corner at (x, y), at its own
    // size or at width w and height h (user units). Throws DevPictureError
    // when the file cannot be read as a picture.
    virtual void PaintPicture(const std::string& file, double x, double y,
                              std::optional<double> w = {}, std::optional<double> h = {}) = 0;
    // The colour at a user position (pictures only; 0xFFFFFFFF elsewhere).
    virtual DevColor Point(double x, double y) const { return 0xFFFFFFFFu; }
};

} // namespace preview
