/*
 * Draws nothing: each drawing call becomes one line of text in Calls, in call order. Colour,
 * width, style and position are inherited state that a call reads at the moment it is made, so a
 * caller sets them first. Line, Box and PSet move the current position to their end point, and the
 * next Print reports it as its place. A test then compares the whole drawing through Text or picks
 * one sort of call with Starting.
 */
#pragma once
// A deviation-curve surface that records every call as a line of text, for
// the tests that compare a drawing with its expected calls.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "preview/devcurve/DevSurface.h"

namespace preview {

namespace {
// Four significant digits keep the last bits of rounding out of the comparison: 0.333333 becomes
// 0.3333. From 10000 on the exponent form appears, 12346 as 1.235e+04.
inline std::string N(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}
// The value in hex as it stands, padded to six digits: 255 becomes #0000FF.
inline std::string C(DevColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", c);
    return buf;
}
} // namespace

class RecordingSurface : public DevSurface {
public:
    explicit RecordingSurface(SurfaceKind kind = SurfaceKind::Picture) : kind_(kind) {}
    SurfaceKind Kind() const override { return kind_; }
    std::vector<std::string> Calls;

    void Scale(double left, double top, double right, double bottom) override;
    void Cls() override;
    void Line(double x1, double y1, double x2, double y2,
              std::optional<DevColor> color = {}) override;
    void Box(double x1, double y1, double x2, double y2,
             std::optional<DevColor> color = {}) override;
    void Circle(double x, double y, double r, DevColor color, std::optional<double> start = {},
                std::optional<double> end = {}, double aspect = 1.0) override;
    void PSet(double x, double y, DevColor color) override;
    void Print(const std::string& text) override;
    void PaintPicture(const std::string& file, double x, double y, std::optional<double> w = {},
                      std::optional<double> h = {}) override;

    // Calls whose text starts with `prefix`.
    std::vector<std::string> Starting(const std::string& prefix) const;
    // Every call on one line each.
    std::string Text() const;

private:
    SurfaceKind kind_;
};

inline void RecordingSurface::Scale(double left, double top, double right, double bottom) {
    Calls.push_back("Scale " + N(left) + " " + N(top) + " " + N(right) + " " + N(bottom));
}

inline void RecordingSurface::Cls() {
    Calls.push_back("Cls");
}

inline void RecordingSurface::Line(double x1, double y1, double x2, double y2,
                                   std::optional<DevColor> color) {
    Calls.push_back("Line " + N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2) + " " +
                    C(color.value_or(ForeColor)) + " w" + std::to_string(DrawWidth) + " s" +
                    std::to_string(DrawStyle));
    CurrentX = x2, CurrentY = y2;
}

inline void RecordingSurface::Box(double x1, double y1, double x2, double y2,
                                  std::optional<DevColor> color) {
    Calls.push_back("Box " + N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2) + " " +
                    C(color.value_or(ForeColor)));
    CurrentX = x2, CurrentY = y2;
}

// Both angles have to be given for an arc; a start of 0 counts as given, since the optional is
// tested and not its number. The aspect appears only when it is not 1. The current position stays
// where it was.
inline void RecordingSurface::Circle(double x, double y, double r, DevColor color,
                                     std::optional<double> start, std::optional<double> end,
                                     double aspect) {
    std::string s = "Circle " + N(x) + " " + N(y) + " " + N(r) + " " + C(color);
    if (start && end) s += " arc " + N(*start) + " " + N(*end);
    if (aspect != 1.0) s += " aspect " + N(aspect);
    s += " s" + std::to_string(DrawStyle);
    Calls.push_back(s);
}

inline void RecordingSurface::PSet(double x, double y, DevColor color) {
    Calls.push_back("PSet " + N(x) + " " + N(y) + " " + C(color) + " w" +
                    std::to_string(DrawWidth));
    CurrentX = x, CurrentY = y;
}

// Leaves the current position alone, so a second Print without a move between reports the same
// place.
inline void RecordingSurface::Print(const std::string& text) {
    Calls.push_back("Print " + N(CurrentX) + " " + N(CurrentY) + " " + C(ForeColor) + " \"" + text +
                    "\"");
}

inline void RecordingSurface::PaintPicture(const std::string& file, double x, double y,
                                           std::optional<double> w, std::optional<double> h) {
    std::string s = "Picture " + file + " " + N(x) + " " + N(y);
    if (w && h) s += " " + N(*w) + " " + N(*h);
    Calls.push_back(s);
}

// The position 0 lets rfind match at the start of a line only. An empty prefix returns every call.
inline std::vector<std::string> RecordingSurface::Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

inline std::string RecordingSurface::Text() const {
    std::string s;
    for (const std::string& c : Calls)
        s += c + "\n";
    return s;
}

} // namespace preview
