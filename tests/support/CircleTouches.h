#pragma once
// Horizontal touches round a vertical axis as an operator makes them for a
// circle, a cylinder or a cone: from `far` out towards the axis through
// (cx, cy) at height z, or (far 0) from the axis outwards, at the given
// angles (degrees). Each is the start of the touch and its direction.
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ProgramFixture.h"

inline std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>>
TouchesAround(double cx, double cy, double far, double z, std::initializer_list<double> degrees) {
    const double rad = 3.14159265358979323846 / 180;
    std::vector<std::pair<ProgramFixture::Vec3, ProgramFixture::Vec3>> t;
    for (double deg : degrees) {
        const double c = std::cos(deg * rad), s = std::sin(deg * rad);
        if (far > 0)
            t.push_back({{cx + far * c, cy + far * s, z}, {-c, -s, 0}});
        else
            t.push_back({{cx, cy, z}, {c, s, 0}});
    }
    return t;
}
