/*
 * Holds the geometry an edge search rests on: the table of traced points, rounding to 16-bit
 * pixels, the steepest gray slope along a line, angles between points, and line and circle fits.
 * The fits read the first n rows of a TraceTable and write their results into a TraceFit. Input
 * without a usable answer, such as coincident points or a null vector, ends in a SearchError,
 * which callers have to catch. The gradient function also leaves its samples in the caller's
 * profile.
 */
#include "imagetools/SearchGeometry.h"

#include "kernel/fits/FitMath.h"
#include "platform/basic/Basic.h"
#include "platform/basic/Sign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace imagetools {

namespace {

namespace fitmath = kernel::fitmath;
using platform::basic::Sgn;

void Finite(double v, const char* what) {
    if (!std::isfinite(v)) throw SearchError(what);
}

} // namespace

// ---------------------------------------------------------------- table

TraceRow& TraceTable::operator[](int i) {
    // Rows count from 1, and those past the current count are refused even though storage for them
    // exists.
    if (i < 1 || i > n_) throw SearchError("trace row out of range");
    return rows_[static_cast<size_t>(i)];
}

const TraceRow& TraceTable::operator[](int i) const {
    if (i < 1 || i > n_) throw SearchError("trace row out of range");
    return rows_[static_cast<size_t>(i)];
}

void TraceTable::Push(const TraceRow& r) {
    if (n_ >= kRows) throw SearchError("more than 1001 traced points");
    rows_[static_cast<size_t>(++n_)] = r;
}

void TraceTable::Reverse() {
    // Starts one past the front because row 0 is unused; swapping it in would shift the trace.
    std::reverse(rows_.begin() + 1, rows_.begin() + 1 + n_);
}

int16_t Pixel16(double v) {
    const double r = platform::basic::RoundHalfEven(v);
    // The negated test also catches NaN. 32767.4 still fits, while 32767.5 rounds to 32768 and
    // throws.
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
        throw SearchError("pixel position beyond 16 bits");
    return static_cast<int16_t>(r);
}

// ---------------------------------------------------------------- gradient

float get_mod_ave_max(GraySource& gray, ProfileSamples& profile, int16_t dint, int16_t int_ave,
                      int16_t iX1, int16_t iY1, int16_t iX2, int16_t iY2) {
    // Walking along the longer axis takes one sample per pixel without gaps. It also makes the Y
    // difference nonzero whenever it is used as divisor; a tie walks along X.
    const bool walkY = std::abs(iX1 - iX2) < std::abs(iY1 - iY2);
    const int a0 = walkY ? iY1 : iX1, a1 = walkY ? iY2 : iX2;
    const int samples = std::abs(a1 - a0) + 1;
    // Entry 0 of the profile stays unused, which leaves 1001 places.
    if (samples > kProfileSize - 1) throw SearchError("more than 1001 samples");
    const int dir = a1 >= a0 ? 1 : -1;
    int count = 0;
    for (int a = a0;; a += dir) {
        int x, y;
        if (walkY) {
            y = a;
            x = static_cast<int>(
                std::floor(double(iX2 - iX1) * (a - iY1) / double(iY2 - iY1) + iX1 + 0.5));
        } else {
            x = a;
            // a single sample (both ends equal) has no slope to follow
            y = iX2 == iX1 ? iY1
                           : static_cast<int>(std::floor(
                                 double(iY2 - iY1) * (a - iX1) / double(iX2 - iX1) + iY1 + 0.5));
        }
        // Entries past the new count keep whatever an earlier, longer line left there, so readers
        // must stay within the count.
        profile[static_cast<size_t>(++count)] =
            gray.colorY(static_cast<int16_t>(x), static_cast<int16_t>(y));
        if (a == a1) break;
    }
    // For an int_ave of 5, h is 2 and the divisor 4, so g is the mean gray change per sample
    // between k - 2 and k + 2.
    const int h = static_cast<int>(platform::basic::RoundHalfEven((int_ave - 1) / 2.0));
    const double div = int_ave - 1;
    double best = 0;
    const auto last = static_cast<int16_t>(count);
    // Stays dint - 1 samples clear of both ends: dint 3 on 10 samples tests k = 3 .. 8. A line too
    // short for any k returns 0.
    for (int k = dint; k <= count - dint + 1; ++k) {
        const double g =
            std::fabs(f_signal(profile, k + h, 1, last) - f_signal(profile, k - h, 1, last)) / div;
        best = Max(best, g);
    }
    return static_cast<float>(best);
}

