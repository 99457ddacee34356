/*
 * Computes the angles, lines and derived points that the drawing and hit-test code share, and maps
 * a tool kind to its state field. Angles are measured in image coordinates, where y grows
 * downwards, so a growing angle turns clockwise on screen. CalFieldPoint and CalDoubleRectPoint
 * expect P1 to P3 in the array and fill in the rest, combining the angle and line helpers with
 * mirroring about a centre.
 */
#include "imagetools/ToolGeometry.h"

#include <cmath>

namespace imagetools {
namespace {

constexpr float kThreeHalfPiF = static_cast<float>(3 * kHalfPi); // 4.712389f

double Dist(const PtF& a, const PtF& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}
PtF Mid(const PtF& a, const PtF& b) {
    return {static_cast<float>((static_cast<double>(a.x) + b.x) / 2),
            static_cast<float>((static_cast<double>(a.y) + b.y) / 2)};
}

// Image angle in [0, 2 pi) of a vector, the way the box and field routines
// turn it (a zero vector gives pi / 2).
double TurnAngle(double dx, double dy) {
    // atan covers only half a turn, so the signs of dx and dy choose the correction: (-1, 1) gives
    // -0.785 and becomes 2.356, and (0, -1) gives pi / 2 and becomes 3 pi / 2.
    double m = dx != 0 ? std::atan(dy / dx) : kHalfPi;
    if ((m <= 0 && dx < 0) || (m >= 0 && dy < 0)) m += kPi;
    if (m < 0) m += kTwoPi;
    return m;
}

} // namespace

// The pointer leads into this ToolSet, so callers set the state through it. Kinds 4 and 5 share
// one state, and a kind outside 1 to 8 gives null, which must be tested for when the kind is not
// fixed.
int16_t* ToolSet::State(int kind) {
    switch (kind) {
    case 1:
        return &LineToolState;
    case 2:
        return &BoxToolState;
    case 3:
        return &CircleToolState;
    case 4:
    case 5:
        return &ArcToolState;
    case 6:
        return &ParaToolState;
    case 7:
        return &FieldToolState;
    case 8:
        return &DoubleRectToolState;
    default:
        return nullptr;
    }
}

float AtnExp(float x1, float y1, float x2, float y2) {
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    double a = dx == 0 ? kHalfPiF : std::atan(dy / dx);
    // The last clause is for a direction straight to the left, where atan gives a zero that
    // neither sign test catches.
    if ((a < 0 && dx < 0) || (a > 0 && dy < 0) || (dy == 0 && dx < 0)) a += kPi;
    if (a < 0) a += kTwoPi;
    return static_cast<float>(a);
}

void CalPtAngle(const PtF& p1, const PtF& p2, float& angle) {
    angle = LineDirAngle(p1.x, p1.y, p2.x, p2.y);
}

float LineDirAngle(float x1, float y1, float x2, float y2) {
    if (x2 == x1) return y2 > y1 ? kHalfPiF : -kHalfPiF;
    double c = std::atan((static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
    // A direction to the left gets half a turn towards the other sign, which keeps the result
    // within (-pi, pi]: (-1, -1) gives 0.785 and becomes -2.356, and (-1, 0) gives pi.
    if (x2 < x1) c = c > 0 ? c - kPi : c + kPi;
    return static_cast<float>(c);
}

void CalLineCoef(float x1, float y1, float x2, float y2, float& slope, float& intercept) {
    // (0, 0) is also the true answer for the line y = 0, so callers have to test for equal x
    // themselves.
    if (x1 == x2) {
        slope = 0;
        intercept = 0;
        return;
    }
    const double d = static_cast<double>(x1) - x2;
    slope = static_cast<float>((static_cast<double>(y1) - y2) / d);
    intercept =
        static_cast<float>((static_cast<double>(x1) * y2 - static_cast<double>(x2) * y1) / d);
}

void CalCrossPoint(float a, float b, float c, float d, float& x, float& y) {
    // For y = 2x + 1 and y = -x + 4 the divisor is 3, x is 1 and y is 3.
    const double den = static_cast<double>(a) - c;
    x = static_cast<float>((static_cast<double>(d) - b) / den);
    y = static_cast<float>((static_cast<double>(a) * d - static_cast<double>(b) * c) / den);
}

float Arccos(float x, float y) {
    double c;
    if (x != 0) {
        c = std::atan(static_cast<double>(y) / x);
        if (y < 0 && x > 0) c += kTwoPi;
        if (x < 0) c += kPi;
    } else if (y > 0) {
        c = kPi / 2;
    } else if (y == 0) {
        c = 0;
    } else {
        c = 9.42477796076937 / 2;
    }
    return static_cast<float>(c);
}

int16_t ArcSpanTooSmall(float a1, float a2) {
    // A sweep across angle 0 has its start moved one turn back: 6.1 to 0.2 becomes -0.183 to 0.2,
    // a span of 0.383, and counts as too small.
    if (a1 > a2) a1 = static_cast<float>(a1 - kTwoPi);
    const float d = static_cast<float>(std::abs(static_cast<double>(a2) - a1));
    return d <= 0.5f ? -1 : 0;
}

void IsClockwiseTurn(float x0, float y0, float x1, float y1, float x2, float y2, int16_t& result) {
    const float d1x = x1 - x0, d1y = y1 - y0, d2x = x2 - x0, d2y = y2 - y0;
    const double m = TurnAngle(d1x, d1y), t = TurnAngle(d2x, d2y);
    double c = t - m;
    if (c < 0) c += kTwoPi;
    if (c > kTwoPi) c -= kTwoPi;
    result = c > kPi ? 0 : -1;
}

void CalFieldPoint(std::array<PtF, 17>& p) {
    const float ang = static_cast<float>(kTwoPi - AtnExp(p[1].x, p[1].y, p[2].x, p[2].y));
    if (ang == 0.0f || ang == kPiF) {
        p[4] = {p[3].x, p[1].y};
    } else if (ang == kHalfPiF || ang == kThreeHalfPiF) {
        p[4] = {p[1].x, p[3].y};
    } else {
        // Slope of the perpendicular to the base; P4 is the foot of the perpendicular from P3 on
        // the line P1-P2. A vertical base is handled above because CalLineCoef has no slope for
        // it: P1 = (5, 0), P2 = (5, 10) and P3 = (20, 30) give P4 = (5, 30).
        const float t = static_cast<float>(-std::tan(static_cast<double>(ang) + kPi / 2));
        const float c = static_cast<float>(p[3].y - static_cast<double>(t) * p[3].x);
        float slope = 0, intercept = 0;
        CalLineCoef(p[1].x, p[1].y, p[2].x, p[2].y, slope, intercept);
        CalCrossPoint(t, c, slope, intercept, p[4].x, p[4].y);
    }
    auto f = [](double v) { return static_cast<float>(v); };
    p[5] = {f(static_cast<double>(p[3].x) + p[2].x - p[4].x),
            f(static_cast<double>(p[3].y) + p[2].y - p[4].y)};
    p[10] = {f(static_cast<double>(p[3].x) + p[1].x - p[4].x),
             f(static_cast<double>(p[3].y) + p[1].y - p[4].y)};
    const double r1 = Dist(p[2], p[1]), s = Dist(p[4], p[1]), w = Dist(p[1], p[10]);
    auto mirror = [&](const PtF& c, const PtF& q) {
        return PtF{f(2.0 * c.x - q.x), f(2.0 * c.y - q.y)};
    };
    p[6] = mirror(p[1], p[2]);
    p[7] = mirror(p[10], p[3]);
    p[8] = mirror(p[1], p[4]);
    p[9] = mirror(p[10], p[5]);
    // With P3 on the base line the two centres coincide and there is no direction for P11 to P14,
    // so they collapse on the centres.
    if (w == 0) {
        p[11] = p[12] = p[1];
        p[13] = p[14] = p[10];
        return;
    }
    const double ux = (static_cast<double>(p[1].x) - p[10].x) / w;
    const double uy = (static_cast<double>(p[1].y) - p[10].y) / w;
    p[11] = {f(p[1].x + ux * r1), f(p[1].y + uy * r1)};
    p[12] = {f(p[1].x + ux * s), f(p[1].y + uy * s)};
    p[13] = {f(p[10].x - ux * r1), f(p[10].y - uy * r1)};
    p[14] = {f(p[10].x - ux * s), f(p[10].y - uy * s)};
}

void CalDoubleRectPoint(std::array<PtF, 17>& p) {
    auto f = [](double v) { return static_cast<float>(v); };
    const double mx = (static_cast<double>(p[1].x) + p[3].x) / 2;
    const double my = (static_cast<double>(p[1].y) + p[3].y) / 2;
    p[5] = {f(static_cast<double>(p[1].x) + p[3].x - p[2].x),
            f(static_cast<double>(p[1].y) + p[3].y - p[2].y)};
    const double d2 = std::hypot(p[2].x - mx, p[2].y - my);
    const double d1 = std::hypot(p[1].x - mx, p[1].y - my);
    // k is the ratio of the half diagonals. P4 is put on the ray to P2 at P1's distance, and P6
    // and P8 on the rays to P3 and P1 at P2's distance, so each box has equal diagonals and right
    // angles. With P1 = (0, 0), P3 = (40, 30) and P2 = (20, 65), k is 0.5, P4 is (20, 40) and P6
    // is (60, 45).
    const double k = d2 == 0 ? 1.0 : std::sqrt(d1 * d1 / (d2 * d2));
    // P1 and P3 coincide, and the divisions by k below would fail.
    if (k == 0) {
        for (int i = 2; i <= 16; ++i)
            p[i] = p[1];
        return;
    }
    p[4] = {f(mx + k * (p[2].x - mx)), f(my + k * (p[2].y - my))};
    p[6] = {f(mx + (p[3].x - mx) / k), f(my + (p[3].y - my) / k)};
    p[8] = {f(mx + (p[1].x - mx) / k), f(my + (p[1].y - my) / k)};
    p[7] = {f(static_cast<double>(p[1].x) + p[3].x - p[4].x),
            f(static_cast<double>(p[1].y) + p[3].y - p[4].y)};
    p[9] = Mid(p[4], p[1]);
    p[10] = Mid(p[4], p[3]);
    p[11] = Mid(p[7], p[3]);
    p[12] = Mid(p[7], p[1]);
    if (Dist(p[1], p[4]) >= Dist(p[2], p[8])) {
        p[13] = p[9], p[14] = p[10], p[15] = p[11], p[16] = p[12];
    } else {
        p[13] = Mid(p[2], p[8]);
        p[15] = Mid(p[6], p[5]);
        p[14] = Mid(p[2], p[6]);
        p[16] = Mid(p[8], p[5]);
    }
}

} // namespace imagetools
