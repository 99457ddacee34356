#pragma once
// 64-bit arithmetic shared by the fits: a small dense solver and the check
// that a fitted shape follows its points. Coordinates far from the machine
// origin lose their digits in 32-bit sums, so every fit forms its sums in
// double about a local origin (the centroid, or a running centre) and moves
// the result back only when it stores it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

namespace kernel::fitmath {

// Finest step the scales read, mm: the floor of every residual bound.
constexpr double kResolution = 0.001;

// Residual bound of a fitted shape: the largest point deviation may reach
// this many resolution steps, or this share of the points' spread, whichever
// is larger. A shape put through its points this badly was not fitted to
// them (an axis tens of degrees off, a wrong branch of a conic); form errors
// of real parts stay far below it.
constexpr double kResidualSteps = 20;
constexpr double kResidualShare = 0.05;

// One Jacobi rotation of a symmetric n x n matrix (n = 3 unless told): the
// turn by (c, s) in the plane of axes p and q applied to a from both sides,
// and accumulated into the eigenvector columns v. Mat is double[n][n] or an
// array of arrays.
template <class Mat>
void JacobiRotate(Mat& a, Mat& v, int p, int q, double c, double s, int n = 3) {
    for (int k = 0; k < n; ++k) {
        const double akp = a[k][p], akq = a[k][q];
        a[k][p] = c * akp - s * akq;
        a[k][q] = s * akp + c * akq;
    }
    for (int k = 0; k < n; ++k) {
        const double apk = a[p][k], aqk = a[q][k];
        a[p][k] = c * apk - s * aqk;
        a[q][k] = s * apk + c * aqk;
    }
    for (int k = 0; k < n; ++k) {
        const double vkp = v[k][p], vkq = v[k][q];
        v[k][p] = c * vkp - s * vkq;
        v[k][q] = s * vkp + c * vkq;
    }
}

// Eigenvalues (ascending) and unit eigenvectors (the columns of `vectors`,
// in the same order) of the symmetric N x N matrix a, by Jacobi sweeps until
// the off-diagonal part falls below 1e-32 of the diagonal's.
template <size_t N>
void SymmetricEigen(std::array<std::array<double, N>, N> a, std::array<double, N>& values,
                    std::array<std::array<double, N>, N>& vectors) {
    constexpr int n = static_cast<int>(N);
    std::array<std::array<double, N>, N> V{};
    for (size_t i = 0; i < N; ++i)
        V[i][i] = 1;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0, diag = 0;
        for (size_t p = 0; p < N; ++p) {
            diag += a[p][p] * a[p][p];
            for (size_t q = p + 1; q < N; ++q)
                off += a[p][q] * a[p][q];
        }
        if (!(off > 1e-32 * diag)) break;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                if (a[p][q] == 0) continue;
                const double th = 0.5 * std::atan2(2 * a[p][q], a[q][q] - a[p][p]);
                JacobiRotate(a, V, p, q, std::cos(th), std::sin(th), n);
            }
    }
    std::array<size_t, N> idx{};
    for (size_t i = 0; i < N; ++i)
        idx[i] = i;
    std::sort(idx.begin(), idx.end(), [&](size_t i, size_t j) { return a[i][i] < a[j][j]; });
    for (size_t j = 0; j < N; ++j) {
        values[j] = a[idx[j]][idx[j]];
        for (size_t k = 0; k < N; ++k)
            vectors[k][j] = V[k][idx[j]];
    }
}

// The root of f in [lo, hi] by halving the bracket, f above 0 at lo and not
// above 0 at hi: at most `steps` halvings, ending early when the middle no
// longer lies strictly inside; the middle of the last bracket.
inline double HalveBracket(const std::function<double(double)>& f, double lo, double hi,
                           int steps) {
    for (int i = 0; i < steps; ++i) {
        const double t = lo + (hi - lo) / 2;
        if (t <= lo || t >= hi) break;
        (f(t) > 0 ? lo : hi) = t;
    }
    return lo + (hi - lo) / 2;
}

