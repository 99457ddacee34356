// Cylinder and cone fits on points scattered over the surface (not on
// sections) against the known truth, over a seeded table: spans of 360,
// 180 and (cone) 90 degrees, 6 to 119 points (the most a fit takes), exact
// and with 1 um noise on every coordinate, axes along X, Y, Z and tilted,
// centres at the origin and 300 mm away.
//
// Every success lies within 0.01 um and 0.1 arc-second of the truth on
// exact points, within 10 um and 0.03 degree with noise; every refusal is
// the fit's failure (message 372 at the finish) or its ill-conditioned
// message. Points enough to pin the shape down (60 and more over a half turn
// or more) are never refused; six scattered points never pin a cone down.
// The counts are printed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "FitTruth.h"
#include "MessageFixture.h"
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

using namespace truth;

namespace {
constexpr double kNoise = 0.001;
constexpr double kDeg = std::numbers::pi / 180;
constexpr double kArcSec = kDeg / 3600;

struct Bounds {
    double pos, dir;
};
Bounds BoundsFor(bool noisy) {
    return noisy ? Bounds{0.010, 0.03 * kDeg} : Bounds{1e-5, 0.1 * kArcSec};
}

const Vec3D kDirs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, -0.5, 0.8}};
const Vec3D kCentres[] = {{0, 0, 0}, {180, -240, 0}};
const int kCounts[] = {6, 12, 30, 60, 119};

// One row of the table: span, point count (and its column), noise, axis.
struct Case {
    double span;
    size_t ci;
    int n;
    bool noisy;
    Axis ax;
    unsigned seed;
    std::string Name(const char* shape) const {
        return std::string(shape) + " n " + std::to_string(n) + " span " + std::to_string(span) +
               " seed " + std::to_string(seed) + (noisy ? " noisy" : " exact");
    }
};
template <class Fn> void ForEachCase(std::initializer_list<double> spans, unsigned seed, Fn fn) {
    for (double span : spans)
        for (size_t ci = 0; ci < 5; ++ci)
            for (bool noisy : {false, true})
                for (Vec3D d : kDirs)
                    for (Vec3D c : kCentres)
                        fn(Case{span, ci, kCounts[ci], noisy, {c, Unit(d)}, seed++});
}

// n points of the surface r(t) = r0 + k t about (c, d), t in [0, len],
// angles over `span` degrees, at random; each coordinate moved by up to
// 1 um when noisy. Index 0 unused, as the fits take them.
struct Scatter {
    std::array<double, kernel::kFitPtLast + 1> x{}, y{}, z{};
};
Scatter ScatterPoints(const Axis& ax, double r0, double k, double len, double span, int n,
                      bool noisy, std::mt19937& rng) {
    Vec3D e1, e2;
    Basis(ax.d, e1, e2);
    std::uniform_real_distribution<double> u(0, 1), e(-kNoise, kNoise);
    Scatter s;
    for (int i = 1; i <= n; ++i) {
        const double t = len * u(rng), a = (17 + span * u(rng)) * kDeg, r = r0 + k * t;
        Vec3D p =
            Add(ax.c, Add(Mul(ax.d, t), Add(Mul(e1, r * std::cos(a)), Mul(e2, r * std::sin(a)))));
        if (noisy) p = Add(p, {e(rng), e(rng), e(rng)});
        s.x[i] = p.x, s.y[i] = p.y, s.z[i] = p.z;
    }
    return s;
}

// Successes and refusals of one shape, by point count.
struct Table {
    const char* name;
    std::array<int, 5> ok{}, ill{}, failed{};
    double worstPos = 0, worstDir = 0;
    void Print() const {
        for (size_t i = 0; i < 5; ++i)
            std::printf("[axis truth] %-8s %3d points: %3d fitted, %3d ill-conditioned, %3d not "
                        "following their points\n",
                        name, kCounts[i], ok[i], ill[i], failed[i]);
        std::printf("[axis truth] %-8s worst success against the truth: %.3g um, %.3g deg\n", name,
                    worstPos * 1000, worstDir / kDeg);
    }
};

