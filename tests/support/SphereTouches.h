#pragma once
// Touches on a sphere as an operator makes them for a probe calibration:
// each from 20 mm out along an azimuth and elevation (degrees), towards the
// centre.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "ProgramFixture.h"

inline void TouchSphere(ProgramFixture& f, const ProgramFixture::Vec3& centre,
                        std::initializer_list<std::pair<double, double>> at) {
    const double rad = 3.14159265358979 / 180;
    for (auto [az, el] : at) {
        const double a = az * rad, e = el * rad;
        const ProgramFixture::Vec3 d{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a),
                                     std::sin(e)};
        f.Touch({centre.x + 20 * d.x, centre.y + 20 * d.y, centre.z + 20 * d.z},
                {-d.x, -d.y, -d.z});
    }
}
