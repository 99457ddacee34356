// The shared Gauss-Newton descent: it settles a nonlinear fit from a start
// off the answer, halves a step that would raise the sum of squares (the
// undamped step runs away on this arctangent), and refuses a start the
// residuals cannot be taken of or a fit that does not settle in its steps.
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/fits/FitMath.h"

namespace fm = kernel::fitmath;

namespace {

// Radial deviations from the circle (q0, q1) of radius q2; a radius that is
// not positive gives no residuals.
fm::ResidualFn CircleDeviations(const std::vector<std::array<double, 2>>& pts) {
    return [pts](const std::array<double, 6>& q, std::vector<double>& r) {
        for (size_t i = 0; i < pts.size(); ++i)
            r[i] = q[2] > 0 ? std::hypot(pts[i][0] - q[0], pts[i][1] - q[1]) - q[2]
                            : std::numeric_limits<double>::quiet_NaN();
    };
}

bool Below(const std::array<double, 6>& step, double limit, int np) {
    for (int k = 0; k < np; ++k)
        if (!(std::fabs(step[k]) < limit)) return false;
    return true;
}

} // namespace

TEST(FitMath, SettleLeastSquares) {
    std::vector<std::array<double, 2>> arc;
    for (int i = 0; i < 7; ++i) // a third of the circle (3, -2) of radius 5
        arc.push_back({3 + 5 * std::cos(0.35 * i), -2 + 5 * std::sin(0.35 * i)});
    const fm::ResidualFn circle = CircleDeviations(arc);
    const fm::ResidualFn arctan = [](const std::array<double, 6>& q, std::vector<double>& r) {
        r[0] = std::atan(q[0]);
    };
    const std::array<double, 6> h = {1e-6, 1e-6, 1e-6, 0, 0, 0};
    const auto tiny = [](const std::array<double, 6>& s) { return Below(s, 1e-12, 3); };
    const auto never = [](const std::array<double, 6>&) { return false; };
    struct Case {
        const char* name;
        const fm::ResidualFn& f;
        std::array<double, 6> start;
        int np, steps;
        bool tinyStop, settles;
        std::array<double, 3> answer;
    };
    const Case cases[] = {
        {"circle from a start off the answer", circle, {2, -1, 4}, 3, 50, true, true, {3, -2, 5}},
        // Whole steps from 2 land at -3.5, 13.9, ... ever farther out.
        {"arctangent from beyond its undamped reach", arctan, {2}, 1, 50, true, true, {0}},
        {"a start the residuals cannot be taken of", circle, {2, -1, -4}, 3, 50, true, false, {}},
        {"not settled within its steps", circle, {2, -1, 4}, 3, 2, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = c.start;
        const size_t m = c.np == 1 ? 1 : arc.size();
        const bool settled = c.tinyStop
                                 ? fm::SettleLeastSquares(c.f, q, c.np, h, m, c.steps, tiny)
                                 : fm::SettleLeastSquares(c.f, q, c.np, h, m, c.steps, never);
        ASSERT_EQ(settled, c.settles);
        if (!c.settles) continue;
        for (int k = 0; k < c.np; ++k)
            EXPECT_NEAR(q[k], c.answer[k], 1e-9) << "parameter " << k;
    }
}

// The circle-centre step: from a start off the centre, either system steps
// to the true centre of points on half a circle; a system that gives no step
// says why.
TEST(FitMath, CentreStep) {
    std::vector<double> x, y, dist;
    for (int i = 0; i < 15; ++i) {
        const double a = 0.2 + 0.2 * i;
        x.push_back(-30 + 12 * std::cos(a)), y.push_back(45 + 12 * std::sin(a));
    }
    for (bool moving : {false, true}) {
        double a = -28, b = 46;
        for (int step = 0; step < 100; ++step) {
            dist.clear();
            double R = 0;
            for (size_t i = 0; i < x.size(); ++i)
                dist.push_back(std::hypot(x[i] - a, y[i] - b)), R += dist.back();
            R /= static_cast<double>(x.size());
            const fm::CentreSystem s = moving ? fm::MovingRadiusCentreSystem(x, y, dist, a, b, R)
                                              : fm::HeldRadiusCentreSystem(x, y, a, b, R);
            double da = 0, db = 0;
            ASSERT_EQ(fm::SolveCentreStep(s, da, db), fm::CentreStep::Taken);
            a -= da, b -= db;
        }
        EXPECT_NEAR(a, -30, 1e-6) << moving;
        EXPECT_NEAR(b, 45, 1e-6) << moving;
    }
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        fm::CentreSystem s;
        fm::CentreStep want;
    } refused[] = {
        {{1, 4, 2, 1, 1}, fm::CentreStep::Singular},
        {{inf, 1, 0, 1, 1}, fm::CentreStep::Singular},
        {{1, 1, 0, inf, 1}, fm::CentreStep::NotFinite},
        {{1, 1, 0, 1, std::nan("")}, fm::CentreStep::NotFinite},
    };
    for (const auto& r : refused) {
        double da = 0, db = 0;
        EXPECT_EQ(fm::SolveCentreStep(r.s, da, db), r.want) << r.s.a11 << " " << r.s.g1;
    }
}

// Halving a bracket ends on the root to the last bit it can tell, also when
// the steps would allow more halvings than the doubles have.
TEST(FitMath, HalveBracket) {
    const double r = fm::HalveBracket([](double t) { return 2 - t * t; }, 0, 2, 200);
    EXPECT_NEAR(r, std::sqrt(2.0), 4e-16);
    EXPECT_EQ(fm::HalveBracket([](double t) { return 2 - t * t; }, 0, 2, 3), 1.375);
}