// Dense n x n system a x = b (n <= 6), partial pivoting; the solution
// replaces b. A pivot below 1e-12 of the column's largest magnitude counts as
// zero: the system is singular as far as the data can tell.
template <size_t N>
bool SolveDense(std::array<std::array<double, N>, N> a, std::array<double, N>& b, int n) {
    for (int c = 0; c < n; ++c) {
        double scale = 0;
        for (int r = 0; r < n; ++r)
            scale = std::fmax(scale, std::fabs(a[r][c]));
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (!(std::fabs(a[p][c]) > 1e-12 * scale)) return false;
        std::swap(a[p], a[c]);
        std::swap(b[p], b[c]);
        for (int r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        for (int k = c + 1; k < n; ++k)
            b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    for (int c = 0; c < n; ++c)
        if (!std::isfinite(b[c])) return false;
    return true;
}

// The symmetric positive definite system a x = b of the first n unknowns
// (n <= N) by its Cholesky factors: Factor<from, n> makes rows from..n-1 of
// them (the factors of the first m unknowns are the first m rows of those of
// more, so a caller may factor four unknowns, then try the fifth), with the
// reciprocals of their diagonal; Substitute<n> solves with the first n rows,
// the solution replacing b. Factor is false when a pivot falls below 1e-12
// of its diagonal: singular as far as the data tell. Half the work of
// SolveDense where the system is a normal matrix, which the search's hot
// loop solves for every direction it looks along.
template <size_t N> struct Cholesky {
    std::array<std::array<double, N>, N> l{};
    std::array<double, N> inv{};

    template <int from, int n> bool Factor(const std::array<std::array<double, N>, N>& a) {
        static_assert(0 <= from && from < n && n <= static_cast<int>(N));
        for (int j = from; j < n; ++j) {
            for (int k = 0; k < j; ++k) {
                double v = a[j][k];
                for (int m = 0; m < k; ++m)
                    v -= l[j][m] * l[k][m];
                l[j][k] = v * inv[k];
            }
            double d = a[j][j];
            for (int k = 0; k < j; ++k)
                d -= l[j][k] * l[j][k];
            if (!(d > 1e-12 * a[j][j])) return false;
            inv[j] = 1 / std::sqrt(d);
        }
        return true;
    }
    template <int n> void Substitute(std::array<double, N>& b) const {
        static_assert(0 < n && n <= static_cast<int>(N));
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < i; ++k)
                b[i] -= l[i][k] * b[k];
            b[i] *= inv[i];
        }
        for (int i = n - 1; i >= 0; --i) {
            for (int k = i + 1; k < n; ++k)
                b[i] -= l[k][i] * b[k];
            b[i] *= inv[i];
        }
    }
};

// How a damped least-squares refinement ended.
enum class Damped : uint8_t {
    Settled,   // no step lowers the sum of squares any more
    Unsettled, // the iterations ran out with steps still lowering it
    NotFinite, // the sum of squares at the state reached is not finite
};

// Levenberg-Marquardt steps from the state s on a problem's normal
// equations: `normal(s)` forms them at s (an object with the np x np
// matrix A = J'J, the gradient g, the step solving A step = g lowering the
// sum, and the sum of squares ss), `moved(s, eq, step)` is s moved by a
// step of those equations. Each iteration damps the diagonal until a step
// does not raise the sum (lambda down tenfold after a step taken, up
// tenfold after one refused); a first step promising no decrease above
// rounding, or a step that lowers the sum by less than 1e-14 of it or
// moves no parameter by 1e-13, settles it. s holds the last state taken.
template <class S, class NormalFn, class MoveFn>
Damped LevenbergMarquardt(S& s, int np, int iterations, NormalFn&& normal, MoveFn&& moved) {
    const auto n = static_cast<size_t>(np);
    double lambda = 1e-3;
    // The normal equations of a step taken are those of the next iteration:
    // worked out with the step's sum of squares, they are not worked out again.
    auto N = normal(s);
    decltype(N) next;
    for (int it = 0; it < iterations; ++it) {
        if (it > 0) N = next;
        if (!std::isfinite(N.ss)) return Damped::NotFinite;
        bool improved = false, done = false, first = true;
        while (!improved && lambda < 1e12) {
            auto A = N.A;
            for (size_t a = 0; a < n; ++a)
                A[a][a] += lambda * A[a][a] + 1e-300;
            auto step = N.g;
            if (SolveDense(A, step, np)) {
                // The first step of an iteration promises no decrease above
                // rounding: the sum of squares is at its minimum, and the
                // trials of ever smaller steps would only be rejected.
                double promised = 0;
                for (size_t a = 0; a < n; ++a)
                    promised += step[a] * N.g[a];
                if (first && promised <= 1e-15 * N.ss) {
                    done = true;
                    break;
                }
                first = false;
                const S m = moved(s, N, step);
                next = normal(m);
                // As the plain sum of squares: not finite counts as infinite.
                const double ss =
                    std::isfinite(next.ss) ? next.ss : std::numeric_limits<double>::infinity();
                if (ss <= N.ss) {
                    double size = 0;
                    for (size_t a = 0; a < n; ++a)
                        size = std::fmax(size, std::fabs(step[a]));
                    done = N.ss - ss <= 1e-14 * N.ss || size < 1e-13;
                    s = m;
                    improved = true;
                    lambda = std::fmax(lambda / 10, 1e-12);
                    break;
                }
            }
            lambda *= 10;
        }
        if (done || !improved) return Damped::Settled;
    }
    return Damped::Unsettled;
}

