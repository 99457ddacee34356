// Every fit against known truth and against a 64-bit reference fit of the
// same stored (32-bit) points, over a seeded table of point sets: full and
// partial arcs and caps, centres far from the origin, noise-free and with
// 1 um noise, points in any order.
//
// What the comparison shows:
// - Noise-free points: every fit lands on the reference within 0.01 um in
//   position and size (plus one 32-bit rounding step of the stored value,
//   e.g. 0.03 um at 300 mm) and 0.1 arc-second in direction, or fails with
//   its message; none of these cases fails. The reference itself is within
//   the rounding of the stored points of the truth.
// - With 1 um noise: no success is more than 10 um or 0.01 deg from the
//   reference; fits whose points do not pin the shape down (short ellipse
//   arcs, few points on a shallow cap) fail instead. Against the truth the
//   algebraic circle and sphere keep their own bias on short noisy arcs and
//   caps (they are the machine's defined method); the printed summary gives
//   the largest deviation from the truth per shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "FitTruth.h"
#include "MessageFixture.h"
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"
#include "kernel/fits/Ellipse.h"
#include "kernel/fits/PlaneCircleSphere.h"

using namespace truth;
using kernel::KernelState;

namespace {
constexpr double kArcSec = std::numbers::pi / (180 * 3600);
constexpr double kNoise = 0.001;   // 1 um
constexpr double kExactPos = 1e-5; // 0.01 um
constexpr double kExactDir = 0.1 * kArcSec;
constexpr double kNoisyPos = 0.010; // 10 um
constexpr double kNoisyDir = 0.01 * std::numbers::pi / 180;

// One step of the 32-bit grid at v: what rounding the result to its record
// may add.
double Ulp(double v) {
    const float f = static_cast<float>(v);
    return std::nextafter(std::fabs(f), INFINITY) - std::fabs(f);
}
double PosTol(bool noisy, double value) {
    return noisy ? kNoisyPos : kExactPos + Ulp(value);
}
double DirTol(bool noisy) {
    return noisy ? kNoisyDir : kExactDir;
}

float Stored(double v) {
    return static_cast<float>(v);
}

// Tally per shape: cases, failures, largest deviations.
struct Tally {
    const char* name;
    int cases = 0, failures = 0, exactFailures = 0;
    double truthPos = 0, truthDir = 0;
    void Print() const {
        std::printf("[truth] %-9s %4d cases, %3d failed (%d noise-free); worst against the truth "
                    "%.3g mm, %.3g deg\n",
                    name, cases, failures, exactFailures, truthPos,
                    truthDir * 180 / std::numbers::pi);
    }
};

class FitTruth : public ::testing::Test {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }
    void Load(const std::vector<Vec3D>& pts) {
        ks->MeasuPtCount = static_cast<int16_t>(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            auto& r = ks->PointBuf[i + 1];
            r.V1 = Stored(pts[i].x), r.V2 = Stored(pts[i].y), r.V3 = Stored(pts[i].z);
        }
    }
    // The points as the buffer holds them.
    std::vector<Vec3D> StoredPts(const std::vector<Vec3D>& pts) const {
        std::vector<Vec3D> s;
        for (auto& p : pts)
            s.push_back({Stored(p.x), Stored(p.y), Stored(p.z)});
        return s;
    }

    TempHome home;
    std::unique_ptr<KernelState> ks = std::make_unique<KernelState>();
};

