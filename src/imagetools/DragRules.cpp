/*
 * Reads and writes the corners of both four-cornered tools through tables of member pointers, so a
 * single getter and setter serve the two. The rest supports a drag in progress: SizingRule moves
 * the mouse point onto the permitted line, and EraseAndDrawBand uses the FirstDragMove mark in
 * ToolSet to know whether an old band must go first.
 */
#include "imagetools/DragRules.h"

#include <array>
#include <cmath>
#include <utility>

namespace imagetools {
namespace {

// Maps 5 to 1 and 0 to 4. k must be at least -3, since % keeps the sign and -4 would give 0.
int Wrap(int k) {
    return (k + 3) % 4 + 1;
}

// The coordinates of a four-cornered tool's corners 1 to 4.
using CornerFields = std::array<std::pair<float ToolSet::*, float ToolSet::*>, 4>;
// The position in the table is the corner number less one, so the order matters.
constexpr CornerFields kBoxCorners{{{&ToolSet::BoxToolX1, &ToolSet::BoxToolY1},
                                    {&ToolSet::BoxToolX2, &ToolSet::BoxToolY2},
                                    {&ToolSet::BoxToolX3, &ToolSet::BoxToolY3},
                                    {&ToolSet::BoxToolX4, &ToolSet::BoxToolY4}}};
constexpr CornerFields kParaCorners{{{&ToolSet::ParaToolX1, &ToolSet::ParaToolY1},
                                     {&ToolSet::ParaToolX2, &ToolSet::ParaToolY2},
                                     {&ToolSet::ParaToolX3, &ToolSet::ParaToolY3},
                                     {&ToolSet::ParaToolX4, &ToolSet::ParaToolY4}}};

PtF Corner(const ToolSet& t, const CornerFields& corners, int k) {
    const auto [x, y] = corners[static_cast<size_t>(Wrap(k) - 1)];
    return {t.*x, t.*y};
}

void SetCorner(ToolSet& t, const CornerFields& corners, int k, const PtF& p) {
    const auto [x, y] = corners[static_cast<size_t>(Wrap(k) - 1)];
    t.*x = p.x;
    t.*y = p.y;
}

} // namespace

PtF BoxCorner(const ToolSet& t, int k) {
    return Corner(t, kBoxCorners, k);
}

void SetBoxCorner(ToolSet& t, int k, const PtF& p) {
    SetCorner(t, kBoxCorners, k, p);
}

PtF ParaCorner(const ToolSet& t, int k) {
    return Corner(t, kParaCorners, k);
}

void SetParaCorner(ToolSet& t, int k, const PtF& p) {
    SetCorner(t, kParaCorners, k, p);
}

bool SizingRule(float MX, float MY, float s, float& X, float& Y) {
    if (s >= kVerticalSlope) {
        X = MX;
        return true;
    }
    double phi;
    // A mouse straight above or below the press point would divide by zero in the slope.
    if (X == MX) {
        if (Y == MY) return false;
        phi = Y > MY ? kPi / 2 : -kPi / 2;
    } else {
        phi = std::atan((static_cast<double>(Y) - MY) / (static_cast<double>(X) - MX));
    }
    const double th = std::atan(static_cast<double>(s));
    const double L = std::hypot(static_cast<double>(X) - MX, static_cast<double>(Y) - MY) *
                     std::cos(std::abs(phi - th));
    // atan gives the same angle for opposite directions, so the sign restores the side. With the
    // press at (0, 0) and slope 1, the mouse at (4, 0) gives L 2.83 and the point (2, 2); at (-4,
    // 0) it gives (-2, -2). L itself turns negative when the angles differ by more than 90
    // degrees.
    const double sign = X >= MX ? 1 : -1;
    X = static_cast<float>(MX + sign * L * std::cos(th));
    Y = static_cast<float>(MY + sign * L * std::sin(th));
    return true;
}

bool TakeFirstDragMove(ToolSet& t) {
    if (t.FirstDragMove == 0) return false;
    t.FirstDragMove = 0;
    return true;
}

void EraseAndDrawBand(ToolSet& t, float X, float Y, float& prevX, float& prevY,
                      const std::function<void(float, float)>& band) {
    // Drawing the old band again erases it only under a not-XOR pen and with the same values, so
    // prevX and prevY change last.
    if (!TakeFirstDragMove(t)) band(prevX, prevY);
    band(X, Y);
    prevX = X, prevY = Y;
}

} // namespace imagetools