// The Newton driver on models with a known course. x^2 = 2 converges from
// 1; a second parameter the system leaves undetermined (its row and column
// 0) is kept while the first converges; Newton on the cube root runs away
// (each step twice the one before): the state before the growing step is
// kept, unsettled, or converged when that step lies below the settled bound.
TEST(FitMath, IterateNewton) {
    using State = std::array<double, 2>;
    using W = std::array<std::array<double, 2>, 2>;
    auto apply = [](State& s, const State& d) { s[0] += d[0], s[1] += d[1]; };
    auto sqrt2 = [](const State& s, W& w, State& rhs) {
        w = {{{2 * s[0], 0}, {0, 0}}};
        rhs = {-(s[0] * s[0] - 2), 0};
    };
    State s{1, 7};
    EXPECT_EQ(fm::IterateNewton<2>(s, {.maxSteps = 20, .settledStep = 1e-4}, sqrt2, apply),
              fm::NewtonEnd::Converged);
    EXPECT_NEAR(s[0], std::sqrt(2.0), 1e-10); // one step past a step below 1e-5
    EXPECT_EQ(s[1], 7);

    // The cube root: from x the Newton step is -3x, x becomes -2x.
    auto cbrt = [](const State& s, W& w, State& rhs) {
        w = {{{1 / (3 * std::cbrt(s[0] * s[0])), 0}, {0, 1}}};
        rhs = {-std::cbrt(s[0]), 0};
    };
    for (const double settled : {1e-4, 100.0}) {
        SCOPED_TRACE(settled);
        s = {1, 0};
        const auto end =
            fm::IterateNewton<2>(s, {.maxSteps = 20, .settledStep = settled}, cbrt, apply);
        EXPECT_EQ(end, settled > 6 ? fm::NewtonEnd::Converged : fm::NewtonEnd::Unsettled);
        EXPECT_NEAR(s[0], -2, 1e-12); // the step to 4 (size 6) grew from 3
    }
    // A system that solves neither way fails; a step beyond the doubles
    // ends the iteration.
    auto zero = [](const State&, W& w, State& rhs) { w = {}, rhs = {1, 1}; };
    s = {1, 1};
    EXPECT_EQ(fm::IterateNewton<2>(s, {}, zero, apply), fm::NewtonEnd::Failed);
    // Each part of the step finite, their sum not.
    auto huge = [](const State&, W& w, State& rhs) {
        w = {{{1, 0}, {0, 1}}};
        rhs = {1.5e308, 1.5e308};
    };
    EXPECT_EQ(fm::IterateNewton<2>(s, {}, huge, apply), fm::NewtonEnd::NotFinite);
}

// The Cholesky solve of a normal matrix: it agrees with the pivoting solver
// on a well-posed system, solves the first four unknowns from the same
// factors it extends to five, and refuses a matrix whose last column repeats
// another (the singular system the search meets for points on two heights).
TEST(FitMath, CholeskySolvesNormalMatrices) {
    // A^T A of a 7 x 5 design with columns (1, t, t^2, u, v).
    std::array<std::array<double, 5>, 5> a{};
    std::array<double, 5> rhs{};
    for (int i = 0; i < 7; ++i) {
        const double t = 0.3 * i - 1, row[5] = {1, t, t * t, std::sin(1.7 * i), std::cos(0.9 * i)};
        for (int j = 0; j < 5; ++j) {
            rhs[j] += row[j] * (2 + i * 0.25);
            for (int k = 0; k < 5; ++k)
                a[j][k] += row[j] * row[k];
        }
    }
    for (const int n : {4, 5}) {
        SCOPED_TRACE(n);
        fm::Cholesky<5> l;
        ASSERT_TRUE((l.Factor<0, 4>(a)));
        if (n == 5) ASSERT_TRUE((l.Factor<4, 5>(a)));
        std::array<double, 5> x = rhs, y = rhs;
        n == 5 ? l.Substitute<5>(x) : l.Substitute<4>(x);
        ASSERT_TRUE(fm::SolveDense(a, y, n));
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(x[j], y[j], 1e-9 * (1 + std::fabs(y[j]))) << "unknown " << j;
    }
    auto singular = a;
    for (int j = 0; j < 5; ++j)
        singular[j][4] = singular[4][j] = a[j][1]; // the fifth column is the second's
    singular[4][4] = a[1][1];
    fm::Cholesky<5> l;
    ASSERT_TRUE((l.Factor<0, 4>(singular)));
    EXPECT_FALSE((l.Factor<4, 5>(singular)));
}

// The least-squares line of points added in turn; none where the x do not
// spread.
TEST(FitMath, FitLine) {
    struct Row {
        const char* name;
        std::vector<std::array<double, 2>> pts;
        bool found;
        double slope, intercept;
    };
    const Row rows[] = {
        {"exact", {{1, 5}, {2, 7}, {4, 11}}, true, 2, 3},
        {"scattered about y = x", {{0, 1}, {1, 0}, {2, 3}, {3, 2}}, true, 0.6, 0.6},
        {"one x", {{2, 1}, {2, 5}, {2, 9}}, false, 0, 0},
        {"one point", {{1, 1}}, false, 0, 0},
    };
    for (const Row& r : rows) {
        fm::LineSums sums;
        for (const auto& p : r.pts)
            sums.Add(p[0], p[1]);
        const std::optional<fm::StraightLine> line = fm::FitLine(sums);
        ASSERT_EQ(line.has_value(), r.found) << r.name;
        if (!line) continue;
        EXPECT_NEAR(line->slope, r.slope, 1e-12) << r.name;
        EXPECT_NEAR(line->intercept, r.intercept, 1e-12) << r.name;
    }
}
