/*
 * Fits a straight line or a circle to edge points while shedding outliers. Both fits work on W, a
 * list of indices into the caller's points, and alternate a least-squares fit of W with a trim of
 * W. The line is solved directly in each pass; the circle needs Newton iteration, which each pass
 * resumes at the centre the last one reached. W is replaced only once the trimmed set is found
 * large enough, so at the end coefficients, spread and W describe the same points. The geometry
 * follows after the loop: extreme residuals, the shift chosen by `result` and, for the line, the
 * published direction.
 */
#include "autotools/TrimmedFits.h"

#include "kernel/fits/FitMath.h"

#include <array>
#include <cmath>
#include <optional>

namespace autotools {

namespace fitmath = kernel::fitmath;

namespace {

// Callers state the condition that must hold, so a NaN operand, which compares false, raises
// FitError too, as in Need(suu > 0, ...).
void Need(bool ok, const char* what) {
    if (!ok) throw FitError(what);
}

bool Finite(double v) {
    return std::isfinite(v);
}

using fitmath::ForLanes;
using fitmath::Lanes;
using fitmath::LaneSum;
using fitmath::Total;

// Distances of the points (px, py) from (a, b).
void Distances(const std::vector<double>& px, const std::vector<double>& py, double a, double b,
               std::vector<double>& dist) {
    for (size_t i = 0; i < px.size(); ++i) {
        const double u = px[i] - a, v = py[i] - b;
        dist[i] = std::sqrt(u * u + v * v);
    }
}

} // namespace

// A share of 0.2 gives 0.8. A share of 0.5 would give 0.5, below the limit, and a negative share
// gives more than 1; both fall back to 2/3.
double KeepFraction(double trimShare) {
    const double f = 1.0 - trimShare;
    return (f > 1.0 || f < 0.66) ? 2.0 / 3.0 : f;
}

std::vector<int> ThinEvenly(const std::vector<int>& idx, size_t limit) {
    if (idx.size() <= limit || limit == 0) return limit == 0 ? std::vector<int>{} : idx;
    std::vector<int> out;
    out.reserve(limit);
    // Ten indices with a limit of 4 give a step of 9 / 3 = 3 and the positions 0, 3, 6 and 9.
    // There are more indices than the limit here, so the step exceeds 1 and rounding never picks a
    // position twice.
    const double step = static_cast<double>(idx.size() - 1) / static_cast<double>(limit - 1);
    for (size_t i = 0; i < limit; ++i)
        out.push_back(idx[static_cast<size_t>(std::llround(static_cast<double>(i) * step))]);
    return out;
}

// ---------------------------------------------------------------- line

LineFit FitLineTrimmed(const std::vector<Pt>& pts, double keep, int16_t result, Pt corner) {
    const int n = static_cast<int>(pts.size());
    Need(n >= 2, "a line needs two points");
    LineFit out;

    // Orientation from all points: the axis of the larger spread is the abscissa.
    double mx = 0, my = 0;
    for (const Pt& p : pts)
        mx += p.x, my += p.y;
    mx /= n, my /= n;
    double sxx = 0, syy = 0;
    for (const Pt& p : pts)
        sxx += (p.x - mx) * (p.x - mx), syy += (p.y - my) * (p.y - my);
    // Decided once, before any trimming, so that all passes and the geometry after them read the
    // points through the same U and V. A steep line is thus fitted as x over y, where its slope
    // stays small; equal spreads count as steep.
    out.Orient = sxx > syy ? 1 : -1;
    const bool swap = out.Orient == -1;
    auto U = [&](int j) { return swap ? pts[j].y : pts[j].x; };
    auto V = [&](int j) { return swap ? pts[j].x : pts[j].y; };

    std::vector<int> W(n);
    for (int j = 0; j < n; ++j)
        W[j] = j;
    double b = 0, a = 0, s = 0;
    double k = 3.0;
    // Counted from the full input, not from the points left: with 30 points and keep 0.8, no trim
    // may leave fewer than 24, however many passes run.
    const double need = keep * n;
    // Each pass drops a point or lowers k, so the loop ends.
    for (;;) {
        const double h = static_cast<double>(W.size());
        // Least squares about the mean of W (the same line as the plain sums).
        double mu = 0, mv = 0;
        for (int j : W)
            mu += U(j), mv += V(j);
        mu /= h, mv /= h;
        double suu = 0, suv = 0;
        for (int j : W)
            suu += (U(j) - mu) * (U(j) - mu), suv += (U(j) - mu) * (V(j) - mv);
        Need(suu > 0, "all points on one abscissa");
        const double bNew = suv / suu, aNew = mv - bNew * mu;
        double se = 0;
        for (int j : W) {
            const double e = V(j) - (bNew * U(j) + aNew);
            se += e * e;
        }
        // W never falls below two points, so the divisor is at least 1.
        b = bNew, a = aNew, s = std::sqrt(se / (h - 1));
        const double T = k * s;
        std::vector<int> kept;
        kept.reserve(W.size());
        // The comparison is strict: points exactly on the line give s = 0 and T = 0, nothing is
        // kept, and the next test ends the loop with W still whole.
        for (int j : W)
            if (std::fabs(V(j) - (b * U(j) + a)) < T) kept.push_back(j);
        // Leaving before W is replaced keeps W the set that a, b and s were computed from.
        if (need > static_cast<double>(kept.size()) || kept.size() < 2) break;
        const bool dropped = kept.size() < W.size();
        W = std::move(kept);
        if (dropped) continue;
        // Reached only when nothing was dropped. The factors tried are 3, 2.5, 2 and 1.5; the
        // next, 1.0, ends the loop unused.
        k -= 0.5;
        if (k <= 1.25) break;
    }
    Need(Finite(a) && Finite(b) && Finite(s), "line fit overflow");
    out.Slope = b, out.Icpt = a, out.Sigma = s, out.Kept = W;

    // Straightness and the extreme points.
    const double norm = std::sqrt(b * b + 1);
    // Residuals about a least-squares line sum to zero, so one lies at or below 0 and one at or
    // above it, and both starting values give way.
    double largest = -1.0, smallest = 1.0;
    float lo = 1.0f, hi = -1.0f;
    int L = W.front(), Up = W.front();
    for (int j : W) {
        const double e = V(j) - (b * U(j) + a);
        largest = std::max(largest, e), smallest = std::min(smallest, e);
        // Compared as float, so residuals equal at that precision count as a tie and the earlier
        // point stays the extreme one.
        const auto ef = static_cast<float>(e);
        if (ef < lo) lo = ef, L = j;
        if (ef > hi) hi = ef, Up = j;
    }
    // Residuals are measured along the ordinate; dividing by norm makes them perpendicular. At
    // slope 1 an ordinate range of 2 is about 1.41 across the line.
    out.Straight = (largest - smallest) / norm;

    // Feet of the perpendicular in (u, v), back to (x, y).
    auto foot = [&](int j) {
        const double u = U(j), v = V(j);
        // Projection onto v = b u + a: with b = 1 and a = 0 the point (0, 2) has its foot at (1,
        // 1).
        const double fu = (u + b * (v - a)) / (b * b + 1);
        const double fv = b * fu + a;
        return swap ? Pt{fv, fu} : Pt{fu, fv};
    };
    // W keeps the input order, so the ends are the first and last kept points as delivered. Points
    // not ordered along the edge would give a segment shorter than their extent.
    const Pt S = foot(W.front()), E = foot(W.back());
    const Pt fU = foot(Up), fL = foot(L);
    const Pt OU{pts[Up].x - fU.x, pts[Up].y - fU.y};
    const Pt OL{pts[L].x - fL.x, pts[L].y - fL.y};
    auto G = [&](const Pt& p) { return swap ? b * p.y - p.x + a : b * p.x - p.y + a; };
    const Pt Q{S.x + OU.x, S.y + OU.y};
    // The sign of G tells the side of the line, and Q lies on the side of Up. A corner exactly on
    // the line gives 0 and counts as being on that side.
    const bool cornerSide = G(corner) * G(Q) >= 0;
    Pt off{0, 0};
    if (result == 1) off = cornerSide ? OU : OL;
    if (result == 2) off = cornerSide ? OL : OU;
    out.P1 = {S.x + off.x, S.y + off.y};
    out.P2 = {E.x + off.x, E.y + off.y};

    const double len = std::hypot(out.P2.x - out.P1.x, out.P2.y - out.P1.y);
    Need(len > 0, "the kept points have no extent along the line");
    double l = (out.P2.x - out.P1.x) / len, m = (out.P2.y - out.P1.y) / len;
    Pt start = out.P1;
    const double dominant = std::fabs(m) >= std::fabs(l) ? m : l;
    // Direction (0.6, -0.8) is dominated by m, which is negative, so the line starts at P2 and
    // runs along (-0.6, 0.8). P1 and P2 themselves are not exchanged.
    if (dominant < 0) start = out.P2, l = -l, m = -m;
    out.X = start.x, out.Y = start.y, out.L = l, out.M = m, out.Len = len;
    return out;
}

// ---------------------------------------------------------------- circle

CircleFit FitCircleTrimmed(const std::vector<Pt>& pts, double keep, Pt start, CircleTest test,
                           int16_t result) {
    const int n = static_cast<int>(pts.size());
    Need(n >= 3, "a circle needs three points");
    CircleFit out;
    std::vector<int> W(n);
    for (int j = 0; j < n; ++j)
        W[j] = j;
    double a = start.x, b = start.y, R = 0, s = 0;
    double k = 5.0;
    const double need = keep * n;
    // The points of W side by side, and their distances from the centre
    // (a, b) while `known`: the residual pass of one trim leaves them for the
    // first Newton step of the next, which starts from the same centre.
    std::vector<double> px, py, dist, keptDist;
    std::vector<int> kept;
    bool known = false;
    for (;;) {
        const size_t m = W.size();
        const double h = static_cast<double>(m);
        px.resize(m), py.resize(m);
        for (size_t i = 0; i < m; ++i)
            px[i] = pts[W[i]].x, py[i] = pts[W[i]].y;
        dist.resize(m);
        // Newton steps on the spread of the distances about their mean.
        std::array<double, 2> centre{a, b};
        const fitmath::NewtonEnd end = fitmath::IterateNewton<2>(
            centre, kMaxNewtonSteps,
            [&](const std::array<double, 2>& at, std::array<double, 2>& step) {
                ++out.NewtonSteps;
                if (!known) {
                    Distances(px, py, at[0], at[1], dist);
                    for (size_t i = 0; i < m; ++i)
                        Need(dist[i] > 0, "a point lies on the centre");
                }
                // Carried distances serve a single call: once a step has moved the centre they no
                // longer apply, and the next call measures afresh.
                known = false;
                R = LaneSum(dist) / h;
                return fitmath::SolveCentreStep(
                    fitmath::MovingRadiusCentreSystem(px, py, dist, at[0], at[1], R), step[0],
                    step[1]);
            },
            [](std::array<double, 2>& at, const std::array<double, 2>& step) {
                at[0] -= step[0], at[1] -= step[1];
            },
            [test](const std::array<double, 2>& at,
                   const std::array<double, 2>& step) -> std::optional<fitmath::NewtonEnd> {
                // Relative to the centre's coordinates, with a floor for a
                // centre at or near 0.
                const double da = std::fabs(step[0]), db = std::fabs(step[1]);
                // At coordinate 500 the relative test allows a step of 0.05, at 10 one of 0.001;
                // below 0.001 the floor of 1e-7 takes over.
                const bool done = test == CircleTest::Coarse
                                      ? da <= 0.05 && db <= 0.05
                                      : da <= std::max(1e-4 * std::fabs(at[0]), 1e-7) &&
                                            db <= std::max(1e-4 * std::fabs(at[1]), 1e-7);
                if (done) return fitmath::NewtonEnd::Converged;
                return std::nullopt;
            });
        a = centre[0], b = centre[1];
        if (end != fitmath::NewtonEnd::Converged)
            throw FitError(end == fitmath::NewtonEnd::Failed ? "singular circle system"
                           : end == fitmath::NewtonEnd::NotFinite
                               ? "circle fit overflow"
                               : "the circle fit does not converge");
        // The distances of the final centre, for the spread and the trim.
        Distances(px, py, a, b, dist);
        Lanes se{};
        ForLanes(m, [&](size_t i, size_t l) { se[l] += (dist[i] - R) * (dist[i] - R); });
        s = std::sqrt(Total(se) / (h - 1));
        const double T = k * s;
        // Sized for all points so that the loop can write by index, then cut to the number kept.
        // The buffers are reused from pass to pass.
        kept.resize(m), keptDist.resize(m);
        size_t left = 0;
        bool onCentre = false;
        for (size_t i = 0; i < m; ++i)
            if (std::fabs(dist[i] - R) < T) {
                kept[left] = W[i], keptDist[left] = dist[i], ++left;
                onCentre = onCentre || dist[i] == 0;
            }
        kept.resize(left), keptDist.resize(left);
        // Never refit from fewer than three points: two give no circle.
        if (need > static_cast<double>(kept.size()) || kept.size() < 3) break;
        const bool dropped = kept.size() < m;
        std::swap(W, kept);
        // dist must follow W, since dist[i] belongs to W[i] both in the next pass's first step and
        // in the extremes below. The break above leaves both unswapped, so they match there as
        // well.
        std::swap(dist, keptDist);
        // A kept point on the centre has no direction to step in.
        Need(!onCentre, "a point lies on the centre");
        known = true;
        if (dropped) continue;
        k -= 0.5;
        if (k <= 1.25) break;
    }
    Need(Finite(a) && Finite(b) && Finite(R), "circle fit overflow");
    out.CX = a, out.CY = b, out.R = R, out.Sigma = s, out.Kept = W;
    // W's distances from the final centre are in dist.
    double largest = -1.0, smallest = 1.0;
    for (size_t i = 0; i < W.size(); ++i) {
        const double e = dist[i] - R;
        largest = std::max(largest, e), smallest = std::min(smallest, e);
    }
    // With R = 10 and residuals from -0.02 to 0.03, result 1 gives 10.03, result 2 gives 9.98, and
    // Form is 0.05 in either case.
    if (result == 1) out.R += largest;
    if (result == 2) out.R += smallest;
    out.Form = largest - smallest;
    return out;
}

} // namespace autotools