// The least of a score over a surface, followed down from `start` by a
// compass search in the plane of a local chart about the current point:
// `chart(v)` gives the chart about v, a callable at(x, y) giving the point
// at (x, y) in it (an object with its `score`). Eight neighbours at h about
// the current point are scored, and h halved whenever none is better, from
// `step` down to `end` or until `most` points were scored. The neighbours
// give the slope and curvature of the score too; where the curvature holds
// a minimum the Newton step to it (at most 2h) is tried with them, and when
// it lowered the score about as promised, h follows its length down: near
// the bottom the score is the quadratic the Newton step solves.
template <class V, class ChartFn>
V CompassDescent(V view, double step, double end, int most, ChartFn&& chart) {
    constexpr int kTurns = 8;
    int views = 0;
    double h = step;
    while (h > end && views < most) {
        const auto chartAt = chart(view);
        V best = view;
        auto at = [&](double x, double y) {
            ++views;
            const V v = chartAt(x, y);
            if (v.score < best.score) best = v;
            return v.score;
        };
        std::array<double, kTurns> f{};
        for (int i = 0; i < kTurns; ++i) {
            const double a = 2 * std::numbers::pi * i / kTurns;
            f[static_cast<size_t>(i)] = at(h * std::cos(a), h * std::sin(a));
        }
        // Neighbours 0, 2, 4, 6 lie on the axes, 1 on the diagonal at
        // (h, h) / sqrt 2.
        const double f0 = view.score, xp = f[0], yp = f[2], xm = f[4], ym = f[6];
        const double gx = (xp - xm) / (2 * h), gy = (yp - ym) / (2 * h);
        const double hxx = (xp + xm - 2 * f0) / (h * h), hyy = (yp + ym - 2 * f0) / (h * h);
        const double q = h / std::numbers::sqrt2;
        const double hxy = (f[1] - f0 - gx * q - gy * q - (hxx + hyy) * q * q / 2) / (q * q);
        const double det = hxx * hyy - hxy * hxy;
        double trusted = -1;
        if (hxx > 0 && hyy > 0 && det > 0 && std::isfinite(det)) {
            double x = -(hyy * gx - hxy * gy) / det, y = -(hxx * gy - hxy * gx) / det;
            double newton = std::hypot(x, y);
            if (newton > 2 * h) x *= 2 * h / newton, y *= 2 * h / newton, newton = 2 * h;
            const double promised =
                -(gx * x + gy * y + (hxx * x * x + 2 * hxy * x * y + hyy * y * y) / 2);
            if (newton > 0 && std::isfinite(newton)) {
                const double fn = at(x, y);
                const double ratio = (f0 - fn) / promised;
                if (fn == best.score && promised > 0 && ratio > 0.5 && ratio < 2) trusted = newton;
            }
        }
        if (best.score < view.score) {
            view = best;
            if (trusted >= 0 && trusted < h) h = std::fmax(2 * trusted, h / 4);
        } else {
            h /= 2;
        }
    }
    return view;
}

// How a Newton iteration ended.
enum class NewtonEnd : uint8_t {
    Converged, // the steps fell below the rules' bound
    Unsettled, // the steps grew from one that was not small, or the step limit was reached
    Failed,    // the system solved neither whole nor without its last parameter
    NotFinite  // a step came out infinite or NaN (taken: the state holds it)
};

// The stop rules of a Newton iteration; a step's size is the sum of the
// absolute changes of its parameters.
struct NewtonRules {
    int maxSteps = 100;       // the step limit
    double doneStep = 1e-5;   // a step below this ends the iteration, converged
    double settledStep = 0;   // a growing step below this is the rounding of the sums:
                              // converged at the parameters before it
    double firstBound = 1000; // the size the first step may not exceed to count as shrinking
};

