// Cylinder and cone fits on points scattered over the surface, against a
// plain Levenberg-Marquardt fit of the same points in the same run (Eigen's,
// when Eigen is there). Both sides start from the raw points alone, inside
// the timed loop. The project's fits search for the shape (several starts,
// each refined, the best kept and judged); the plain fit takes one start as
// a plain implementation would (the centroid and the principal axis of the
// points, the mean distance from that axis as the radius, for a cone the
// line fitted to distance against height along it) and refines it. Both
// minimise the orthogonal distances. The fits run on 6, 10, 30 and 119
// points (so few points anywhere may be refused as open: a refusal is timed
// as a fit is); the fits take at most 119 points, so at 200 and 1,500 points
// the search alone runs. Each pair reports what it found (the
// radius, the half angle) as its result, for the check that both agree.
// A set of parts probed with 8 um of form reports how many were refused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

#ifdef TAV_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>
#endif

using namespace kernel;

namespace {

constexpr double kNoise = 0.001;

// The truth: axis through (40, -25, 10) along a tilted direction; a cylinder
// of radius 12 or a cone of half angle 20 degrees, radius 6 at the axis
// point, points at axial places 0..30.
struct Truth {
    std::array<double, 3> c{40, -25, 10}, d{0.48, 0.6, 0.64}, e1{}, e2{};
    double r0 = 12, k = 0;
    explicit Truth(bool cone) {
        if (cone) r0 = 6, k = std::tan(20 * std::numbers::pi / 180);
        const double l = std::hypot(d[0], d[1]);
        e1 = {d[1] / l, -d[0] / l, 0};
        e2 = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2],
              d[0] * e1[1] - d[1] * e1[0]};
    }
};

struct Cloud {
    std::vector<double> x, y, z; // index 0 unused
};

Cloud Scatter(const Truth& t, int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1), e(-kNoise, kNoise);
    Cloud c;
    c.x.assign(static_cast<size_t>(n + 1), 0);
    c.y = c.z = c.x;
    for (int i = 1; i <= n; ++i) {
        const double h = 30 * u(rng), a = 2 * std::numbers::pi * u(rng), r = t.r0 + t.k * h;
        double p[3];
        for (int j = 0; j < 3; ++j)
            p[j] =
                t.c[j] + t.d[j] * h + r * (t.e1[j] * std::cos(a) + t.e2[j] * std::sin(a)) + e(rng);
        c.x[static_cast<size_t>(i)] = p[0], c.y[static_cast<size_t>(i)] = p[1],
        c.z[static_cast<size_t>(i)] = p[2];
    }
    return c;
}

void BM_FitCylinderScattered(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Cloud c = Scatter(Truth(false), n);
    CylinderState st;
    double dia = 0;
    for (auto _ : state) {
        // So few points anywhere may leave the cylinder open: the refusal
        // is timed as the fit is.
        try {
            FitCylinder(st, c.x, c.y, c.z, static_cast<int16_t>(n));
        } catch (const FloatError&) {
        }
        // The whole state kept, not one double of it: a double held in a
        // general register by the keep's asm came back garbled here.
        benchmark::DoNotOptimize(&st);
        benchmark::ClobberMemory();
        dia = st.CylOutDia;
    }
    // The radius, as the yardstick reports its own.
    state.counters["result"] = dia / 2;
}
BENCHMARK(BM_FitCylinderScattered)->Arg(6)->Arg(10)->Arg(30)->Arg(119);

void BM_FitConeScattered(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Cloud c = Scatter(Truth(true), n);
    ConeState st;
    double angle = 0;
    for (auto _ : state) {
        try {
            FitCone(st, c.x, c.y, c.z, static_cast<int16_t>(n));
        } catch (const FloatError&) {
        }
        benchmark::DoNotOptimize(&st);
        benchmark::ClobberMemory();
        angle = st.ConeAngle;
    }
    // The half angle in degrees (the included angle, or its complement to
    // 360 degrees when the cone narrows from the first points on).
    const double a = std::min<double>(angle, 2 * std::numbers::pi - angle);
    state.counters["result"] = a / 2 * 180 / std::numbers::pi;
}
BENCHMARK(BM_FitConeScattered)->Arg(6)->Arg(10)->Arg(30)->Arg(119);

