// Ellipse fit: the five-point example, the working planes, known ellipses of
// several shapes and attitudes with and without 1 um noise, circles and
// axis-parallel ellipses whose start system is singular, and failures.
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "kernel/fits/Ellipse.h"

using kernel::FitEllipse;
using kernel::KernelState;

namespace {

struct Result {
    float X = 0, Y = 0, Z = 0, LenA = 0, LenB = 0, DirU = 0, DirV = 0;
    int16_t flag = 99;
};

Result Fit(KernelState& ks) {
    Result r;
    FitEllipse(ks, r.X, r.Y, r.Z, r.LenA, r.LenB, r.DirU, r.DirV, r.flag);
    return r;
}

// Puts (u, v) points into the buffer as machine points of the X-Y plane at
// height z (work system = machine system).
void Load(KernelState& ks, const std::vector<std::pair<double, double>>& pts, float z = 0) {
    ks.MeasuPtCount = static_cast<int16_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        ks.PointBuf[i + 1].V1 = static_cast<float>(pts[i].first);
        ks.PointBuf[i + 1].V2 = static_cast<float>(pts[i].second);
        ks.PointBuf[i + 1].V3 = z;
    }
}

// n points of the ellipse with centre (u0, v0), semi-axes a, b and the a axis
// at thDeg, starting at startDeg and spread over spanDeg; each coordinate
// moved by up to `noise` (uniform, seeded).
std::vector<std::pair<double, double>> EllipsePoints(double u0, double v0, double a, double b,
                                                     double thDeg, int n, double noise = 0,
                                                     unsigned seed = 1, double startDeg = 7,
                                                     double spanDeg = 360) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    const double th = thDeg * M_PI / 180;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i) {
        const double t = (startDeg + spanDeg * i / n) * M_PI / 180;
        const double p = a * std::cos(t), q = b * std::sin(t);
        double u = u0 + p * std::cos(th) - q * std::sin(th);
        double v = v0 + p * std::sin(th) + q * std::cos(th);
        if (noise > 0) u += jitter(gen), v += jitter(gen);
        pts.emplace_back(u, v);
    }
    return pts;
}

// The result read as an ellipse: the longer axis, the shorter one and the
// long axis's direction (the fit does not order LenA and LenB).
void ExpectEllipse(const Result& r, double u0, double v0, double a, double b, double thDeg,
                   double lenTol, double dirTol) {
    ASSERT_EQ(r.flag, 0);
    EXPECT_NEAR(r.X, u0, lenTol);
    EXPECT_NEAR(r.Y, v0, lenTol);
    EXPECT_EQ(r.Z, 0);
    EXPECT_NEAR(std::hypot(r.DirU, r.DirV), 1, 1e-6);
    double longLen = r.LenA, shortLen = r.LenB, du = r.DirU, dv = r.DirV;
    if (std::fabs(longLen) < std::fabs(shortLen)) {
        std::swap(longLen, shortLen);
        std::swap(du, dv);
        du = -du;
    }
    EXPECT_NEAR(std::fabs(longLen), 2 * a, 2 * lenTol);
    EXPECT_NEAR(std::fabs(shortLen), 2 * b, 2 * lenTol);
    if (a != b) {
        // Parallel up to sign: the cross product with the true direction.
        const double th = thDeg * M_PI / 180;
        EXPECT_NEAR(du * std::sin(th) - dv * std::cos(th), 0, dirTol);
    }
}

class EllipseFit : public ::testing::Test {
protected:
    TempHome home;
    KernelState ks;
};

TEST_F(EllipseFit, FivePointsOnAnEllipseAt30Degrees) {
    // Semi-axes 20 and 10, long axis at 30 degrees: the start conic already
    // passes through the five points; the refinement changes it only by the
    // rounding of 32-bit coordinates (1e-4 mm on 50 mm).
    Load(ks, EllipsePoints(50, 30, 20, 10, 30, 5));
    const Result r = Fit(ks);
    EXPECT_NEAR(r.LenA, 40, 1e-4);
    EXPECT_NEAR(r.LenB, 20, 1e-4);
    EXPECT_NEAR(std::fabs(r.DirU), std::cos(M_PI / 6), 1e-5);
    EXPECT_NEAR(std::fabs(r.DirV), 0.5, 1e-5);
    EXPECT_GT(r.DirU * r.DirV, 0); // +-(cos 30, sin 30)
    ExpectEllipse(r, 50, 30, 20, 10, 30, 1e-4, 1e-5);
}