// The step of a Newton system w delta = rhs of N parameters. When w is
// singular, the last parameter may be one the others leave undetermined (the
// angle of a round shape): the step is then solved for the first N - 1 with
// the last kept. False when neither solves.
template <size_t N>
bool SolveNewtonStep(const std::array<std::array<double, N>, N>& w,
                     const std::array<double, N>& rhs, std::array<double, N>& delta) {
    delta = rhs;
    if (SolveDense(w, delta, static_cast<int>(N))) return true;
    constexpr size_t M = N - 1;
    std::array<std::array<double, M>, M> wm{};
    std::array<double, M> rm{};
    for (size_t r = 0; r < M; ++r) {
        for (size_t c = 0; c < M; ++c)
            wm[r][c] = w[r][c];
        rm[r] = rhs[r];
    }
    if (!SolveDense(wm, rm, static_cast<int>(M))) return false;
    for (size_t r = 0; r < M; ++r)
        delta[r] = rm[r];
    delta[M] = 0;
    return true;
}

// How the step of a Newton iteration was solved.
enum class NewtonStep : uint8_t {
    Taken,    // the step holds it
    Singular, // the system has no one solution
    NotFinite // the step is not finite
};

// Newton iteration from `state` whose caller forms and solves each step:
// solve(state, delta) gives the step in delta (a singular system ends the
// iteration Failed, a step not finite NotFinite), apply(state, delta)
// takes it, and judge(state, delta) rules on the step taken: std::nullopt
// goes on, an end ends the iteration there. After maxSteps steps that did
// not end it, it ends unsettled.
template <size_t N, class State, class Solve, class Apply, class Judge>
NewtonEnd IterateNewton(State& state, int maxSteps, Solve&& solve, Apply&& apply, Judge&& judge) {
    std::array<double, N> delta{};
    for (int count = 0;;) {
        switch (solve(static_cast<const State&>(state), delta)) {
        case NewtonStep::Singular:
            return NewtonEnd::Failed;
        case NewtonStep::NotFinite:
            return NewtonEnd::NotFinite;
        case NewtonStep::Taken:
            break;
        }
        apply(state, static_cast<const std::array<double, N>&>(delta));
        if (const std::optional<NewtonEnd> end =
                judge(state, static_cast<const std::array<double, N>&>(delta)))
            return *end;
        if (++count >= maxSteps) return NewtonEnd::Unsettled;
    }
}

// Newton iteration from `state` by the rules: build(state, w, rhs) forms the
// system of the model at a state (right-hand side already negated),
// SolveNewtonStep solves it and apply(state, delta) takes the step. After
// each step: a step below rules.doneStep ends it, converged; a step larger
// than the one before (the first against rules.firstBound) puts the state
// back where it stood before that step, converged only when the step was
// below rules.settledStep; after rules.maxSteps steps it ends unsettled.
template <size_t N, class State, class Build, class Apply>
NewtonEnd IterateNewton(State& state, const NewtonRules& rules, Build&& build, Apply&& apply) {
    double prev = rules.firstBound;
    State fallback = state;
    std::array<std::array<double, N>, N> w{};
    std::array<double, N> rhs{};
    return IterateNewton<N>(
        state, rules.maxSteps,
        [&](const State& at, std::array<double, N>& delta) {
            build(at, w, rhs);
            return SolveNewtonStep(w, rhs, delta) ? NewtonStep::Taken : NewtonStep::Singular;
        },
        apply,
        [&](State& at, const std::array<double, N>& delta) -> std::optional<NewtonEnd> {
            double step = 0;
            for (size_t k = 0; k < N; ++k)
                step += std::fabs(delta[k]);
            if (!std::isfinite(step)) return NewtonEnd::NotFinite;
            if (step < rules.doneStep) return NewtonEnd::Converged;
            if (step > prev) {
                at = fallback;
                return step < rules.settledStep ? NewtonEnd::Converged : NewtonEnd::Unsettled;
            }
            fallback = at;
            prev = step;
            return std::nullopt;
        });
}

// The sums of a least-squares straight line y = slope x + intercept,
// points added in turn.
struct LineSums {
    double n = 0, x = 0, y = 0, xx = 0, xy = 0;
    void Add(double px, double py) { n += 1, x += px, y += py, xx += px * px, xy += px * py; }
};

struct StraightLine {
    double slope = 0, intercept = 0;
};

// The line of the sums; none where the x do not spread (no positive
// determinant).
inline std::optional<StraightLine> FitLine(const LineSums& s) {
    const double det = s.n * s.xx - s.x * s.x;
    if (!(det > 0)) return std::nullopt;
    const double slope = (s.n * s.xy - s.x * s.y) / det;
    return StraightLine{slope, (s.y - slope * s.x) / s.n};
}

