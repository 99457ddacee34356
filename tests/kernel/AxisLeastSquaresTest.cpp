// Cylinders and cones reported only as the least-squares shape of their
// points, whatever their layout and order, and hand-probed sections fitted
// with their form.
//
// The reference is the tests' own orthogonal-distance fit (AxisReference.h:
// 64-bit Levenberg-Marquardt, here started from the truth and from a rough
// guess, the better of the two kept). The point sets are hunted: 8 to 12 points
// anywhere on the surface (full turn or half, exact or 2 um), kept only when
// points 1..3 and 4..6 look like two sections (the planes of their circles
// about parallel and across the line through the circles' centres) while
// the true axis stands more than 20 degrees off that line. Every success
// lies within 3 x scatter + 1 um (and 0.05 degree) of the reference; a
// refusal is allowed. Such sets in shuffled orders give one answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AxisReference.h"
#include "MessageFixture.h"
#include "TempHome.h"
#include "VecMath.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

using namespace axisref;

namespace {

// The better of the fits from the truth and from a rough guess (axis tilted
// by 4 degrees and moved by 0.5 mm, radius 5 % off, half angle 2 degrees).
Shape BestReference(const Pts& p, const Shape& truth, bool cone, std::mt19937& rng) {
    Vec3D e1, e2;
    Basis(truth.d, e1, e2);
    const double a = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(rng);
    const Vec3D across = Add(Mul(e1, std::cos(a)), Mul(e2, std::sin(a)));
    Shape rough = truth;
    rough.d = Unit(Add(truth.d, Mul(across, std::tan(4 * kDeg))));
    rough.c = Add(truth.c, Mul(Cross(truth.d, across), 0.5));
    rough.r0 = 1.05 * truth.r0;
    if (cone) rough.k = std::tan(std::atan(truth.k) + 2 * kDeg);
    const Shape a1 = Reference(p, truth, cone), a2 = Reference(p, rough, cone);
    return SumSq(p, a1) <= SumSq(p, a2) ? a1 : a2;
}

// ---- The hunted sets ---------------------------------------------------

// Circle through three points: centre, radius, unit normal.
bool Circle3(Vec3D A, Vec3D B, Vec3D C, Vec3D& ctr, double& r, Vec3D& nrm) {
    const Vec3D u = Sub(B, A), v = Sub(C, A), w = Cross(u, v);
    if (!(Norm(w) > 0)) return false;
    const Vec3D off =
        Mul(Add(Mul(Cross(w, u), Dot(v, v)), Mul(Cross(v, w), Dot(u, u))), 1 / (2 * Dot(w, w)));
    ctr = Add(A, off), r = Norm(off), nrm = Unit(w);
    return true;
}

// Points 1..3 and 4..6 look like two sections taken by hand (their circles'
// planes about parallel, across the line of their centres, a cylinder's
// two radii alike) while the truth's axis stands off that line.
bool TriplesLookLikeSectionsOffTheAxis(const Set& s) {
    Vec3D c1, c2, n1, n2;
    double r1 = 0, r2 = 0;
    if (!Circle3(s.p[0], s.p[1], s.p[2], c1, r1, n1) ||
        !Circle3(s.p[3], s.p[4], s.p[5], c2, r2, n2))
        return false;
    const Vec3D line = Sub(c2, c1);
    if (!(Norm(line) > 0)) return false;
    double score = Norm(Cross(n1, n2)) + Norm(Cross(n1, Unit(line)));
    if (!s.cone) score += std::fabs(r1 - r2) / (r1 + r2);
    return score < 0.6 && LineAngle(line, s.truth.d) > 20 * kDeg;
}

Set DrawSet(bool cone, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    Set s;
    s.cone = cone;
    const int n = 8 + 2 * static_cast<int>(3 * u(rng));
    const double span = u(rng) < 0.5 ? 360 : 180;
    s.noise = u(rng) < 0.5 ? 0 : 2 * kUm;
    const double len = 20 + 40 * u(rng);
    const double z = 2 * u(rng) - 1, phi = 2 * std::numbers::pi * u(rng);
    s.truth.d = {std::sqrt(1 - z * z) * std::cos(phi), std::sqrt(1 - z * z) * std::sin(phi), z};
    s.truth.c = {200 * u(rng) - 100, 200 * u(rng) - 100, 100 * u(rng) - 50};
    s.truth.r0 = 5 + 30 * u(rng);
    s.truth.k = cone ? std::tan((5 + 30 * u(rng)) * kDeg) : 0;
    Vec3D e1, e2;
    Basis(s.truth.d, e1, e2);
    std::uniform_real_distribution<double> e(-s.noise, s.noise);
    for (int i = 0; i < n; ++i) {
        const double t = len * u(rng), a = span * u(rng) * kDeg;
        const double r = s.truth.r0 + s.truth.k * t;
        Vec3D q = Add(Add(s.truth.c, Mul(s.truth.d, t)),
                      Add(Mul(e1, r * std::cos(a)), Mul(e2, r * std::sin(a))));
        if (s.noise > 0) q = Add(q, {e(rng), e(rng), e(rng)});
        s.p.push_back(q);
    }
    s.name = std::string(cone ? "cone" : "cylinder") + " of " + std::to_string(n) +
             " points over " + std::to_string(static_cast<int>(span)) + " degrees, " +
             (s.noise > 0 ? "2 um" : "exact");
    return s;
}

std::vector<Set> HuntedSets(bool cone, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Set> sets;
    while (static_cast<int>(sets.size()) < count) {
        Set s = DrawSet(cone, rng);
        if (TriplesLookLikeSectionsOffTheAxis(s)) sets.push_back(std::move(s));
    }
    return sets;
}

// ---- The fits under test -----------------------------------------------

// What a fit reported, in terms that do not depend on the order of the
// points: its axis line, a cylinder's diameter (largest plus smallest
// distance of the points from the axis), a cone's half angle; or the kind
// of its refusal.
struct Outcome {
    enum Kind { Fitted, Open, Failed } kind = Fitted;
    Vec3D at, d;
    double dia = 0, half = 0;
    double dia1 = 0;                   // a cone's diameter at point 1
    bool mayNotBeLeastSquares = false; // the cylinder fit said so
};

Outcome Fit(const Set& s) {
    FitPoints f;
    for (const Vec3D& q : s.p)
        f.Push(q);
    Outcome o;
    try {
        if (s.cone) {
            kernel::ConeState st;
            kernel::FitCone(st, f.x, f.y, f.z, f.n);
            o.at = {st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
            o.d = {st.ConeDirL, st.ConeDirM, st.ConeDirN};
            const double inc = std::min<double>(st.ConeAngle, 2 * std::numbers::pi - st.ConeAngle);
            o.half = inc / 2;
            o.dia1 = st.ConeDia1;
        } else {
            kernel::CylinderState st;
            if (kernel::FitCylinder(st, f.x, f.y, f.z, f.n) ==
                kernel::CylinderFitEnd::MayNotBeLeastSquares)
                o.mayNotBeLeastSquares = true;
            o.at = {st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
            o.d = {st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
            o.dia = st.CylOutDia;
        }
    } catch (const kernel::IllConditionedFit&) {
        o.kind = Outcome::Open;
    } catch (const kernel::FloatError&) {
        o.kind = Outcome::Failed;
    }
    return o;
}

// How far a reported shape stands from shape `ref` over the points: its
// axis at the ends of their span along the reference axis, its diameter
// (cylinder: against the largest plus smallest distance from the reference
// axis; cone: at point 1), mm; its direction and half angle, radians.
struct Apart {
    double pos = 0, dia = 0, dir = 0, half = 0;
};

Apart Compare(const Outcome& o, const Shape& ref, const Set& s) {
    Apart a;
    a.dir = LineAngle(o.d, ref.d);
    const Shape line{o.at, Unit(o.d)};
    double lo = 1e300, hi = -1e300, dlo = 1e300, dhi = 0;
    for (const Vec3D& q : s.p) {
        lo = std::min(lo, ref.Height(q)), hi = std::max(hi, ref.Height(q));
        dlo = std::min(dlo, ref.Dist(q)), dhi = std::max(dhi, ref.Dist(q));
    }
    for (double t : {lo, hi})
        a.pos = std::max(a.pos, line.Dist(Add(ref.c, Mul(ref.d, t))));
    if (s.cone) {
        a.dia = std::fabs(o.dia1 - 2 * ref.Dist(s.p[0]));
        a.half = std::fabs(o.half - std::atan(ref.k));
    } else {
        a.dia = std::fabs(o.dia - (dlo + dhi));
    }
    return a;
}

class AxisLeastSquares : public ::testing::Test {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }
    TempHome home;
};

TEST_F(AxisLeastSquares, HuntedSetsGiveTheLeastSquaresShapeOrARefusal) {
    for (const bool cone : {false, true}) {
        const std::vector<Set> sets = HuntedSets(cone, 1000, cone ? 9702 : 9701);
        std::mt19937 rng(97);
        int fitted = 0, open = 0, failed = 0;
        double worstPos = 0, worstDir = 0;
        for (size_t i = 0; i < sets.size(); ++i) {
            const Set& s = sets[i];
            const Outcome o = Fit(s);
            if (o.kind != Outcome::Fitted) {
                ++(o.kind == Outcome::Open ? open : failed);
                continue;
            }
            ++fitted;
            const Shape ref = BestReference(s.p, s.truth, cone, rng);
            const Apart a = Compare(o, ref, s);
            const double bound = 3 * s.noise + 1 * kUm;
            const std::string name = s.name + ", set " + std::to_string(i);
            EXPECT_LE(a.pos, bound) << name;
            EXPECT_LE(a.dia / 2, bound) << name;
            EXPECT_LE(a.dir, 0.05 * kDeg) << name;
            EXPECT_LE(a.half, 0.05 * kDeg) << name;
            worstPos = std::max(worstPos, a.pos);
            worstDir = std::max(worstDir, std::max(a.dir, a.half));
        }
        std::printf("[least squares] %-8s %zu hunted sets: %d fitted, %d open, %d not following; "
                    "worst success %.3g um, %.3g deg from the reference\n",
                    cone ? "cone" : "cylinder", sets.size(), fitted, open, failed, worstPos / kUm,
                    worstDir / kDeg);
    }
}

TEST_F(AxisLeastSquares, ShuffledOrdersGiveOneAnswer) {
    for (const bool cone : {false, true}) {
        const std::vector<Set> sets = HuntedSets(cone, 20, cone ? 9712 : 9711);
        std::mt19937 rng(971);
        for (size_t i = 0; i < sets.size(); ++i) {
            const Outcome first = Fit(sets[i]);
            Set shuffled = sets[i];
            for (int k = 0; k < 20; ++k) {
                std::shuffle(shuffled.p.begin(), shuffled.p.end(), rng);
                const Outcome o = Fit(shuffled);
                const std::string name =
                    sets[i].name + ", set " + std::to_string(i) + ", order " + std::to_string(k);
                ASSERT_EQ(o.kind, first.kind) << name;
                if (o.kind != Outcome::Fitted) continue;
                EXPECT_LE(LineAngle(o.d, first.d), 1e-6) << name;
                EXPECT_LE(Shape({first.at, Unit(first.d)}).Dist(o.at), 1e-5) << name;
                if (cone)
                    EXPECT_NEAR(o.half, first.half, 1e-6) << name;
                else
                    EXPECT_NEAR(o.dia, first.dia, 1e-5) << name;
            }
        }
    }
}

// Bores probed by hand on a manual stage as two sections of three touches
// (and two more anywhere between them): each touch within 0.3 mm of its
// section's height, at irregular angles, 10 um of form; cylinders and
// cones. Fitted with their form: at most one in a hundred refused, the
// diameter and the half angle within what six points of that form allow,
// and no box.
TEST_F(AxisLeastSquares, HandProbedSectionsAreFittedWithTheirForm) {
    struct Row {
        bool cone;
        int extra;
        unsigned seed;
    };
    for (const Row row : {Row{false, 0, 331}, Row{false, 2, 332}, Row{true, 0, 333}}) {
        std::mt19937 rng(row.seed);
        std::uniform_real_distribution<double> u(0, 1);
        std::normal_distribution<double> form(0, 10 * kUm);
        int refused = 0;
        double worstDia = 0, worstAngle = 0;
        constexpr int kSets = 300;
        const std::string layout =
            std::string(row.cone ? "cone " : "cylinder ") + "3+3" + (row.extra ? "+2" : "");
        for (int i = 0; i < kSets; ++i) {
            Set s;
            s.cone = row.cone;
            s.truth.d = Unit({0.1 * (u(rng) - 0.5), 0.1 * (u(rng) - 0.5), 1});
            s.truth.c = {300 * u(rng), 200 * u(rng), -50 * u(rng)};
            s.truth.r0 = 5 + 15 * u(rng);
            s.truth.k = row.cone ? std::tan((5 + 25 * u(rng)) * kDeg) : 0;
            const double gap = 5 + 15 * u(rng), start = 360 * u(rng);
            Vec3D e1, e2;
            Basis(s.truth.d, e1, e2);
            auto touch = [&](double t, double aDeg) {
                const double r = s.truth.r0 + s.truth.k * t + form(rng), a = aDeg * kDeg;
                s.p.push_back(Add(Add(s.truth.c, Mul(s.truth.d, t)),
                                  Add(Mul(e1, r * std::cos(a)), Mul(e2, r * std::sin(a)))));
            };
            for (int sec = 0; sec < 2; ++sec)
                for (int k = 0; k < 3; ++k)
                    touch(gap * sec + 0.6 * (u(rng) - 0.5), start + 120 * k + 80 * (u(rng) - 0.5));
            for (int k = 0; k < row.extra; ++k)
                touch(gap * u(rng), 360 * u(rng));
            s.name = layout + ", set " + std::to_string(i);
            const Outcome o = Fit(s);
            EXPECT_FALSE(o.mayNotBeLeastSquares) << s.name;
            if (o.kind != Outcome::Fitted) {
                ++refused;
                continue;
            }
            EXPECT_LE(LineAngle(o.d, s.truth.d), 2 * kDeg) << s.name;
            if (row.cone) {
                const double off = std::fabs(o.half - std::atan(s.truth.k));
                worstAngle = std::max(worstAngle, off);
                EXPECT_LE(off, 0.5 * kDeg) << s.name;
                continue;
            }
            const double off = std::fabs(o.dia - 2 * s.truth.r0);
            worstDia = std::max(worstDia, off);
            EXPECT_LE(off, 0.06) << s.name;
        }
        EXPECT_LE(refused, kSets / 100) << layout;
        std::printf("[least squares] hand sections, %-14s %d of %d refused; diameter off by up to "
                    "%.1f um, half angle by up to %.3f deg\n",
                    layout.c_str(), refused, kSets, worstDia / kUm, worstAngle / kDeg);
    }
}

} // namespace
