/*
 * Turns calibration points into signed pixels per length unit and, for method 5, an image angle.
 * In the circle methods the points split into equal groups, one for each stage position, and the
 * same group size drives the count of runs left, the position checks and the sums behind the
 * result. The checks have to run before the arithmetic, because a stage move of zero gives a scale
 * of 1 there instead of an error. Results that are not finite are thrown.
 */
#include "optics/ScaleCalibration.h"

#include <algorithm>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/Sign.h"

namespace optics {
namespace {

namespace basic = platform::basic;

using platform::basic::Sgn;

// NaN is tested first because it is not finite either; 0/0 thus becomes an invalid call and 1/0 an
// overflow.
double Checked(double v) {
    if (std::isnan(v)) throw basic::InvalidCallError();
    if (!std::isfinite(v)) throw basic::OverflowError();
    return v;
}

struct Sums {
    double X = 0, Y = 0, CX = 0, CY = 0;
};

// Sums over points [first, first + q) of the 1-based list: group g of size q
// is points (g-1)q+1 .. gq.
Sums Group(const std::vector<CalPoint>& pts, int group, size_t q) {
    Sums s;
    for (size_t i = (group - 1) * q; i < group * q && i < pts.size(); ++i) {
        s.X += pts[i].X;
        s.Y += pts[i].Y;
        s.CX += pts[i].CX;
        s.CY += pts[i].CY;
    }
    return s;
}

double Average(double a, double b) {
    // Takes magnitudes, as the X and Y scales can differ in sign: -200 and 202 give 201, not 1.
    return Checked((std::abs(a) + std::abs(b)) / 2);
}

} // namespace

int16_t CalibrationPointCount(int16_t method, int16_t scaleTimes) {
    switch (method) {
    case 2:
        return 3;
    case 3:
        return 2;
    case 4:
    case 5:
        return scaleTimes;
    default:
        return 0;
    }
}

int16_t CircleRunsPerGroup(int16_t method, int16_t pointCount) {
    if (method == 4) return static_cast<int16_t>(basic::RoundHalfEven(pointCount / 2.0));
    // Dividing by a double keeps the fraction for the rounding: 10 points give 2.5 and so 2, 14
    // give 3.5 and so 4.
    if (method == 5) return static_cast<int16_t>(basic::RoundHalfEven(pointCount / 4.0));
    return 0;
}

int16_t CircleRunsLeftInGroup(int16_t method, int16_t pointCount, int32_t remaining) {
    const int16_t q = CircleRunsPerGroup(method, pointCount);
    if (q < 1 || remaining < 1) return 0;
    const int32_t taken = pointCount - remaining;
    if (taken < 0) return q;
    // With method 5 and 8 points q is 2: 5 remaining means 3 taken, so 1 run completes the group,
    // while 6 remaining starts a new group of 2.
    return static_cast<int16_t>(std::min<int32_t>(q - taken % q, remaining));
}

int CirclePositions(int16_t method) {
    return method == 4 ? 2 : (method == 5 ? 4 : 0);
}

std::vector<PositionIssue> CheckCirclePositions(int16_t method, const std::vector<CalPoint>& points,
                                                int16_t pointCount, int positions) {
    std::vector<PositionIssue> issues;
    const size_t q = static_cast<size_t>(CircleRunsPerGroup(method, pointCount));
    const int total = CirclePositions(method);
    if (q < 1 || total == 0) return issues;
    positions = std::min(positions, total);
    // Each position: its stage reading and the circle's mean centre.
    struct Place {
        double X = 0, Y = 0, CX = 0, CY = 0;
    };
    std::vector<Place> at;
    for (int g = 1; g <= positions; ++g) {
        const size_t first = (g - 1) * q;
        // Stops at the first group the list cannot fill and returns the issues found so far. Past
        // this loop `at` holds exactly `positions` places, which the indexing below relies on.
        if (first + q > points.size()) return issues;
        Place p{points[first].X, points[first].Y, 0, 0};
        bool spread = false;
        for (size_t i = first; i < first + q; ++i) {
            spread = spread || points[i].X != p.X || points[i].Y != p.Y;
            p.CX += points[i].CX / static_cast<double>(q);
            p.CY += points[i].CY / static_cast<double>(q);
        }
        if (spread) issues.push_back({PositionIssue::SpreadGroup, g, 0});
        at.push_back(p);
    }
    auto move = [&](int a, int b, bool alongX) {
        const Place &p = at[static_cast<size_t>(a - 1)], &n = at[static_cast<size_t>(b - 1)];
        const double travel = alongX ? n.X - p.X : n.Y - p.Y;
        const double stray = alongX ? n.Y - p.Y : n.X - p.X;
        // A travel of 10 allows a stray of 0.01. A bad stage move returns here, so the picture
        // shift is not judged on it.
        if (travel == 0 || std::abs(stray) > kStrayPerTravel * std::abs(travel)) {
            issues.push_back({alongX ? PositionIssue::NotAlongX : PositionIssue::NotAlongY, a, b});
            return;
        }
        const double dx = n.CX - p.CX, dy = n.CY - p.CY;
        const double shift = std::hypot(dx, dy);
        if (shift < kMinCircleShift) {
            issues.push_back({PositionIssue::TooClose, a, b, shift});
            return;
        }
        // The image may be turned against the stage, by far less than 45 degrees.
        if (alongX ? std::abs(dy) >= std::abs(dx) : std::abs(dx) >= std::abs(dy))
            issues.push_back(
                {alongX ? PositionIssue::TrackNotAlongX : PositionIssue::TrackNotAlongY, a, b});
    };
    if (method == 5) {
        if (positions >= 2) move(1, 2, true);
        if (positions >= 4) move(3, 4, false);
    } else if (positions >= 2) {
        const Place &p = at[0], &n = at[1];
        const double dx = n.CX - p.CX, dy = n.CY - p.CY;
        if (n.X == p.X || n.Y == p.Y || std::abs(dx) < kMinCircleShift ||
            std::abs(dy) < kMinCircleShift)
            issues.push_back({PositionIssue::TooCloseXY, 1, 2, std::abs(dx), std::abs(dy)});
    }
    return issues;
}

int16_t ScaleTimesProblem(int16_t method, int16_t scaleTimes) {
    if (method == 4 && scaleTimes % 2 != 0) return 1581;
    // A count of 4 would leave one run per group and 10 does not split; 8 and 12 pass with groups
    // of 2 and 3.
    if (method == 5 && (scaleTimes % 4 != 0 || scaleTimes < 8)) return 1582;
    return 0;
}

void Method2Signs(const CalPoint& p1, const CalPoint& p2, const CalPoint& p3, float xOffset,
                  float yOffset, double& signX, double& signY) {
    signX = p3.X > p2.X ? -Sgn(xOffset) : Sgn(xOffset);
    signY = p2.Y > p1.Y ? Sgn(yOffset) : -Sgn(yOffset);
    // A zero offset would give the sign 0 and wipe out the scale that SetScaleOK multiplies by it.
    if (signX == 0) signX = 1;
    if (signY == 0) signY = 1;
}

ScaleResult Method3(const CalPoint& p1, const CalPoint& p2) {
    // The two crosses stand 400 pixels apart in X and in Y.
    ScaleResult r;
    const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    r.ScaleLengthX = dx == 0 ? 1 : Checked(-400 / dx);
    r.ScaleLengthY = dy == 0 ? 1 : Checked(-400 / dy);
    r.ScaleLength = Average(r.ScaleLengthX, r.ScaleLengthY);
    return r;
}

ScaleResult Method4(const std::vector<CalPoint>& points, int16_t pointCount) {
    const size_t q = static_cast<size_t>(CircleRunsPerGroup(4, pointCount));
    const Sums g1 = Group(points, 1, q), g2 = Group(points, 2, q);
    ScaleResult r;
    // The stage difference is taken the other way round from the picture's, so a circle that moves
    // with the stage gets a negative scale. Sums serve as well as means since q cancels: with q =
    // 2, 300 pixels over 1.5 units is 600 / -3 = -200.
    r.ScaleLengthX = g2.X == g1.X ? 1 : Checked((g2.CX - g1.CX) / (g1.X - g2.X));
    r.ScaleLengthY = g2.Y == g1.Y ? 1 : Checked((g2.CY - g1.CY) / (g1.Y - g2.Y));
    r.ScaleLength = Average(r.ScaleLengthX, r.ScaleLengthY);
    return r;
}

double ModalValue(const std::vector<CalPoint>& points, size_t first, size_t q, bool alongY) {
    auto value = [&](size_t i) { return alongY ? points[i].Y : points[i].X; };
    int best = 0;
    double modal = 0;
    for (size_t h = first; h < first + q && h < points.size(); ++h) {
        int count = 0;
        for (size_t k = first; k < first + q && k < points.size(); ++k)
            if (k != h && value(k) == value(h)) ++count;
        // The strict comparison keeps the earliest of equally frequent values: 5, 7, 7, 5 gives 5.
        if (count > best) {
            best = count;
            modal = value(h);
        }
    }
    return modal;
}

ScaleResult Method5(const std::vector<CalPoint>& points, int16_t pointCount) {
    const size_t q = static_cast<size_t>(CircleRunsPerGroup(5, pointCount));
    const Sums g1 = Group(points, 1, q), g2 = Group(points, 2, q), g3 = Group(points, 3, q),
               g4 = Group(points, 4, q);
    ScaleResult r;
    // The X move: the centres' track gives the angle, its length the scale.
    const double a1 = g2.CX == g1.CX ? 0 : std::atan(Checked((g1.CY - g2.CY) / (g2.CX - g1.CX)));
    const double mx1 = ModalValue(points, 0, q, false), mx2 = ModalValue(points, q, q, false);
    const double dq = static_cast<double>(q);
    // The centres are sums over q runs, so the modal stage values are multiplied by q to match.
    // The cosine of an arctangent is not negative, which leaves the sign to the differences.
    r.ScaleLengthX =
        mx1 == mx2 ? 1 : Checked(((g2.CX - g1.CX) / std::cos(a1)) / (dq * mx1 - dq * mx2));
    const double a2 = g4.CY == g3.CY ? 0 : std::atan(Checked((g4.CX - g3.CX) / (g4.CY - g3.CY)));
    const double my3 = ModalValue(points, 2 * q, q, true), my4 = ModalValue(points, 3 * q, q, true);
    r.ScaleLengthY =
        my3 == my4 ? 1 : Checked(((g4.CY - g3.CY) / std::cos(a2)) / (dq * my3 - dq * my4));
    // Under one rotation the X track drifts in y opposite to the Y track's drift in x. The swapped
    // difference in a1 gives both angles the same sign, so they can be averaged.
    r.ScaleAngle = (a1 + a2) / 2;
    r.ScaleLength = Average(r.ScaleLengthX, r.ScaleLengthY);
    return r;
}

} // namespace optics