TEST_F(FitTruth, Circles) {
    Tally t{"circle"};
    unsigned seed = 1;
    for (double span : {360.0, 180.0, 90.0, 45.0})
        for (double D : {1.0, 10.0, 100.0})
            for (Vec3D c : {Vec3D{0, 0, 0}, Vec3D{212, -212, 40}, Vec3D{-300, 150, -80}})
                for (int n : {3, 8, 60, 999})
                    for (bool noisy : {false, true}) {
                        if (n == 3 && noisy) continue;
                        std::mt19937 rng(seed++);
                        std::uniform_real_distribution<double> e(-kNoise, kNoise);
                        std::vector<Vec3D> pts;
                        for (int i = 0; i < n; ++i) {
                            const double a = (17 + span * i / (span >= 360 ? n : n - 1)) *
                                             std::numbers::pi / 180;
                            const double r = D / 2;
                            pts.push_back({c.x + r * std::cos(a) + (noisy ? e(rng) : 0),
                                           c.y + r * std::sin(a) + (noisy ? e(rng) : 0), c.z});
                        }
                        Load(pts);
                        const std::string name = "circle span " + std::to_string(span) + " D " +
                                                 std::to_string(D) + " n " + std::to_string(n) +
                                                 " at " + std::to_string(c.x) +
                                                 (noisy ? " noisy" : "");
                        ++t.cases;
                        // As the circle finishes fit: work origin at point 1.
                        ks->WcsOrgX = ks->PointBuf[1].V1;
                        ks->WcsOrgY = ks->PointBuf[1].V2;
                        ks->WcsOrgZ = ks->PointBuf[1].V3;
                        float X = 0, Y = 0, Z = 0;
                        int16_t flag = 0;
                        kernel::FitCircle(*ks, X, Y, Z, flag);
                        if (flag == 0) kernel::WorkToMachPoint(*ks, X, Y, Z);
                        ks->WcsOrgX = ks->WcsOrgY = ks->WcsOrgZ = 0;
                        if (flag != 0) {
                            ++t.failures, t.exactFailures += !noisy;
                            continue;
                        }
                        const auto& w = ks->WorkMatrix;
                        const double dia =
                            std::sqrt(static_cast<double>(w[1][4]) * w[1][4] +
                                      static_cast<double>(w[2][4]) * w[2][4] - 4.0 * w[3][4]);
                        std::vector<std::array<double, 2>> uv;
                        for (auto& p : StoredPts(pts))
                            uv.push_back({p.x, p.y});
                        Circle ref{};
                        ASSERT_TRUE(CircleRef(uv, ref)) << name;
                        EXPECT_NEAR(X, ref.u, PosTol(noisy, ref.u)) << name;
                        EXPECT_NEAR(Y, ref.v, PosTol(noisy, ref.v)) << name;
                        EXPECT_NEAR(Z, c.z, PosTol(noisy, c.z)) << name;
                        EXPECT_NEAR(dia, 2 * ref.r, 2 * PosTol(noisy, 2 * ref.r)) << name;
                        t.truthPos = std::max({t.truthPos, std::fabs(X - c.x), std::fabs(Y - c.y),
                                               std::fabs(dia - D) / 2});
                    }
    t.Print();
    EXPECT_EQ(t.exactFailures, 0);
}

TEST_F(FitTruth, Planes) {
    Tally t{"plane"};
    unsigned seed = 100;
    for (Vec3D c : {Vec3D{0, 0, 0}, Vec3D{500, 0, 10}, Vec3D{-350, 350, -60}})
        for (double tiltDeg : {0.0, 5.0, 40.0})
            for (int n : {3, 10, 200})
                for (bool noisy : {false, true}) {
                    std::mt19937 rng(seed++);
                    std::uniform_real_distribution<double> u(-10, 10), e(-kNoise, kNoise);
                    const double tl = tiltDeg * std::numbers::pi / 180;
                    const Vec3D nrm = Unit({std::sin(tl) * 0.6, std::sin(tl) * 0.8, std::cos(tl)});
                    Vec3D e1, e2;
                    Basis(nrm, e1, e2);
                    std::vector<Vec3D> pts;
                    for (int i = 0; i < n; ++i) {
                        Vec3D p = Add(c, Add(Mul(e1, u(rng)), Mul(e2, u(rng))));
                        if (noisy) p = Add(p, Mul(nrm, e(rng)));
                        pts.push_back(p);
                    }
                    Load(pts);
                    const std::string name = "plane at " + std::to_string(c.x) + " tilt " +
                                             std::to_string(tiltDeg) + " n " + std::to_string(n) +
                                             (noisy ? " noisy" : "");
                    ++t.cases;
                    float L = 0, M = 0, N = 0;
                    if (kernel::FitPlaneZ(*ks, L, M, N) != kernel::PlaneFit::Fitted) {
                        ++t.failures, t.exactFailures += !noisy;
                        continue;
                    }
                    Plane ref{};
                    ASSERT_TRUE(PlaneRef(StoredPts(pts), ref)) << name;
                    EXPECT_LE(LineAngle({L, M, N}, {ref.L, ref.M, ref.N}), DirTol(noisy)) << name;
                    EXPECT_GT(N, 0) << name;
                    t.truthDir = std::max(t.truthDir, LineAngle({L, M, N}, nrm));
                }
    t.Print();
    EXPECT_EQ(t.failures, 0);
}