TEST_F(EllipseFit, PointsAfterTheFifthEnterOnlyTheRefinement) {
    auto pts = EllipsePoints(50, 30, 20, 10, 30, 7);
    Load(ks, pts);
    ExpectEllipse(Fit(ks), 50, 30, 20, 10, 30, 1e-4, 1e-5);
    // Moving points 6 and 7 outwards moves the result; the start estimate
    // (points 1..5) is the same as before.
    pts[5].first += 0.05, pts[6].first += 0.05;
    Load(ks, pts);
    const Result moved = Fit(ks);
    ASSERT_EQ(moved.flag, 0);
    EXPECT_GT(std::fabs(moved.X - 50) + std::fabs(moved.LenA - 40), 1e-3);
}

TEST_F(EllipseFit, AFirstStepAbove1000IsAFailure) {
    // Five points on an 8 x 4 ellipse at 30 degrees about (10, 5) decide the
    // start; three far-off points make the first Newton step change the
    // parameters by more than 1000 in sum. The start kept from before that
    // step misses those points by hundreds of millimetres, and the
    // least-squares conic of all eight is no ellipse: no result, told to no
    // one (the finish words it).
    auto pts = EllipsePoints(10, 5, 4, 2, 30, 5);
    pts.insert(pts.end(), {{900, -700}, {-800, 950}, {3000, 100}});
    Load(ks, pts);
    EXPECT_EQ(Fit(ks).flag, -1);
}

TEST_F(EllipseFit, GrowingStepsOnAShortNoisyArcEndInTheFallbackOrAFailure) {
    // A 60 degree arc with 1 um noise: the five-point start is far off and
    // the refinement from it runs away. Whatever comes back follows all
    // points; it is never the runaway's parameters.
    const auto pts = EllipsePoints(215, 95, 6, 3.5, 30, 40, 0.001, 4, 10, 60);
    Load(ks, pts);
    const Result r = Fit(ks);
    if (r.flag == 0) {
        for (const auto& [u, v] : pts) {
            const double th = std::atan2(r.DirV, r.DirU), du = u - r.X, dv = v - r.Y;
            const double p = du * std::cos(th) + dv * std::sin(th),
                         q = -du * std::sin(th) + dv * std::cos(th);
            EXPECT_NEAR(p * p / (r.LenA * r.LenA / 4) + q * q / (r.LenB * r.LenB / 4), 1, 0.01);
        }
    }
}

TEST_F(EllipseFit, BufferIsRestoredAndTheApproachPointIsNotFitted) {
    auto pts = EllipsePoints(12, -4, 9, 6, 60, 8);
    Load(ks, pts, 3.5f);
    // Position n + 1: the approach point of a probed command, far off.
    ks.PointBuf[9].V1 = 100, ks.PointBuf[9].V2 = 200, ks.PointBuf[9].V3 = 300;
    const auto before = ks.PointBuf;
    const Result r = Fit(ks);
    ExpectEllipse(r, 12, -4, 9, 6, 60, 1e-4, 1e-5);
    EXPECT_EQ(ks.PointBuf, before);
    EXPECT_EQ(ks.CurDirN, 1);
}

struct PlaneCase {
    const char* name;
    int16_t plane;
};

