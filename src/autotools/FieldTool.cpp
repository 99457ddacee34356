#include "autotools/FieldTool.h"

#include "autotools/TrimmedFits.h"
#include "imagetools/ScanLayouts.h"

#include <cmath>
#include <numbers>

namespace autotools {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double Into2Pi(double a) {
    if (a < 0) a += kTwoPi;
    return a == 0 ? 0.0 : a; // no negative zero
}

} // namespace

double UpAngle(double dx, double dy) {
    return Into2Pi(std::atan2(-dy, dx));
}

bool FieldConstruction(PtF P1, PtF P2, PtF P3, FieldGeometry& g) {
    // The foot of P3 on the base line P1-P2, by Cramer's rule.
    const double x1 = P1.x, y1 = P1.y, x2 = P2.x, y2 = P2.y, x3 = P3.x, y3 = P3.y;
    const double a1 = y2 - y1, b1 = -(x2 - x1), c1 = (y2 - y1) * x1 - y1 * (x2 - x1);
    const double a2 = x2 - x1, b2 = y2 - y1, c2 = (x2 - x1) * x3 + (y2 - y1) * y3;
    const double det = a1 * b2 - a2 * b1;
    if (det == 0) throw FitError("the field tool's base line has no length");
    PtF F{static_cast<float>((c1 * b2 - c2 * b1) / det),
          static_cast<float>((a1 * c2 - a2 * c1) / det)};
    // A foot on the other side of P1 is mirrored through P1, P3 with it.
    if ((F.x - P1.x) * (P2.x - P1.x) < 0 || (F.y - P1.y) * (P2.y - P1.y) < 0) {
        const PtF old = F;
        F = {2 * P1.x - F.x, 2 * P1.y - F.y};
        P3 = {P3.x + (F.x - old.x), P3.y + (F.y - old.y)};
    }
    const float d12 = static_cast<float>(std::hypot(P2.x - P1.x, P2.y - P1.y));
    const float d1F = static_cast<float>(std::hypot(F.x - P1.x, F.y - P1.y));
    if (d12 == d1F) return false;
    PtF Q2;
    if (d12 > d1F) {
        g.polarity = 1;
        const PtF oldP2 = P2, oldF = F, oldP3 = P3;
        P2 = oldF, F = oldP2;
        Q2 = oldP3;
        P3 = {oldP3.x + (oldP2.x - oldF.x), oldP3.y + (oldP2.y - oldF.y)};
    } else {
        g.polarity = -1;
        Q2 = {P3.x - (F.x - P2.x), P3.y - (F.y - P2.y)};
    }
    g.P1 = P1, g.P2 = P2, g.F = F, g.Q2 = Q2, g.P3 = P3;
    g.C2 = {P1.x + (P3.x - F.x), P1.y + (P3.y - F.y)};
    const double c = static_cast<double>(Q2.y - P2.y) * (P2.x - P1.x) -
                     static_cast<double>(Q2.x - P2.x) * (P2.y - P1.y);
    g.t1 = c > 0 ? -1 : 1;
    g.t2 = static_cast<int16_t>(-g.t1);
    return true;
}

PtF SectorCentroid(double start, double end, double r, double cx, double cy) {
    // The centroid of the sector's area lies on the arc's middle radius,
    // the one through the arc's mean point, at 2 r sin(h) / (3 h) from the
    // centre for the half angle h.
    if (start > end) start -= kTwoPi;
    const double h = (end - start) / 2;
    const double d = h > 0 ? 2 * r * std::sin(h) / (3 * h) : 2 * r / 3;
    const auto fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    float mx = 0, my = 0;
    imagetools::CalArcMeanPoint(static_cast<float>(start), static_cast<float>(end),
                                static_cast<float>(r), fcx, fcy, mx, my);
    const double ux = double(mx) - fcx, uy = double(my) - fcy, u = std::hypot(ux, uy);
    if (u == 0) return {fcx, fcy}; // the whole disc
    return {static_cast<float>(cx + d * ux / u), static_cast<float>(cy + d * uy / u)};
}

} // namespace autotools