// ---------------------------------------------------------------- angles

float angle_4p(float iX1, float iY1, float iX2, float iY2) {
    const double dx = double(iX2) - iX1, dy = double(iY2) - iY1;
    if (dx == 0 && dy == 0) throw SearchError("angle of a null vector");
    double a;
    int s;
    // The ratio is taken with the larger difference below, so it stays within -1 .. 1 and its
    // divisor is never 0. The sign s then adds half a turn for vectors pointing down or left.
    if (std::fabs(dy) >= std::fabs(dx)) {
        a = kHalfPi - std::atan(dx / -dy);
        s = Sgn(-dy);
    } else {
        a = std::atan(-dy / dx);
        s = Sgn(dx);
    }
    const double h = (1 - s) / 2.0 * kPi + a;
    // Straight right gives a full turn, not 0, so the result lies above 0 and up to 2 pi. A
    // slightly downward vector has h < 0 and gains 2 pi below.
    if (h == 0) return static_cast<float>(kTwoPi);
    return static_cast<float>(h + (1 - Sgn(h)) * kPi);
}

// Unsigned angle between the vectors 1-2 and 3-4, from 0 to pi, by the law of cosines: the second
// vector is moved to start at point 1, and L3 closes the triangle.
float cross_angle_4p(float iX1, float iY1, float iX2, float iY2, float X3, float Y3, float X4,
                     float Y4) {
    const float L1 = std::hypot(iX2 - iX1, iY2 - iY1);
    const float L2 = std::hypot(X4 - X3, Y4 - Y3);
    if (L1 == 0 || L2 == 0) throw SearchError("angle with a null vector");
    const float tx = iX1 + (X4 - X3), ty = iY1 + (Y4 - Y3);
    const float L3 = std::hypot(tx - iX2, ty - iY2);
    const auto c =
        static_cast<float>((double(L1) * L1 + double(L2) * L2 - double(L3) * L3) / (2.0 * L1 * L2));
    // Rounding can carry the cosine past 1 or -1; parallel vectors give 0 and opposite ones pi.
    if (std::fabs(c) >= 1) return static_cast<float>((1 - Sgn(c)) * kHalfPi);
    if (c == 0) return static_cast<float>(kHalfPi);
    // For c = -0.5 the arctangent is -pi / 3, and the added pi makes it 2 pi / 3.
    return static_cast<float>(std::atan(std::sqrt(1.0 - double(c) * c) / c) +
                              (1 - Sgn(c)) * kHalfPi);
}

// ---------------------------------------------------------------- fits

void FitTraceLine(TraceFit& fit, const TraceTable& t, int n) {
    if (n < 2 || n > t.Count()) throw SearchError("line fit needs two points");
    // Sums about the mean, so that positions far from the origin lose nothing.
    double mx = 0, my = 0;
    for (int i = 1; i <= n; ++i)
        mx += t[i].x, my += t[i].y;
    mx /= n, my /= n;
    double Sxx = 0, Syy = 0, Sxy = 0;
    for (int i = 1; i <= n; ++i) {
        const double u = t[i].x - mx, v = t[i].y - my;
        Sxx += u * u, Syy += v * v, Sxy += u * v;
    }
    // Taking the wider spread as the free axis keeps the slope within -1 .. 1, even for upright
    // lines. Equal spreads go to -1, x as a function of y.
    const int16_t orient = Sxx > Syy ? 1 : -1;
    const double spread = orient == 1 ? Sxx : Syy;
    if (spread == 0) throw SearchError("line fit of coincident points");
    const double m = Sxy / spread;
    const double q = orient == 1 ? my - m * mx : mx - m * my;
    // The residuals of this fit sum to 0, so the smallest is at most 0 and the largest at least 0,
    // and both starting values give way.
    double sum2 = 0, lo = 1, hi = -1;
    for (int i = 1; i <= n; ++i) {
        const double r = orient == 1 ? t[i].y - (m * t[i].x + q) : t[i].x - (m * t[i].y + q);
        sum2 += r * r;
        lo = Min(lo, r);
        hi = Max(hi, r);
    }
    const double norm = std::sqrt(m * m + 1);
    fit.LineFitOrient = orient;
    // The slope and offset of the other orientation keep their old values, so a reader must go by
    // LineFitOrient.
    if (orient == 1)
        fit.LineFitSlopeY = m, fit.LineFitOffsetY = q;
    else
        fit.LineFitSlopeX = m, fit.LineFitOffsetX = q;
    fit.LineFitRms = std::sqrt(sum2 / (n - 1));
    // Residuals run along an axis; dividing by the norm turns their range into a width across the
    // line. The rms above stays along the axis.
    fit.LineFitStraight = hi / norm - lo / norm;
    // A NaN or infinity in any of the three carries into the sum, so one test covers them. The fit
    // has already been written when this throws.
    Finite(fit.LineFitRms + m + q, "line fit not finite");
}

