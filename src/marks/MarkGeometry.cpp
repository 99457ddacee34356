/*
 * Tests whether a point lies on a mark, and works out where a distance mark's value goes and how
 * it reads. The functions depend on their arguments and hold no state of their own. A rectangle
 * passes through FrameOf first; LineDDAMarkSub and PointInsideQuad then work on its corners. A
 * distance passes through PlaceDistValue, whose result gives DistValueCorner the label position
 * and carries the pixel length that DistValueText can word.
 */
#include "marks/MarkGeometry.h"

#include "imagetools/ToolHitTests.h"
#include "platform/basic/Basic.h"

#include <algorithm>
#include <cmath>

namespace marks {

Frame FrameOf(const MarkRecord& m) {
    // The corners run round the outline, so neighbours share an edge: edges 1 and 3 are vertical,
    // 2 and 4 horizontal.
    return {Corner{m.pt1x, m.pt1y}, Corner{m.pt1x, m.pt2y}, Corner{m.pt2x, m.pt2y},
            Corner{m.pt2x, m.pt1y}};
}

bool LineHit(const MarkRecord& m, float x, float y) {
    return imagetools::WalkPassesNear(m.pt1x, m.pt1y, m.pt2x, m.pt2y, x, y, 7);
}

bool EndHit(float ex, float ey, float x, float y) {
    const double dx = static_cast<double>(x) - ex, dy = static_cast<double>(y) - ey;
    // Comparing squares avoids a root; the reach is just under 11 pixels: offset (10, 4) gives 116
    // and hits, (11, 0) gives 121 and misses.
    return dx * dx + dy * dy < 120;
}

bool LineDDAMarkSub(float x, float y, const Frame& f, MarkEdgeHit& hit, int16_t& pointer) {
    for (int k = 0; k < 4; ++k) {
        const Corner& a = f[static_cast<size_t>(k)];
        const Corner& b = f[static_cast<size_t>((k + 1) % 4)];
        if (!imagetools::WalkPassesNear(a.x, a.y, b.x, b.y, x, y, 4)) continue;
        // Vertical edges go first because the slope below divides by the x difference.
        if (a.x == b.x) {
            pointer = 9;
            hit.NormalSlope = 0;
        } else {
            const double u = (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
            if (std::abs(u) < 1.0 / 3)
                pointer = 7;
            else if (std::abs(u) > 5)
                pointer = 9;
            else if (u > 1.0 / 3 && u < 5)
                pointer = 6;
            else if (u > -5 && u < -1.0 / 3)
                pointer = 8;
            // A horizontal edge has no finite -1/u, so 1E8 marks it; a slope of 2 gives -0.5.
            hit.NormalSlope = u == 0 ? 1e8f : static_cast<float>(-1 / u);
        }
        hit.StartX = a.x, hit.StartY = a.y, hit.EndX = b.x, hit.EndY = b.y;
        hit.StartCorner = static_cast<int16_t>(k + 1);
        hit.EndCorner = static_cast<int16_t>(k == 3 ? 1 : k + 2);
        return true;
    }
    return false;
}

bool PointInsideQuad(const Frame& f, float x, float y) {
    // Either point may be the left or upper one, so the bounds are taken from all corners.
    float x0 = f[0].x, x1 = f[0].x, y0 = f[0].y, y1 = f[0].y;
    for (const Corner& c : f) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

DistPlace PlaceDistValue(double x1, double y1, double x2, double y2, int16_t mode) {
    DistPlace p;
    auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    const bool level = near(y1, y2);
    // A level pair running leftwards is swapped to run left to right. From (100, 50) to (40, 50)
    // in mode 2 becomes mode 1 with length 60, anchor (70, 50.5) and label corner (72, 50.5).
    if (x2 < x1 - 1 && level) {
        std::swap(x1, x2), std::swap(y1, y2);
        if (mode == 1 || mode == 2) mode = 1;
    } else if (x2 < x1 - 1) {
        // A sloping leftward pair keeps its point order and exchanges the modes instead, 1 with 2
        // and 5 with 6.
        mode = mode == 1 ? 2 : mode == 2 ? 1 : mode == 5 ? 6 : mode == 6 ? 5 : mode;
    } else if (x2 > x1 + 1 && level) {
        if (mode == 1 || mode == 2) mode = 1;
    } else if (near(x1, x2) && level) {
        p.xOffset = 8, p.yOffset = 16;
    } else if (near(x1, x2)) {
        p.xOffset = 3, p.yOffset = 0;
    }
    p.mode = mode;
    p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
    p.length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    double nx = 0, ny = 0;
    // Coinciding points have no normal; it stays zero and the anchor is the point itself.
    if (p.length != 0) nx = (y1 - y2) / p.length, ny = (x2 - x1) / p.length;
    p.ax = (x1 + x2 + nx) / 2;
    p.ay = (y1 + y2 + ny) / 2;
    return p;
}

Corner DistValueCorner(const DistPlace& p) {
    switch (p.mode) {
    case 1:
        return {static_cast<float>(p.ax + p.xOffset), static_cast<float>(p.ay)};
    case 2:
        return {static_cast<float>(p.ax + p.xOffset), static_cast<float>(p.ay - p.yOffset)};
    case 6:
        return {static_cast<float>(p.ax), static_cast<float>(p.ay - 12)};
    default:
        return {static_cast<float>(p.ax), static_cast<float>(p.ay)};
    }
}

std::string DistValueText(double pixels, double pixelsPerUnit) {
    // The negated test also catches NaN, which would pass a plain "<= 0" check.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        return platform::basic::Format(pixels, "#0.0") + " px";
    return platform::basic::Format(pixels / pixelsPerUnit, "#0.000");
}

std::string PrintDistValueText(double value) {
    // Rounding before the sign is chosen keeps -0.0004 from printing as a negative zero: it gives
    // " 0", while 0.5 gives " .5".
    const double v = std::nearbyint(value * 1000) / 1000;
    std::string s = platform::basic::Format(std::abs(v), "#0.###");
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
    return (v < 0 ? "-" : " ") + s;
}

} // namespace marks