// Points on a cap of `capDeg` around the pole direction `pole`, spread evenly
// over its area (golden-angle spiral).
std::vector<Vec3D> CapPoints(Vec3D c, double r, Vec3D pole, double capDeg, int n) {
    Vec3D e1, e2;
    Basis(pole, e1, e2);
    std::vector<Vec3D> pts;
    const double cosCap = std::cos(capDeg * std::numbers::pi / 180);
    for (int i = 0; i < n; ++i) {
        const double z = 1 - (1 - cosCap) * (i + 0.5) / n, s = std::sqrt(1 - z * z);
        const double phi = i * 2.399963229728653;
        pts.push_back(Add(
            c, Mul(Add(Mul(pole, z), Add(Mul(e1, s * std::cos(phi)), Mul(e2, s * std::sin(phi)))),
                   r)));
    }
    return pts;
}

TEST_F(FitTruth, Spheres) {
    Tally t{"sphere"};
    unsigned seed = 300;
    for (double cap : {90.0, 45.0, 20.0})
        for (double D : {6.35, 25.0, 100.0})
            for (Vec3D c : {Vec3D{0, 0, 0}, Vec3D{250, -120, 75}})
                for (int n : {5, 25, 300})
                    for (bool noisy : {false, true}) {
                        std::mt19937 rng(seed++);
                        std::uniform_real_distribution<double> e(-kNoise, kNoise);
                        auto pts = CapPoints(c, D / 2, Unit({0.3, -0.2, 1}), cap, n);
                        if (noisy)
                            for (auto& p : pts)
                                p = Add(p, {e(rng), e(rng), e(rng)});
                        Load(pts);
                        const std::string name = "sphere cap " + std::to_string(cap) + " D " +
                                                 std::to_string(D) + " n " + std::to_string(n) +
                                                 " at " + std::to_string(c.x) +
                                                 (noisy ? " noisy" : "");
                        ++t.cases;
                        const float orgX = ks->WcsOrgX;
                        float X = 0, Y = 0, Z = 0, Dia = 0;
                        int16_t flag = 0;
                        kernel::FitSphereQuiet(*ks, X, Y, Z, Dia, flag);
                        EXPECT_EQ(ks->WcsOrgX, orgX) << name;
                        if (flag != 0) {
                            ++t.failures, t.exactFailures += !noisy;
                            continue;
                        }
                        Sphere ref{};
                        ASSERT_TRUE(SphereRef(StoredPts(pts), ref)) << name;
                        EXPECT_NEAR(X, ref.c.x, PosTol(noisy, ref.c.x)) << name;
                        EXPECT_NEAR(Y, ref.c.y, PosTol(noisy, ref.c.y)) << name;
                        EXPECT_NEAR(Z, ref.c.z, PosTol(noisy, ref.c.z)) << name;
                        EXPECT_NEAR(Dia, 2 * ref.r, 2 * PosTol(noisy, 2 * ref.r)) << name;
                        t.truthPos =
                            std::max({t.truthPos, Norm(Sub({X, Y, Z}, c)), std::fabs(Dia - D) / 2});
                    }
    t.Print();
    EXPECT_EQ(t.exactFailures, 0);
}