void FitTraceCircle(TraceFit& fit, const TraceTable& t, int n, float cx0, float cy0) {
    if (n < 3 || n > t.Count()) throw SearchError("circle fit needs three points");
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
        x[static_cast<size_t>(i - 1)] = t[i].x, y[static_cast<size_t>(i - 1)] = t[i].y;
    std::array<double, 2> centre{cx0, cy0};
    double rbar = 0;
    int pass = 0;
    // Each pass sets the radius to the mean distance from the current centre, holds it there and
    // solves for a centre step, which is subtracted.
    const fitmath::NewtonEnd end = fitmath::IterateNewton<2>(
        centre, kMaxTraceCirclePasses,
        [&](const std::array<double, 2>& at, std::array<double, 2>& step) {
            ++pass;
            rbar = 0;
            for (size_t i = 0; i < x.size(); ++i) {
                const double d = std::hypot(x[i] - at[0], y[i] - at[1]);
                // A point on the centre has no direction in which to move it, so the step would be
                // undefined.
                if (d == 0) throw SearchError("a traced point on the circle's centre");
                rbar += d;
            }
            rbar /= n;
            return fitmath::SolveCentreStep(
                fitmath::HeldRadiusCentreSystem(x, y, at[0], at[1], rbar), step[0], step[1]);
        },
        [](std::array<double, 2>& at, const std::array<double, 2>& step) {
            at[0] -= step[0], at[1] -= step[1];
        },
        [](const std::array<double, 2>&,
           const std::array<double, 2>& step) -> std::optional<fitmath::NewtonEnd> {
            // Settled once neither coordinate moves by more than a twentieth of a pixel.
            if (std::fabs(step[0]) <= 0.05 && std::fabs(step[1]) <= 0.05)
                return fitmath::NewtonEnd::Converged;
            return std::nullopt;
        });
    if (end != fitmath::NewtonEnd::Converged)
        throw SearchError(end == fitmath::NewtonEnd::Failed      ? "circle fit singular"
                          : end == fitmath::NewtonEnd::NotFinite ? "circle fit not finite"
                                                                 : "circle fit does not settle");
    const double cx = centre[0], cy = centre[1];
    double sum2 = 0, lo = 1, hi = -1;
    for (int i = 1; i <= n; ++i) {
        const double r = std::hypot(t[i].x - cx, t[i].y - cy) - rbar;
        sum2 += r * r;
        lo = Min(lo, r);
        hi = Max(hi, r);
    }
    // Reached after convergence alone, so a failed circle fit leaves the earlier results
    // untouched. The radius belongs to the centre at which the last pass was worked out.
    fit.CirFitCX = cx, fit.CirFitCY = cy, fit.CirFitR = rbar;
    fit.CirFitRms = std::sqrt(sum2 / (n - 1));
    fit.CirFitRound = hi - lo;
    fit.CirFitPasses = pass;
}

void CircleThrough(float x1, float y1, float x2, float y2, float x3, float y3, float& cx,
                   float& cy) {
    // The perpendicular bisectors of the chords 1-2 and 1-3, about point 1.
    const double ax = double(x2) - x1, ay = double(y2) - y1;
    const double bx = double(x3) - x1, by = double(y3) - y1;
    // Four times the signed area of the triangle, hence 0 for points on one line and for
    // coincident ones. Points (0,0), (2,0), (0,2) give d = 8 and the centre (1, 1).
    const double d = 2 * (ax * by - ay * bx);
    if (d == 0) throw SearchError("three collinear points have no circle");
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
    Finite(ux + uy, "circle through three points not finite");
    cx = static_cast<float>(x1 + ux);
    cy = static_cast<float>(y1 + uy);
}

} // namespace imagetools