class EllipseFitPlanes : public EllipseFit, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(EllipseFitPlanes, CentreComesBackInTheWorkingPlanesOrder) {
    const int16_t plane = GetParam().plane;
    ks.WorkPlane = plane;
    const auto uv = EllipsePoints(7, -3, 15, 6, 120, 10);
    ks.MeasuPtCount = 10;
    for (int i = 1; i <= 10; ++i) {
        const float u = static_cast<float>(uv[i - 1].first),
                    v = static_cast<float>(uv[i - 1].second);
        auto& p = ks.PointBuf[i];
        // The plane's own (u, v), and 4 across it.
        if (plane == 2)
            p.V1 = 4, p.V2 = u, p.V3 = v;
        else if (plane == 3)
            p.V1 = v, p.V2 = 4, p.V3 = u;
        else
            p.V1 = u, p.V2 = v, p.V3 = 4;
    }
    const Result r = Fit(ks);
    ASSERT_EQ(r.flag, 0);
    float X = 7, Y = -3, Z = 0;
    if (plane == 2) X = 0, Y = 7, Z = -3;
    if (plane == 3) X = -3, Y = 0, Z = 7;
    EXPECT_NEAR(r.X, X, 1e-4);
    EXPECT_NEAR(r.Y, Y, 1e-4);
    EXPECT_NEAR(r.Z, Z, 1e-4);
    // The direction stays in plane coordinates.
    EXPECT_NEAR(r.DirU * std::sin(2 * M_PI / 3) - r.DirV * std::cos(2 * M_PI / 3), 0, 1e-5);
    const float normal[4][3] = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const int row = plane == 4 ? 0 : plane;
    EXPECT_EQ(ks.CurDirL, normal[row][0]);
    EXPECT_EQ(ks.CurDirM, normal[row][1]);
    EXPECT_EQ(ks.CurDirN, normal[row][2]);
}

