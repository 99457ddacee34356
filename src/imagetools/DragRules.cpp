#include "imagetools/DragRules.h"

#include <cmath>

namespace imagetools {
namespace {

int Wrap(int k) {
    return (k + 3) % 4 + 1;
}

} // namespace

PtF BoxCorner(const ToolSet& t, int k) {
    switch (Wrap(k)) {
    case 1:
        return {t.BoxToolX1, t.BoxToolY1};
    case 2:
        return {t.BoxToolX2, t.BoxToolY2};
    case 3:
        return {t.BoxToolX3, t.BoxToolY3};
    default:
        return {t.BoxToolX4, t.BoxToolY4};
    }
}

void SetBoxCorner(ToolSet& t, int k, const PtF& p) {
    float* xy[4][2] = {{&t.BoxToolX1, &t.BoxToolY1},
                       {&t.BoxToolX2, &t.BoxToolY2},
                       {&t.BoxToolX3, &t.BoxToolY3},
                       {&t.BoxToolX4, &t.BoxToolY4}};
    *xy[Wrap(k) - 1][0] = p.x;
    *xy[Wrap(k) - 1][1] = p.y;
}

PtF ParaCorner(const ToolSet& t, int k) {
    switch (Wrap(k)) {
    case 1:
        return {t.ParaToolX1, t.ParaToolY1};
    case 2:
        return {t.ParaToolX2, t.ParaToolY2};
    case 3:
        return {t.ParaToolX3, t.ParaToolY3};
    default:
        return {t.ParaToolX4, t.ParaToolY4};
    }
}

void SetParaCorner(ToolSet& t, int k, const PtF& p) {
    float* xy[4][2] = {{&t.ParaToolX1, &t.ParaToolY1},
                       {&t.ParaToolX2, &t.ParaToolY2},
                       {&t.ParaToolX3, &t.ParaToolY3},
                       {&t.ParaToolX4, &t.ParaToolY4}};
    *xy[Wrap(k) - 1][0] = p.x;
    *xy[Wrap(k) - 1][1] = p.y;
}

bool SizingRule(float MX, float MY, float s, float& X, float& Y) {
    if (s >= kVerticalSlope) {
        X = MX;
        return true;
    }
    double phi;
    if (X == MX) {
        if (Y == MY) return false;
        phi = Y > MY ? kPi / 2 : -kPi / 2;
    } else {
        phi = std::atan((static_cast<double>(Y) - MY) / (static_cast<double>(X) - MX));
    }
    const double th = std::atan(static_cast<double>(s));
    const double L = std::hypot(static_cast<double>(X) - MX, static_cast<double>(Y) - MY) *
                     std::cos(std::abs(phi - th));
    const double sign = X >= MX ? 1 : -1;
    X = static_cast<float>(MX + sign * L * std::cos(th));
    Y = static_cast<float>(MY + sign * L * std::sin(th));
    return true;
}

} // namespace imagetools
