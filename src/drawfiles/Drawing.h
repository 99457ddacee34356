#pragma once
// What the drawing-file writers read: the graphed elements in ascending
// element number, each with its kind and its values D1..D12 as the graph
// store holds them (machine coordinates, millimetres), a curve with its
// points, and the work coordinate system the files are written in.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "drawfiles/DrawMath.h"

namespace drawfiles {

enum DrawKind : int16_t { kPT = 1, kLI, kPL, kCI, kSP, kCY, kCO, kEL, kCU, kAR };

struct CurvePoint {
    float X = 0, Y = 0, Z = 0;
};

struct DrawElem {
    int No = 0;       // element number 1..2000
    int16_t Kind = 0; // DrawKind
    std::array<float, 12> D{};
    // A measured plane's face in the plane values of D (the rectangle its
    // touched points cover), written in place of the one D describes.
    std::optional<std::array<float, 12>> Face;
    // A curve's points in their stored order (machine coordinates); D7 says
    // how many the curve has.
    std::vector<CurvePoint> CurvePts;
};

struct Drawing {
    std::vector<DrawElem> Elems; // ascending element numbers
    WorkSystem Wcs;
    // How curves are drawn: 0 straight, 1 Bezier pieces, 2 second-order.
    int CurveType = 0;
};

} // namespace drawfiles