INSTANTIATE_TEST_SUITE_P(Kernel, EllipseFitPlanes,
                         ::testing::Values(PlaneCase{"xy", 1}, PlaneCase{"yz", 2},
                                           PlaneCase{"zx", 3}, PlaneCase{"inclined", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EllipseFit, CentreIsInWorkCoordinates) {
    // Work system turned 90 degrees about Z with origin (10, 0, 0): machine
    // (10 + y', x') holds the work point (x', y').
    ks.WcsOrgX = 10;
    ks.WcsXL = 0, ks.WcsXM = 1, ks.WcsXN = 0;
    const auto work = EllipsePoints(5, 2, 8, 3, 0, 9);
    std::vector<std::pair<double, double>> mach;
    for (auto [x, y] : work)
        mach.emplace_back(10 - y, x);
    Load(ks, mach);
    ExpectEllipse(Fit(ks), 5, 2, 8, 3, 0, 1e-4, 1e-5);
}

struct ShapeCase {
    const char* name;
    double a, b, thDeg;
    int n;
    double noise;
    double lenTol; // mm, centre and semi-axes
    double dirTol; // sine of the direction error
};

// Exact points: 32-bit coordinates of 50 mm carry 4e-6 mm; the float sums
// of the Newton system settle to within 1e-4 mm. With 1 um on every
// coordinate the least-squares refinement over 12 or more well-spread
// points averages the noise: centre and semi-axes within 2 um (twice the
// amplitude), the long axis within 2 um over the difference of the semi-axes.
// clang-format off
const ShapeCase kShapes[] = {
    {"ratio2_30deg_5pts", 20, 10, 30, 5, 0, 1e-4, 1e-5},
    {"ratio2_axis_parallel", 20, 10, 0, 12, 0, 1e-4, 1e-5},
    {"ratio2_along_v", 20, 10, 90, 12, 0, 1e-4, 1e-5},
    {"ratio4_120deg", 40, 10, 120, 20, 0, 1e-4, 1e-5},
    {"ratio1_05_45deg", 21, 20, 45, 12, 0, 1e-4, 1e-4},
    {"circle", 15, 15, 0, 12, 0, 1e-4, 0},
    {"circle_5pts", 15, 15, 0, 5, 0, 1e-4, 0},
    {"noise_ratio2_30deg", 20, 10, 30, 12, 0.001, 0.002, 0.002 / 10},
    {"noise_axis_parallel", 25, 10, 0, 16, 0.001, 0.002, 0.002 / 15},
    {"noise_ratio4_120deg", 40, 10, 120, 20, 0.001, 0.002, 0.002 / 30},
    {"noise_ratio1_05_135deg", 21, 20, 135, 24, 0.001, 0.002, 0.002 / 1},
    {"noise_circle", 12.5, 12.5, 0, 16, 0.001, 0.002, 0},
};
// clang-format on

class EllipseFitShapes : public EllipseFit, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(EllipseFitShapes, RecoversTheTrueEllipse) {
    const ShapeCase& k = GetParam();
    for (unsigned seed = 1; seed <= (k.noise > 0 ? 4u : 1u); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Load(ks, EllipsePoints(50, 30, k.a, k.b, k.thDeg, k.n, k.noise, seed));
        ExpectEllipse(Fit(ks), 50, 30, k.a, k.b, k.thDeg, k.lenTol, k.dirTol);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, EllipseFitShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// The start system with the u.v coefficient held at 1, as the fit builds it,
// solved on its own: false when it meets a zero pivot.
bool FixedCrossTermSolves(KernelState& ks, const std::vector<std::pair<double, double>>& pts) {
    auto& w = ks.WorkMatrix;
    for (int i = 1; i <= 5; ++i) {
        const double u = pts[i - 1].first, v = pts[i - 1].second;
        w[i][1] = static_cast<float>(u * u), w[i][2] = static_cast<float>(u);
        w[i][3] = static_cast<float>(v * v), w[i][4] = static_cast<float>(v);
        w[i][5] = 1, w[i][6] = static_cast<float>(-(u * v));
    }
    return kernel::SolveLinearSysQuiet(ks, 5);
}

struct ExactCase {
    const char* name;
    std::vector<std::pair<double, double>> pts;
    double u0, v0, a, b, thDeg;
};

// Exact points, as typed in or read from a drawing, of a circle and of an
// ellipse with axes along u and v: the conic with the u.v coefficient held
// at 1 does not exist, and these point sets meet an exact zero pivot. The
// fit starts from the general conic through the five points instead.
// clang-format off
const ExactCase kSingularStarts[] = {
    {"circle", {{5, 0}, {0, 5}, {-5, 0}, {3, 4}, {-3, 4}}, 0, 0, 5, 5, 0},
    {"circle_7pts", {{5, 0}, {0, 5}, {-5, 0}, {3, 4}, {-3, 4}, {0, -5}, {4, -3}}, 0, 0, 5, 5, 0},
    {"offset_circle", {{8, 21}, {3, 16}, {8, 11}, {4, 19}, {4, 13}}, 8, 16, 5, 5, 0},
    {"axis_parallel", {{10, 0}, {0, 5}, {-10, 0}, {6, 4}, {-6, 4}}, 0, 0, 10, 5, 0},
    {"axis_parallel_8pts", {{10, 0}, {0, 5}, {-10, 0}, {6, 4}, {-6, 4}, {8, -3}, {-8, -3}, {0, -5}}, 0, 0, 10, 5, 0},
};
// clang-format on

class EllipseFitSingularStart : public EllipseFit,
                                public ::testing::WithParamInterface<ExactCase> {};

TEST_P(EllipseFitSingularStart, StartsFromTheGeneralConic) {
    const ExactCase& k = GetParam();
    ASSERT_FALSE(FixedCrossTermSolves(ks, k.pts));
    Load(ks, k.pts);
    ExpectEllipse(Fit(ks), k.u0, k.v0, k.a, k.b, k.thDeg, 1e-4, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Kernel, EllipseFitSingularStart, ::testing::ValuesIn(kSingularStarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EllipseFit, ExactCircleWhoseNewtonSystemLosesTheAngle) {
    // The start is the exact circle (a = b, every residual 0): the angle's
    // row and column of the Newton system vanish. The step is taken for
    // centre and semi-axes alone instead of failing.
    Load(ks, {{5, 0}, {0, 5}, {-5, 0}, {0, -5}, {3, 4}});
    ExpectEllipse(Fit(ks), 0, 0, 5, 5, 0, 1e-5, 0);
}

struct BadCase {
    const char* name;
    std::vector<std::pair<double, double>> pts;
};

// Five points on no ellipse: a line, four on one line, a repeated point.
const BadCase kBad[] = {
    {"line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"four_on_a_line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 4}}},
    {"repeated_points", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},
};

class EllipseFitFailures : public EllipseFit, public ::testing::WithParamInterface<BadCase> {};

TEST_P(EllipseFitFailures, FailUntoldAndLeaveTheBuffer) {
    Load(ks, GetParam().pts, 2);
    ks.PointBuf[6].V1 = 9; // approach point
    const auto before = ks.PointBuf;
    const Result r = Fit(ks);
    EXPECT_EQ(r.flag, -1);
    EXPECT_EQ(ks.PointBuf, before);
}

INSTANTIATE_TEST_SUITE_P(Kernel, EllipseFitFailures, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EllipseFit, FewerThanFivePointsFail) {
    Load(ks, {{5, 0}, {0, 5}, {-5, 0}, {0, -5}});
    EXPECT_EQ(Fit(ks).flag, -1);
}

} // namespace