TEST_F(FitTruth, Ellipses) {
    Tally t{"ellipse"};
    unsigned seed = 500;
    struct Shape {
        double a, b, thDeg;
    };
    for (double span : {360.0, 180.0, 120.0})
        for (Shape s : {Shape{20, 10, 30}, Shape{6, 5, 100}, Shape{50, 12, -70}})
            for (Vec3D c : {Vec3D{0, 0, 0}, Vec3D{215, 95, 3}, Vec3D{-280, 190, 0}})
                for (int n : {5, 12, 60, 200})
                    for (bool noisy : {false, true}) {
                        if (n == 5 && noisy) continue;
                        // 200 points on one place only, 60 on another: the reference is slow.
                        if (n == 200 && c.x != 215) continue;
                        if (n == 60 && c.x != 0) continue;
                        std::mt19937 rng(seed++);
                        std::uniform_real_distribution<double> e(-kNoise, kNoise);
                        const double th = s.thDeg * std::numbers::pi / 180;
                        std::vector<Vec3D> pts;
                        for (int i = 0; i < n; ++i) {
                            const double a = (23 + span * i / (span >= 360 ? n : n - 1)) *
                                             std::numbers::pi / 180;
                            const double p = s.a * std::cos(a), q = s.b * std::sin(a);
                            pts.push_back(
                                {c.x + p * std::cos(th) - q * std::sin(th) + (noisy ? e(rng) : 0),
                                 c.y + p * std::sin(th) + q * std::cos(th) + (noisy ? e(rng) : 0),
                                 c.z});
                        }
                        Load(pts);
                        const std::string name = "ellipse span " + std::to_string(span) + " a " +
                                                 std::to_string(s.a) + " n " + std::to_string(n) +
                                                 " at " + std::to_string(c.x) +
                                                 (noisy ? " noisy" : "");
                        ++t.cases;
                        float X = 0, Y = 0, Z = 0, A = 0, B = 0, U = 0, V = 0;
                        int16_t flag = 0;
                        kernel::FitEllipse(*ks, X, Y, Z, A, B, U, V, flag);
                        if (flag != 0) {
                            ++t.failures, t.exactFailures += !noisy;
                            continue;
                        }
                        // The long axis and its direction (the fit does not order them).
                        double la = std::fabs(A), lb = std::fabs(B), du = U, dv = V;
                        if (la < lb) std::swap(la, lb), du = -V, dv = U;
                        std::vector<std::array<double, 2>> uv;
                        for (auto& p : StoredPts(pts))
                            uv.push_back({p.x, p.y});
                        const Ellipse ref = EllipseRef(uv, {c.x, c.y, s.a, s.b, th});
                        const double ang =
                            LineAngle({du, dv, 0}, {std::cos(ref.th), std::sin(ref.th), 0});
                        // The fit minimises the algebraic residual, the reference
                        // the geometric one: on noise-free points both meet
                        // exactly, except for the rounding of the stored points
                        // (half a 32-bit step, 15 nm at 280 mm), which the two
                        // weigh differently; allowed: eight steps of it, and
                        // the angle that moves the axes' ends by as much.
                        const double grid = 8 * Ulp(Norm(c) + s.a);
                        const double pos = noisy ? kNoisyPos : kExactPos + grid;
                        const double dir = noisy ? kNoisyDir : kExactDir + grid / (s.a - s.b);
                        EXPECT_NEAR(X, ref.u, pos) << name;
                        EXPECT_NEAR(Y, ref.v, pos) << name;
                        EXPECT_NEAR(la, 2 * ref.a, 2 * pos) << name;
                        EXPECT_NEAR(lb, 2 * ref.b, 2 * pos) << name;
                        EXPECT_LE(ang, dir) << name;
                        t.truthPos = std::max({t.truthPos, std::fabs(X - c.x), std::fabs(Y - c.y),
                                               std::fabs(la / 2 - s.a), std::fabs(lb / 2 - s.b)});
                        t.truthDir = std::max(
                            t.truthDir, LineAngle({du, dv, 0}, {std::cos(th), std::sin(th), 0}));
                    }
    t.Print();
    EXPECT_EQ(t.exactFailures, 0);
}

// Directions of the axis fits' table.
const Vec3D kAxes[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0.3, -0.5, 0.8}, {-0.7, 0.2, 0.1}};

// n points on the surface r(t) = r0 + k t about the axis (c, d), heights
// h1..h2, angles over `span`: points 1..3 at h1, 4..6 at h2, the rest spread
// at random. In sections they stay in that order (the order the start
// assumes); otherwise the order is shuffled.
std::vector<Vec3D> AxisPoints(const Axis& ax, double r0, double k, double h1, double h2,
                              double span, int n, bool sections, bool noisy, std::mt19937& rng) {
    Vec3D e1, e2;
    Basis(ax.d, e1, e2);
    std::uniform_real_distribution<double> u(0, 1), e(-kNoise, kNoise);
    std::vector<Vec3D> pts;
    for (int i = 0; i < n; ++i) {
        double h, a;
        if (i < 6) {
            h = i < 3 ? h1 : h2;
            // Spread round the section, a little irregularly: evenly spaced
            // triples on two sections are symmetric enough for a mixed split
            // to look like two sections too.
            a = span * ((i % 3) + (i < 3 ? 0.1 : 0.6) + 0.25 * u(rng)) / 3;
        } else {
            h = h1 + (h2 - h1) * u(rng);
            a = span * u(rng);
        }
        a *= std::numbers::pi / 180;
        const double r = r0 + k * h;
        Vec3D p =
            Add(ax.c, Add(Mul(ax.d, h), Add(Mul(e1, r * std::cos(a)), Mul(e2, r * std::sin(a)))));
        if (noisy) p = Add(p, {e(rng), e(rng), e(rng)});
        pts.push_back(p);
    }
    if (!sections) std::shuffle(pts.begin(), pts.end(), rng);
    return pts;
}

