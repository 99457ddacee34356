/*
 * Makes plot commands in one pass over the drawing's elements, taking points, lines and circles
 * and passing over other kinds. Positions go through the work system with Z set to 0, then
 * GerberCoord makes them whole numbers. The order of the blocks matters, since some leave out a
 * coordinate or an operation code that an earlier block has set.
 */
#include "drawfiles/GerberWriter.h"

#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/Pi.h"

namespace drawfiles {

std::string GerberCoord(double mm) {
    const double v = platform::basic::RoundHalfEven(mm * 1000);
    if (v == 0) return "0";
    return std::to_string(static_cast<long long>(v));
}

std::string WriteGerber(const Drawing& drawing) {
    std::string out;
    auto block = [&out](const std::string& text) { out += text + "\r\n"; };
    auto xy = [](double x, double y) { return "X" + GerberCoord(x) + "Y" + GerberCoord(y); };
    const WorkSystem& w = drawing.Wcs;
    for (const DrawElem& e : drawing.Elems) {
        // Each point is taken as if its Z were 0.
        float x = e.D[0], y = e.D[1], z = 0;
        if (e.Kind == kPT) {
            w.PointToWork(x, y, z);
            block(xy(x, y) + "D03*");
        } else if (e.Kind == kLI) {
            w.PointToWork(x, y, z);
            float dx = e.D[3], dy = e.D[4], dz = 0;
            w.DirToWork(dx, dy, dz);
            const float len = e.D[6];
            block(xy(x, y) + "D02*");
            block(xy(len * dx + x, len * dy + y) + "D01*");
        } else if (e.Kind == kCI) {
            w.PointToWork(x, y, z);
            block(xy(x, y) + "D03*");
            const double r = e.D[6] / 2.0;
            for (int k = 0; k <= 36; ++k) {
                const double t = 2 * k * platform::basic::kPi / 36;
                const double px = r * std::cos(t) + x, py = r * std::sin(t) + y;
                // Y is left out here: sin 0 is 0, so it is still the Y of the centre flash. From k
                // = 2 on, the blocks lean on the D01 of k = 1.
                if (k == 0)
                    block("X" + GerberCoord(px) + "D02*");
                else if (k == 1)
                    block(xy(px, py) + "D01*");
                else
                    block(xy(px, py) + "*");
            }
            block("*");
        }
    }
    block("M02*");
    return out;
}

} // namespace drawfiles