class AxisFitTruth : public ::testing::Test {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }

    // A refusal: its kind counted and checked against what the points are.
    template <class Fit>
    bool Run(Fit fit, Table& t, size_t ci, int n, int params, double span,
             const std::string& name) {
        try {
            fit();
            ++t.ok[ci];
            // One point more than the shape has parameters rules out the
            // other shapes through its points; whatever fits is held to the
            // truth below.
            EXPECT_GE(n, params + 1) << name << ": fitted from too few points";
            return true;
        } catch (const kernel::IllConditionedFit&) {
            ++t.ill[ci];
        } catch (const kernel::FloatError&) {
            ++t.failed[ci];
        }
        // Sixty points over half a turn and more pin the shape down.
        EXPECT_FALSE(n >= 60 && span >= 180) << name << ": refused";
        return false;
    }
    void ExpectScatteredSixRefused(const Table& t, bool exactMayFit) {
        if (!exactMayFit) {
            EXPECT_EQ(t.ok[0], 0) << t.name << ": six scattered points fitted";
        }
        EXPECT_EQ(t.failed[0], 0) << t.name << ": six scattered points not ill-conditioned";
    }

    TempHome home;
};

TEST_F(AxisFitTruth, Cylinders) {
    Table t{"cylinder"};
    ForEachCase({360, 180}, 4200, [&](const Case& k) {
        const int n = k.n;
        const bool noisy = k.noisy;
        const Axis& ax = k.ax;
        std::mt19937 rng(k.seed);
        const double r = 10, len = 30;
        const Scatter s = ScatterPoints(ax, r, 0, len, k.span, n, noisy, rng);
        const std::string name = k.Name("cylinder");
        kernel::CylinderState st;
        if (!Run([&] { kernel::FitCylinder(st, s.x, s.y, s.z, static_cast<int16_t>(n)); }, t, k.ci,
                 n, 5, k.span, name))
            return;
        const Bounds b = BoundsFor(noisy);
        const Vec3D dir{st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
        const Vec3D p2{st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
        const Vec3D p1 = Sub(p2, Mul(dir, st.CylOutLen));
        const double pos = std::max(LineDist(p1, ax), LineDist(p2, ax));
        const double ang = LineAngle(dir, ax.d);
        EXPECT_LE(pos, b.pos) << name;
        EXPECT_LE(ang, b.dir) << name;
        // Largest plus smallest distance: within the noise of 2 r.
        EXPECT_NEAR(st.CylOutDia, 2 * r, 2 * b.pos) << name;
        t.worstPos = std::max(t.worstPos, pos);
        t.worstDir = std::max(t.worstDir, ang);
    });
    t.Print();
    ExpectScatteredSixRefused(t, true);
}

TEST_F(AxisFitTruth, Cones) {
    Table t{"cone"};
    ForEachCase({360, 180, 90}, 4600, [&](const Case& k) {
        const int n = k.n;
        const bool noisy = k.noisy;
        const Axis& ax = k.ax;
        std::mt19937 rng(k.seed);
        const double half = (k.seed % 2 ? 30 : 10) * kDeg;
        const double r0 = 6, k0 = std::tan(half), len = 25;
        const Scatter s = ScatterPoints(ax, r0, k0, len, k.span, n, noisy, rng);
        const std::string name = k.Name("cone");
        kernel::ConeState st;
        if (!Run([&] { kernel::FitCone(st, s.x, s.y, s.z, static_cast<int16_t>(n)); }, t, k.ci, n,
                 6, k.span, name))
            return;
        const Bounds b = BoundsFor(noisy);
        const Vec3D dir{st.ConeDirL, st.ConeDirM, st.ConeDirN};
        const Vec3D at{st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
        const double ang = LineAngle(dir, ax.d);
        EXPECT_LE(LineDist(at, ax), b.pos) << name;
        EXPECT_LE(ang, b.dir) << name;
        // Included angle, or its complement to 360 degrees when the
        // cone narrows from points 1..3 towards 4..6; a 32-bit value.
        const double inc = std::min<double>(st.ConeAngle, 2 * std::numbers::pi - st.ConeAngle);
        const float grid = std::nextafter(st.ConeAngle, 10.0f) - st.ConeAngle;
        EXPECT_NEAR(inc / 2, half, b.dir + grid) << name;
        // The narrowing side follows the direction's turn.
        EXPECT_EQ(st.ConeAngle<std::numbers::pi, Dot(dir, ax.d)> 0) << name;
        // Point 1's distance from the axis.
        const Vec3D p1{s.x[1], s.y[1], s.z[1]};
        EXPECT_NEAR(st.ConeDia1, 2 * LineDist(p1, ax), 2 * b.pos) << name;
        t.worstPos = std::max(t.worstPos, LineDist(at, ax));
        t.worstDir = std::max(t.worstDir, ang);
    });
    t.Print();
    ExpectScatteredSixRefused(t, false);
}

// A part's form is its form, reported: every point up to 20 um off the
// surface gives the shape with that form. A point far beyond what a part's
// form can be (5 % of the points' spread: here 2 mm off a surface of
// radius 8 and 30 long) was not taken on this surface: refused with the
// fit's failure, not as ill-conditioned and never as a result.
TEST_F(AxisFitTruth, RoughPartsAreFittedAndPointsOffTheSurfaceRefused) {
    struct Row {
        const char* name;
        bool cone;
        double outlier, scatter;
    };
    for (const Row& row :
         {Row{"cylinder outlier", false, 2, 0}, Row{"cylinder rough", false, 0, 0.02},
          Row{"cone outlier", true, 2, 0}, Row{"cone rough", true, 0, 0.02}}) {
        SCOPED_TRACE(row.name);
        std::mt19937 rng(77);
        const Axis ax{{12, -30, 5}, Unit({0.2, 0.1, 1})};
        const double k = row.cone ? std::tan(25 * kDeg) : 0;
        Scatter s = ScatterPoints(ax, 8, k, 30, 360, 40, true, rng);
        std::uniform_real_distribution<double> e(-row.scatter, row.scatter);
        for (int i = 1; i <= 40; ++i)
            s.x[i] += e(rng), s.y[i] += e(rng), s.z[i] += e(rng);
        s.x[7] += row.outlier;
        kernel::ConeState co;
        kernel::CylinderState cy;
        auto fit = [&] {
            if (row.cone)
                kernel::FitCone(co, s.x, s.y, s.z, 40);
            else
                kernel::FitCylinder(cy, s.x, s.y, s.z, 40);
        };
        if (row.outlier == 0) {
            ASSERT_NO_THROW(fit());
            if (row.cone) {
                EXPECT_LE(LineAngle({co.ConeDirL, co.ConeDirM, co.ConeDirN}, ax.d), 0.1 * kDeg);
            } else {
                EXPECT_NEAR(cy.CylOutDia, 16, 0.04);
                // The form error shows the roughness.
                EXPECT_GT(cy.CylOutForm, 0.02);
                EXPECT_LT(cy.CylOutForm, 0.08);
            }
            continue;
        }
        try {
            fit();
            ADD_FAILURE() << "fitted";
        } catch (const kernel::IllConditionedFit&) {
            ADD_FAILURE() << "called ill-conditioned";
        } catch (const kernel::FloatError& e) {
            EXPECT_NE(std::string(e.what()).find("does not follow its points"), std::string::npos)
                << e.what();
        }
    }
}

// Six touches spread round a boss at staggered heights, as an operator takes
// them by hand: not two sections, and too few to pin a cylinder down; the
// fit must say so rather than that the boss does not follow its points.
TEST_F(AxisFitTruth, SixStaggeredTouchesAreIllConditionedNotAFailedShape) {
    Scatter s;
    const double heights[6] = {2, 8, 4, 6.5, 3, 9};
    for (int i = 1; i <= 6; ++i) {
        const double a = (i - 1) * 60 * kDeg;
        s.x[i] = 150 + 9 * std::cos(a);
        s.y[i] = 130 + 9 * std::sin(a);
        s.z[i] = heights[i - 1];
    }
    kernel::CylinderState st;
    try {
        kernel::FitCylinder(st, s.x, s.y, s.z, 6);
        EXPECT_NEAR(st.CylOutDia, 18, 0.001) << "a fit of six touches must be the true one";
    } catch (const kernel::IllConditionedFit&) {
    } catch (const kernel::FloatError& e) {
        ADD_FAILURE() << "refused as a failed shape: " << e.what();
    }
}

} // namespace