void BM_SearchScattered(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cone = state.range(1) != 0;
    const Cloud c = Scatter(Truth(cone), n);
    for (auto _ : state) {
        auto found = SearchAxisShapes(c.x, c.y, c.z, n, cone);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_SearchScattered)->Args({200, 0})->Args({200, 1})->Args({1500, 0})->Args({1500, 1});

// Parts as an operator probes them, each point 8 um off the surface (a
// normal scatter of its radius): cylinders of 3 + 3 points (and 2 or 6 more
// anywhere between the sections), of two sections of four at the same
// angles and of two of six, cones of two sections of six; diameters 10 to
// 40 mm, sections 5 to 20 mm apart, axes tilted. Every one is fitted with
// its form: the refusals are counted beside the time of the whole set.
struct ProbedPart {
    bool cone = false;
    Cloud c;
    int n = 0;
};

std::vector<ProbedPart> ProbedParts() {
    std::vector<ProbedPart> parts;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> form(0, 0.008);
    struct Layout {
        bool cone;
        int per, extra;
        bool sameAngles;
    };
    const Layout layouts[] = {{false, 3, 0, false}, {false, 3, 2, false}, {false, 3, 6, false},
                              {false, 4, 0, true},  {false, 6, 0, false}, {true, 6, 0, false}};
    for (const Layout& l : layouts)
        for (int k = 0; k < 20; ++k) {
            Truth t(l.cone);
            t.r0 = 5 + 15 * u(rng);
            if (l.cone) t.k = std::tan((5 + 15 * u(rng)) * std::numbers::pi / 180);
            const double gap = 5 + 15 * u(rng), start = 2 * std::numbers::pi * u(rng);
            ProbedPart p{l.cone, {}, 2 * l.per + l.extra};
            p.c.x.assign(static_cast<size_t>(p.n + 1), 0);
            p.c.y = p.c.z = p.c.x;
            for (int i = 1; i <= p.n; ++i) {
                const bool extra = i > 2 * l.per;
                const double h = extra ? gap * u(rng) : (i > l.per ? gap : 0);
                const double jitter = l.sameAngles || extra ? 0 : 0.3 * (u(rng) - 0.5);
                const double a =
                    extra ? 2 * std::numbers::pi * u(rng)
                          : start + 2 * std::numbers::pi * ((i - 1) % l.per) / l.per + jitter;
                const double r = t.r0 + t.k * h + form(rng);
                const auto s = static_cast<size_t>(i);
                double* out[3] = {&p.c.x[s], &p.c.y[s], &p.c.z[s]};
                for (int j = 0; j < 3; ++j)
                    *out[j] =
                        t.c[j] + t.d[j] * h + r * (t.e1[j] * std::cos(a) + t.e2[j] * std::sin(a));
            }
            parts.push_back(std::move(p));
        }
    return parts;
}

void BM_ProbedPartsWithForm(benchmark::State& state) {
    const std::vector<ProbedPart> parts = ProbedParts();
    int refused = 0;
    for (auto _ : state) {
        refused = 0;
        for (const ProbedPart& p : parts) {
            try {
                if (p.cone) {
                    ConeState st;
                    FitCone(st, p.c.x, p.c.y, p.c.z, static_cast<int16_t>(p.n));
                    benchmark::DoNotOptimize(&st);
                } else {
                    CylinderState st;
                    FitCylinder(st, p.c.x, p.c.y, p.c.z, static_cast<int16_t>(p.n));
                    benchmark::DoNotOptimize(&st);
                }
            } catch (const FloatError&) {
                ++refused;
            }
            benchmark::ClobberMemory();
        }
    }
    state.counters["parts"] = static_cast<double>(parts.size());
    state.counters["refused"] = refused;
}
BENCHMARK(BM_ProbedPartsWithForm)->Unit(benchmark::kMillisecond);

#ifdef TAV_HAVE_EIGEN

// Orthogonal deviations; parameters: axis point across the start axis (2),
// tilts (2), r0, and for a cone k.
struct AxisFunctor {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    const Cloud* c;
    int n;
    bool cone;
    Eigen::Vector3d c0, d0, e1, e2;

    int inputs() const { return cone ? 6 : 5; }
    int values() const { return n; }
    int operator()(const Eigen::VectorXd& q, Eigen::VectorXd& r) const {
        const Eigen::Vector3d d = (d0 + q[2] * e1 + q[3] * e2).normalized();
        const Eigen::Vector3d a = c0 + q[0] * e1 + q[1] * e2;
        const double k = cone ? q[5] : 0, cosA = 1 / std::sqrt(1 + k * k);
        for (int i = 1; i <= n; ++i) {
            const auto s = static_cast<size_t>(i);
            const Eigen::Vector3d w = Eigen::Vector3d(c->x[s], c->y[s], c->z[s]) - a;
            const double t = w.dot(d);
            r[i - 1] = ((w - t * d).norm() - (q[4] + k * t)) * cosA;
        }
        return 0;
    }
};

// The plain start from the points alone: the axis through their centroid
// along their principal axis (the largest spread), the mean distance from
// it as the radius and, for a cone, the radius at the centroid and its
// growth along the axis from the line fitted to the points' distances from
// the axis against their heights along it. On this part, about as long
// (30 mm) as it is wide (24 mm), the principal axis says little: with 119
// points it stands 41 degrees (cylinder) and 48 degrees (cone) off the true
// axis, and the refinement still reaches the shape from there; with 200
// points of the same draw, and with 119 points of some other draws (about a
// quarter for the cylinder, an eighth for the cone), it ends in a wrong
// minimum, hence no 200-point run. A start that misses shows as a result
// apart from the fit's.
void PlainStart(const Cloud& c, int n, bool cone, AxisFunctor& f, Eigen::VectorXd& q) {
    Eigen::Matrix3Xd p(3, n);
    for (int i = 1; i <= n; ++i) {
        const auto s = static_cast<size_t>(i);
        p.col(i - 1) = Eigen::Vector3d(c.x[s], c.y[s], c.z[s]);
    }
    const Eigen::Vector3d m = p.rowwise().mean();
    p.colwise() -= m;
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> axes(p * p.transpose());
    f.c0 = m;
    f.d0 = axes.eigenvectors().col(2); // eigenvalues ascending
    f.e1 = f.d0.unitOrthogonal();
    f.e2 = f.d0.cross(f.e1);
    // Heights along the axis (their mean is 0: p is about the centroid) and
    // distances from it.
    const Eigen::VectorXd t = p.transpose() * f.d0;
    const Eigen::VectorXd r = (p - f.d0 * t.transpose()).colwise().norm().transpose();
    q = Eigen::VectorXd::Zero(f.inputs());
    q[4] = r.mean();
    if (cone) q[5] = t.dot(r) / t.squaredNorm();
}

void BM_EigenLevenbergMarquardt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cone = state.range(1) != 0;
    const Cloud c = Scatter(Truth(cone), n);
    AxisFunctor f{&c, n, cone, {}, {}, {}, {}};
    Eigen::VectorXd q;
    for (auto _ : state) {
        PlainStart(c, n, cone, f, q);
        Eigen::NumericalDiff<AxisFunctor> nd(f);
        Eigen::LevenbergMarquardt<Eigen::NumericalDiff<AxisFunctor>> lm(nd);
        lm.minimize(q);
        benchmark::DoNotOptimize(q.data());
    }
    // A cylinder's radius, a cone's half angle in degrees.
    state.counters["result"] = cone ? std::atan(std::fabs(q[5])) * 180 / std::numbers::pi : q[4];
}
BENCHMARK(BM_EigenLevenbergMarquardt)->Args({30, 0})->Args({119, 0})->Args({30, 1})->Args({119, 1});

#endif

} // namespace