// Deviations of the points from a fitted shape.
struct Residuals {
    double sumSq = 0, max = 0;
    int n = 0;
    void Add(double d) {
        sumSq += d * d;
        max = std::fmax(max, std::fabs(d));
        ++n;
    }
    double Rms() const { return n > 0 ? std::sqrt(sumSq / n) : 0; }
};

// True when the residuals of points whose spread (RMS distance from their
// centroid) is `spread` pass the bound: the largest within it, the RMS within
// half of it. A non-finite residual never passes.
inline bool ResidualsPass(const Residuals& r, double spread) {
    if (r.n == 0 || !std::isfinite(r.sumSq) || !std::isfinite(r.max)) return false;
    const double bound = std::fmax(kResidualSteps * kResolution, kResidualShare * spread);
    return r.max <= bound && r.Rms() <= bound / 2;
}

// Residuals of a shape with parameters q, one per point, into r.
using ResidualFn = std::function<void(const std::array<double, 6>& q, std::vector<double>& r)>;

// One Gauss-Newton step of a least-squares problem: the normal matrix
// A = J'J of the central-difference Jacobian J (steps h) of the first np
// parameters at q, the step solving A step = -J'r, and the sum of squares
// at q.
struct GaussNewton {
    std::array<std::array<double, 6>, 6> A{};
    std::array<double, 6> step{};
    double ss = 0;
};

// False when the residuals are not finite or A is singular.
bool GaussNewtonStep(const ResidualFn& f, const std::array<double, 6>& q, int np,
                     const std::array<double, 6>& h, size_t m, GaussNewton& out);

// Least squares by Gauss-Newton steps from q (the first np parameters,
// central-difference Jacobian with steps h, m residuals; a shape the
// residuals cannot be taken of gives non-finite ones). Each step is taken
// whole, or halved down to 1/512 of it, so that the sum of squares does not
// rise. Settled, true, when no such step lowers it or when `small` finds the
// step solved negligible (it is taken first). False when a step cannot be
// formed (residuals or Jacobian not finite, the normal matrix singular) or
// after `steps` steps without settling. q holds the last shape taken.
bool SettleLeastSquares(const ResidualFn& f, std::array<double, 6>& q, int np,
                        const std::array<double, 6>& h, size_t m, int steps,
                        const std::function<bool(const std::array<double, 6>& step)>& small);

// Sums over many points kept in four lanes (point i in lane i % 4), so that
// the additions of neighbouring points do not wait for each other; added up
// in a fixed order.
constexpr size_t kLanes = 4;
using Lanes = std::array<double, kLanes>;

inline double Total(const Lanes& l) {
    return (l[0] + l[1]) + (l[2] + l[3]);
}

// f(i, lane) for i = 0 .. m - 1, four at a time.
template <class F> void ForLanes(size_t m, F&& f) {
    size_t i = 0;
    for (; i + kLanes <= m; i += kLanes)
        for (size_t l = 0; l < kLanes; ++l)
            f(i + l, l);
    for (size_t l = 0; i < m; ++i, ++l)
        f(i, l);
}

inline double LaneSum(std::span<const double> v) {
    Lanes s{};
    ForLanes(v.size(), [&](size_t i, size_t l) { s[l] += v[i]; });
    return Total(s);
}

// One Newton step of a circle's centre (a, b) towards the centre about which
// the points' distances spread least about their mean radius. The step is
// the solution of a 2 x 2 system, the matrix [a11 a12; a12 a22] and the
// gradient (g1, g2) summed over the points; the centre moves back by it
// (a -= da, b -= db).
struct CentreSystem {
    double a11 = 0, a22 = 0, a12 = 0, g1 = 0, g2 = 0;
};

// The system with the radius held at the points' mean distance rbar from
// (a, b): each point's own terms added in turn. No distance may be 0.
CentreSystem HeldRadiusCentreSystem(std::span<const double> x, std::span<const double> y, double a,
                                    double b, double rbar);

// The system with the mean radius R moving with the centre, summed lane by
// lane; dist[i] is point i's distance from (a, b), none of them 0. Without
// the radius's term the steps on a short arc shrink only slowly and stop
// early.
CentreSystem MovingRadiusCentreSystem(std::span<const double> x, std::span<const double> y,
                                      std::span<const double> dist, double a, double b, double R);

// Taken: (da, db) holds the step; Singular: the system's determinant is 0
// or not finite; NotFinite: the step is not finite.
using CentreStep = NewtonStep;

CentreStep SolveCentreStep(const CentreSystem& s, double& da, double& db);

} // namespace kernel::fitmath