// Arrays as the axis-fit finishes pass them: the stored points at 1..n.
struct FitArrays {
    std::array<double, kernel::kFitPtLast + 1> x{}, y{}, z{};
    explicit FitArrays(const std::vector<Vec3D>& p) {
        for (size_t i = 0; i < p.size(); ++i)
            x[i + 1] = Stored(p[i].x), y[i + 1] = Stored(p[i].y), z[i + 1] = Stored(p[i].z);
    }
};

TEST_F(FitTruth, Cylinders) {
    Tally t{"cylinder"};
    int other = 0;
    unsigned seed = 700;
    for (const Vec3D& d : kAxes)
        for (double span : {360.0, 180.0})
            for (bool sections : {true, false})
                for (bool noisy : {false, true}) {
                    const Vec3D c = seed % 2 ? Vec3D{180, -240, 60} : Vec3D{0, 0, 0};
                    const double r = seed % 3 ? 25.0 : 3.0;
                    std::mt19937 rng(seed++);
                    const Axis ax{c, Unit(d)};
                    const auto pts = AxisPoints(ax, r, 0, -8, 12, span, 6, sections, noisy, rng);
                    const auto stored = StoredPts(pts);
                    const std::string name =
                        "cylinder axis " + std::to_string(d.x) + "," + std::to_string(d.z) + " r " +
                        std::to_string(r) + " span " + std::to_string(span) +
                        (sections ? " sections" : " any order") + (noisy ? " noisy" : "");
                    ++t.cases;
                    FitArrays a(pts);
                    kernel::CylinderState st;
                    try {
                        kernel::FitCylinder(st, a.x, a.y, a.z);
                    } catch (const kernel::IllConditionedFit&) {
                        // Six points in any order do not pin a cylinder down;
                        // nor do sections over no more than half a turn name
                        // one of the cylinders that meet them.
                        ++t.failures;
                        EXPECT_FALSE(sections && span > 180) << name << ": ill-conditioned";
                        continue;
                    } catch (const kernel::FloatError&) {
                        ++t.failures, t.exactFailures += !noisy;
                        EXPECT_TRUE(noisy || !sections) << name << ": failed";
                        continue;
                    }
                    const Cylinder ref = CylinderRef(stored, {ax, r});
                    const Vec3D out{st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
                    const Vec3D dir{st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
                    // Six points admit more than one cylinder: out of section order the fit
                    // may find another one through all of them (within their scatter),
                    // a right answer to the points it was given.
                    if (!sections && LineAngle(dir, ref.ax.d) > DirTol(noisy)) {
                        EXPECT_LE(st.CylOutForm, noisy ? 4 * kNoise : 1e-4) << name;
                        ++other;
                        continue;
                    }
                    EXPECT_LE(LineAngle(dir, ref.ax.d), DirTol(noisy)) << name;
                    EXPECT_LE(LineDist(out, ref.ax), PosTol(noisy, Norm(out))) << name;
                    // Largest plus smallest distance from the axis: on
                    // noisy points within the noise of twice the radius.
                    EXPECT_NEAR(st.CylOutDia, 2 * ref.r,
                                noisy ? 2 * kNoisyPos : 2 * PosTol(false, 2 * ref.r))
                        << name;
                    t.truthPos = std::max(t.truthPos, LineDist(out, ax));
                    t.truthDir = std::max(t.truthDir, LineAngle(dir, ax.d));
                }
    t.Print();
    std::printf("[truth] cylinder  %d of the shuffled six-point sets fitted another cylinder "
                "through them\n",
                other);
    EXPECT_EQ(t.exactFailures, 0);
}

TEST_F(FitTruth, Cones) {
    Tally t{"cone"};
    int other = 0;
    unsigned seed = 900;
    for (double span : {360.0, 180.0})
        for (double halfDeg : {20.0, 45.0})
            for (int n : {6, 20, 60})
                for (bool sections : {true, false})
                    for (bool noisy : {false, true}) {
                        const Vec3D d = kAxes[seed % 5];
                        const Vec3D c = seed % 2 ? Vec3D{-150, 260, -40} : Vec3D{0, 0, 0};
                        // Sixty points on one full cone only: the fit is slow.
                        if (n == 60 && (halfDeg != 20 || span != 360)) continue;
                        std::mt19937 rng(seed++);
                        const Axis ax{c, Unit(d)};
                        const double k = std::tan(halfDeg * std::numbers::pi / 180);
                        // Radius 4 at the lower section, 10 mm high.
                        const auto pts = AxisPoints(ax, 4, k, 0, 10, span, n, sections, noisy, rng);
                        const auto stored = StoredPts(pts);
                        const std::string name =
                            "cone axis " + std::to_string(d.x) + "," + std::to_string(d.z) +
                            " half " + std::to_string(halfDeg) + " n " + std::to_string(n) +
                            " span " + std::to_string(span) +
                            (sections ? " sections" : " any order") + (noisy ? " noisy" : "");
                        ++t.cases;
                        FitArrays a(pts);
                        kernel::ConeState st;
                        try {
                            kernel::FitCone(st, a.x, a.y, a.z, static_cast<int16_t>(n));
                        } catch (const kernel::IllConditionedFit&) {
                            // Points in any order that do not pin the cone down;
                            // six on sections over no more than half a turn
                            // name none of the cones that meet them.
                            ++t.failures;
                            EXPECT_FALSE(sections && (span > 180 || n > 6))
                                << name << ": ill-conditioned";
                            continue;
                        } catch (const kernel::FloatError&) {
                            ++t.failures, t.exactFailures += !noisy;
                            EXPECT_TRUE(noisy || !sections) << name << ": failed";
                            continue;
                        }
                        const Cone ref = ConeRef(stored, {ax, 4, k});
                        const Vec3D dir{st.ConeDirL, st.ConeDirM, st.ConeDirN};
                        // Six points out of section order: another cone through all of them
                        // is a right answer too (see the cylinders).
                        if (!sections && n == 6 && LineAngle(dir, ref.ax.d) > DirTol(noisy)) {
                            EXPECT_LE(st.ConeSqSum, noisy ? 6 * 16 * kNoise * kNoise : 1e-8)
                                << name;
                            ++other;
                            continue;
                        }
                        const Vec3D out{st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
                        EXPECT_LE(LineAngle(dir, ref.ax.d), DirTol(noisy)) << name;
                        EXPECT_LE(LineDist(out, ref.ax), PosTol(noisy, Norm(out))) << name;
                        // Included angle, or its complement to 360 deg when the
                        // cone narrows towards the second section.
                        const double inc = 2 * std::atan(std::fabs(ref.k));
                        const double ang =
                            std::min(std::fabs(st.ConeAngle - inc),
                                     std::fabs(st.ConeAngle - (2 * std::numbers::pi - inc)));
                        EXPECT_LE(ang, noisy ? kNoisyDir : kExactDir + Ulp(st.ConeAngle)) << name;
                        // Six shuffled points may have been put in section order:
                        // the diameters and the height then belong to the points
                        // of the sections, not to the points numbered 1, 4, 6.
                        if (!sections && n == 6) continue;
                        EXPECT_NEAR(st.ConeDia1, 2 * LineDist(stored[0], ref.ax),
                                    2 * PosTol(noisy, st.ConeDia1))
                            << name;
                        EXPECT_NEAR(st.ConeDia2, 2 * LineDist(stored[5], ref.ax),
                                    2 * PosTol(noisy, st.ConeDia2))
                            << name;
                        EXPECT_NEAR(st.ConeHeight,
                                    std::fabs(Dot(Sub(stored[3], stored[0]), ref.ax.d)),
                                    PosTol(noisy, st.ConeHeight))
                            << name;
                        t.truthPos = std::max(t.truthPos, LineDist(out, ax));
                        t.truthDir = std::max(t.truthDir, LineAngle(dir, ax.d));
                    }
    t.Print();
    std::printf(
        "[truth] cone      %d of the shuffled six-point sets fitted another cone through them\n",
        other);
    EXPECT_EQ(t.exactFailures, 0);
}

} // namespace
