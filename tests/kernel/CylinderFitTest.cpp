// Cylinder fit: known cylinders in several attitudes, exact and with 1 um
// noise, the frame change and its degenerate directions, and failures.
#include <array>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "MessageFixture.h"
#include "TempHome.h"
#include "VecMath.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cylinder.h"
#include "platform/prompt/UserPrompt.h"

using kernel::AxisFitFrame;
using kernel::CylinderState;
using kernel::FitCylinder;
using kernel::Vec3D;

namespace {

using namespace vecmath;

// Two unit vectors at right angles to the unit direction d and to each other.
void Basis(Vec3D d, Vec3D& e1, Vec3D& e2) {
    const Vec3D ref = std::fabs(d.z) < 0.9 ? Vec3D{0, 0, 1} : Vec3D{1, 0, 0};
    e1 = Unit(Cross(d, ref));
    e2 = Cross(d, e1);
}

// Distance of p from the line through c along the unit direction d.
double DistFromLine(Vec3D p, Vec3D c, Vec3D d) {
    const Vec3D w = Sub(p, c);
    return Norm(Sub(w, Mul(d, Dot(w, d))));
}

struct Cyl {
    Vec3D c;       // a point on the axis
    Vec3D d;       // unit axis direction
    double r;      // radius
    double h1, h2; // axial places of the two sections
};

// Six points, three around each section at the given angles (degrees), each
// coordinate moved by up to `noise` (uniform, seeded).
struct Points {
    std::array<double, 7> x{}, y{}, z{};
};

Points MakeCylinderPoints(const Cyl& cy, const std::array<double, 3>& angles, double noise,
                          unsigned seed) {
    Vec3D e1, e2;
    Basis(cy.d, e1, e2);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Points pts;
    for (int i = 1; i <= 6; ++i) {
        const double h = i <= 3 ? cy.h1 : cy.h2;
        const double a = angles[(i - 1) % 3] * M_PI / 180;
        Vec3D p = Add(Add(cy.c, Mul(cy.d, h)),
                      Add(Mul(e1, cy.r * std::cos(a)), Mul(e2, cy.r * std::sin(a))));
        if (noise > 0) p = Add(p, {jitter(gen), jitter(gen), jitter(gen)});
        pts.x[i] = p.x, pts.y[i] = p.y, pts.z[i] = p.z;
    }
    return pts;
}

struct CylCase {
    const char* name;
    Cyl cyl;
    std::array<double, 3> angles;
    double noise;   // mm, each coordinate
    double axisTol; // mm: axis point off the true axis, and its axial place
    double dirTol;  // rad
    double diaTol;  // mm
    double formMax; // mm
};

const std::array<double, 3> kFull{0, 120, 240};
const std::array<double, 3> kHalf{0, 90, 180};

// Exact points: the start axis is the true axis and the descent has nothing
// to improve, so the results carry only rounding (1e-9 mm / 1e-10 rad for
// parts of 100 mm). With 1 um noise on every coordinate a point's radial
// error is at most sqrt(3) um; the circle through three points at 120
// degrees moves its centre by at most about 2 um (at 90 degrees, a half
// surface, by about 3 um), so each axis point is off by a few um, the axis
// tilts by at most (3 + 3) um over the section distance, and the diameter
// (largest plus smallest distance) is off by at most 2 x (3 + 1.7) um.
// clang-format off
const CylCase kCylCases[] = {
    {"vertical_exact", {{10, 20, 5}, {0, 0, 1}, 8, 0, 30}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"vertical_on_origin_plane", {{0, 0, 0}, {0, 0, 1}, 8, 0, 30}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"vertical_long_lifted", {{-40, 15, -100}, {0, 0, 1}, 12.5, 0, 250}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"vertical_down", {{10, 20, 5}, {0, 0, -1}, 8, 0, 30}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"horizontal_x", {{5, 30, -12}, {1, 0, 0}, 6, 10, 60}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"horizontal_minus_y", {{-25, 8, 40}, {0, -1, 0}, 20, 0, 45}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"diagonal_xz", {{3, 4, 5}, {M_SQRT1_2, 0, M_SQRT1_2}, 10, 0, 40}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"tilted_exact", {{50, -30, 20}, {1 / 3.7416573867739413, 2 / 3.7416573867739413, 3 / 3.7416573867739413}, 15, -10, 35}, kFull, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"tilted_half", {{50, -30, 20}, {0.6, -0.48, 0.64}, 15, -10, 35}, kHalf, 0, 1e-9, 1e-10, 1e-9, 1e-9},
    {"vertical_noise", {{10, 20, 5}, {0, 0, 1}, 8, 0, 30}, kFull, 0.001, 0.004, 0.006 / 30, 0.010, 0.006},
    {"horizontal_noise", {{5, 30, -12}, {1, 0, 0}, 6, 10, 60}, kFull, 0.001, 0.004, 0.006 / 50, 0.010, 0.006},
    {"tilted_noise", {{50, -30, 20}, {0.6, -0.48, 0.64}, 15, -10, 35}, kFull, 0.001, 0.004, 0.006 / 45, 0.010, 0.006},
    {"tilted_half_noise", {{50, -30, 20}, {0.6, -0.48, 0.64}, 15, -10, 35}, kHalf, 0.001, 0.006, 0.008 / 45, 0.012, 0.008},
};
// clang-format on

class CylinderFitCases : public ::testing::TestWithParam<CylCase> {};

TEST_P(CylinderFitCases, RecoversTheTrueCylinder) {
    const CylCase& k = GetParam();
    const Cyl& cy = k.cyl;
    for (unsigned seed = 1; seed <= (k.noise > 0 ? 5u : 1u); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Points pts = MakeCylinderPoints(cy, k.angles, k.noise, seed);
        const Points before = pts;
        CylinderState st;
        FitCylinder(st, pts.x, pts.y, pts.z, 1e-6);

        // Direction from the section of points 1..3 towards that of 4..6.
        const Vec3D dir{st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
        EXPECT_NEAR(Norm(dir), 1, 1e-12);
        const double sign = cy.h2 > cy.h1 ? 1 : -1;
        EXPECT_LT(Norm(Sub(dir, Mul(cy.d, sign))), k.dirTol);
        // The axis point is P2, on the true axis at the second section.
        const Vec3D out{st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
        EXPECT_LT(DistFromLine(out, cy.c, cy.d), k.axisTol);
        EXPECT_NEAR(Dot(Sub(out, cy.c), cy.d), cy.h2, k.axisTol);
        EXPECT_NEAR(st.CylOutLen, std::fabs(cy.h2 - cy.h1), k.axisTol * 2);
        EXPECT_NEAR(st.CylOutDia, 2 * cy.r, k.diaTol);
        EXPECT_GE(st.CylOutForm, 0);
        EXPECT_LE(st.CylOutForm, k.formMax);
        // The caller's arrays are read only.
        EXPECT_EQ(pts.x, before.x);
        EXPECT_EQ(pts.z, before.z);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, CylinderFitCases, ::testing::ValuesIn(kCylCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame of two points, P1 and P2 themselves, run through the frame change.
struct FrameCase {
    const char* name;
    Vec3D p1, p2;
};

// Start axes shorter than 50 units (no lifting of small components) along
// every direction where the arc-cosine form of the turns divides by zero:
// along Z, along X (no Y part), in the X-Z plane with equal turned X and Z
// parts, and a generic one.
const FrameCase kFrameCases[] = {
    {"along_z", {1, 2, 3}, {1, 2, 13}},          {"along_minus_z", {1, 2, 13}, {1, 2, 3}},
    {"along_x", {1, 2, 3}, {11, 2, 3}},          {"along_minus_x", {11, 2, 3}, {1, 2, 3}},
    {"along_y", {1, 2, 3}, {1, 12, 3}},          {"xz_diagonal", {0, 0, 0}, {5, 0, 5}},
    {"xz_minus_diagonal", {5, 0, 5}, {0, 0, 0}}, {"generic", {-3, 7, 2}, {4, -1, 9}},
};

class CylinderFrameCases : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CylinderFrameCases, TurnsTheStartAxisOntoTheBisectorAndBack) {
    const FrameCase& k = GetParam();
    AxisFitFrame f;
    f.PtCount = 2;
    f.P1 = k.p1;
    f.P2 = k.p2;
    f.PtX[1] = k.p1.x, f.PtY[1] = k.p1.y, f.PtZ[1] = k.p1.z;
    f.PtX[2] = k.p2.x, f.PtY[2] = k.p2.y, f.PtZ[2] = k.p2.z;
    kernel::MoveToFitFrame(f);
    const double len = Norm(Sub(k.p2, k.p1));
    const Vec3D bis{0.5, 0.5, M_SQRT1_2};
    // P1 lands one axis length from the origin along the bisector, P2 two.
    EXPECT_LT(Norm(Sub({f.PtX[1], f.PtY[1], f.PtZ[1]}, Mul(bis, len))), 1e-12 * len);
    EXPECT_LT(Norm(Sub({f.PtX[2], f.PtY[2], f.PtZ[2]}, Mul(bis, 2 * len))), 1e-12 * len);

    // The back transform runs on points 1..n + 2: give it the frame's two
    // points as "axis points" too.
    f.PtCount = 0;
    kernel::MoveBackFromFitFrame(f);
    EXPECT_LT(Norm(Sub({f.PtX[1], f.PtY[1], f.PtZ[1]}, k.p1)), 1e-12 * len);
    EXPECT_LT(Norm(Sub({f.PtX[2], f.PtY[2], f.PtZ[2]}, k.p2)), 1e-12 * len);
}

INSTANTIATE_TEST_SUITE_P(Kernel, CylinderFrameCases, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CylinderFit, FrameTurnAngleKeepsTheArcCosineFormWhereItIsDefined) {
    // sgn(s) arccos(c) in the old form where it is defined, bit for bit.
    for (double c : {-0.9, -0.3, 0.0, 0.2, 0.99}) {
        for (double s : {-2.0, 3.0}) {
            const double old =
                (s > 0 ? 1 : -1) * (std::atan(-c / std::sqrt(1 - c * c)) + 2 * std::atan(1.0));
            EXPECT_EQ(kernel::FrameTurnAngle(s, c, c), old);
        }
    }
    // Where it divides by zero: the turn from atan2.
    EXPECT_EQ(kernel::FrameTurnAngle(0, 1, 5), 0);
    EXPECT_NEAR(kernel::FrameTurnAngle(0, -1, -5), M_PI, 1e-15);
    EXPECT_NEAR(kernel::FrameTurnAngle(-1e-300, 1, 5), 0, 1e-15);
}

TEST(CylinderFit, SmallHelpers) {
    EXPECT_EQ(kernel::MaxDbl(2, 1), 2);
    EXPECT_EQ(kernel::MinDbl(2, 1), 1);
    EXPECT_EQ(kernel::CalDet3(1, 2, 3, 4, 5, 6, 7, 8, 10), -3);
    AxisFitFrame f;
    // u + v = 3, u - v = 1, w = 2 (each triple holds one unknown's coefficients).
    kernel::SolveCramer3(f, {1, 1, 0}, {1, -1, 0}, {0, 0, 1}, {3, 1, 2});
    EXPECT_DOUBLE_EQ(f.CramerU, 2);
    EXPECT_DOUBLE_EQ(f.CramerV, 1);
    EXPECT_DOUBLE_EQ(f.CramerW, 2);
    EXPECT_THROW(kernel::SolveCramer3(f, {1, 2, 0}, {2, 4, 0}, {0, 0, 1}, {1, 1, 1}),
                 kernel::FloatError);
}

struct BadCase {
    const char* name;
    std::array<double, 7> x, y, z;
};

// Points that determine no cylinder end in an arithmetic error (the finish's
// message 372), never in a hang or a result.
// clang-format off
const BadCase kBadCases[] = {
    {"both_sections_the_same", {0, 10, 0, -10, 10, 0, -10}, {0, 0, 10, 0, 0, 10, 0}, {0, 5, 5, 5, 5, 5, 5}},
    {"all_points_equal", {0, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}},
};
// clang-format on

class CylinderFitFailures : public ::testing::TestWithParam<BadCase> {};

TEST_P(CylinderFitFailures, ThrowTheArithmeticError) {
    const BadCase& k = GetParam();
    CylinderState st;
    EXPECT_THROW(FitCylinder(st, k.x, k.y, k.z, 1e-6), kernel::FloatError);
}

INSTANTIATE_TEST_SUITE_P(Kernel, CylinderFitFailures, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A circle's triple and a triple on one line: no two sections, but the six
// points lie on the one cylinder whose rulings run along that line (seen
// along (1, 1, 0) the points are three, on one circle), and a second one
// meets them within 4 um, as closely as a finished part's form: the points
// do not determine the cylinder.
TEST(CylinderFit, ATripleOnALineCanBeARulingOfTwoCylinders) {
    const std::array<double, 7> x{0, 10, 0, -10, 0, 1, 2}, y{0, 0, 10, 0, 0, 1, 2},
        z{0, 0, 0, 0, 30, 30, 30};
    const auto found = kernel::SearchAxisShapes(x, y, z, 6, false);
    ASSERT_GE(found.size(), 2u);
    EXPECT_NEAR(std::fabs(found[0].d.x), M_SQRT1_2, 1e-9);
    EXPECT_NEAR(std::fabs(found[0].d.y), M_SQRT1_2, 1e-9);
    EXPECT_LT(found[0].rms, 1e-9);
    EXPECT_LT(found[1].rms, kernel::kFormRms);
    CylinderState st;
    EXPECT_THROW(FitCylinder(st, x, y, z, 1e-6), kernel::IllConditionedFit);
}

TEST(CylinderFit, ShortArraysAreASubscriptError) {
    std::array<double, 6> shortArr{};
    CylinderState st;
    EXPECT_THROW(FitCylinder(st, shortArr, shortArr, shortArr, 1e-6), kernel::SubscriptError);
}

// A cylinder state with noisy points in a frame where the axis runs along
// (1/2, 1/2, sqrt2/2), as the fit leaves it, and the start axis set.
CylinderState FrameState() {
    Points pts =
        MakeCylinderPoints({{2, -1, 3}, {0.5, 0.5, M_SQRT1_2}, 9, 10, 40}, kFull, 0.002, 7);
    CylinderState st;
    st.frame.PtCount = 6;
    for (int i = 1; i <= 6; ++i)
        st.frame.PtX[i] = pts.x[i], st.frame.PtY[i] = pts.y[i], st.frame.PtZ[i] = pts.z[i];
    kernel::CalStartAxis(st.frame);
    st.CylTol = 1e-6;
    st.CylMeanRad = 9;
    return st;
}

TEST(CylinderFit, AxisPointGradientIsTheDerivativeAlongThePlane) {
    CylinderState st = FrameState();
    const Vec3D pl = st.frame.U, Q = st.frame.P2;
    auto onPlane = [&](double x, double y) {
        return Vec3D{x, y, (1 - pl.x * x - pl.y * y) / pl.z};
    };
    const Vec3D P = onPlane(st.frame.P1.x + 0.03, st.frame.P1.y - 0.02);
    kernel::CalAxisPtGradient(st, P, Q, pl);
    const double gx = st.CylGradX, gy = st.CylGradY;
    EXPECT_DOUBLE_EQ(st.CylSpread, st.CylDistMax - st.CylDistMin);
    const double h = 1e-6;
    auto objective = [&](double x, double y) {
        kernel::CalAxisDistStats(st, onPlane(x, y), Q);
        return st.CylSqDev;
    };
    const double fx = (objective(P.x + h, P.y) - objective(P.x - h, P.y)) / (2 * h);
    const double fy = (objective(P.x, P.y + h) - objective(P.x, P.y - h)) / (2 * h);
    EXPECT_NEAR(gx, fx, 1e-6 * std::fabs(fx) + 1e-12);
    EXPECT_NEAR(gy, fy, 1e-6 * std::fabs(fy) + 1e-12);
}

TEST(CylinderFit, DescentReturnsAPointOnThePlaneWithItsOwnObjective) {
    CylinderState st = FrameState();
    const Vec3D pl = st.frame.U, Q = st.frame.P2;
    const Vec3D P{st.frame.P1.x + 0.05, st.frame.P1.y + 0.04,
                  (1 - pl.x * (st.frame.P1.x + 0.05) - pl.y * (st.frame.P1.y + 0.04)) / pl.z};
    kernel::CalAxisDistStats(st, P, Q);
    const double before = st.CylSqDev;
    kernel::MinimizeAxisPt(st, P, Q, pl);
    const Vec3D N{st.CylNewPtX, st.CylNewPtY, st.CylNewPtZ};
    EXPECT_EQ(N.z, (1 - pl.x * N.x - pl.y * N.y) / pl.z);
    EXPECT_LT(st.CylNewSqDev, before);
    // Objective, distances and spread of the module belong to the returned point.
    const double dmax = st.CylDistMax, dmin = st.CylDistMin, spread = st.CylSpread;
    EXPECT_EQ(st.CylNewSqDev, st.CylSqDev);
    kernel::CalAxisDistStats(st, N, Q);
    EXPECT_DOUBLE_EQ(st.CylSqDev, st.CylNewSqDev);
    EXPECT_DOUBLE_EQ(st.CylDistMax, dmax);
    EXPECT_DOUBLE_EQ(st.CylDistMin, dmin);
    EXPECT_DOUBLE_EQ(spread, dmax - dmin);
}

TEST(CylinderFit, DescentFromAStationaryPointStaysThere) {
    // Points exactly at distance 5 from the axis (0, 0, 2)-(0, 0, 12): every
    // deviation is 0, and so is the gradient. The step rule would divide
    // 0 by 0; the base is returned as it is.
    CylinderState st;
    const double pts[6][3] = {{5, 0, 2},  {0, 5, 2},   {-5, 0, 2},
                              {3, 4, 12}, {-4, 3, 12}, {0, -5, 12}};
    st.frame.PtCount = 6;
    for (int i = 1; i <= 6; ++i)
        st.frame.PtX[i] = pts[i - 1][0], st.frame.PtY[i] = pts[i - 1][1],
        st.frame.PtZ[i] = pts[i - 1][2];
    st.CylTol = 1e-6;
    st.CylMeanRad = 5;
    kernel::MinimizeAxisPt(st, {0, 0, 2}, {0, 0, 12}, {0, 0, 0.5});
    EXPECT_EQ(st.CylNewPtX, 0);
    EXPECT_EQ(st.CylNewPtY, 0);
    EXPECT_EQ(st.CylNewPtZ, 2);
    EXPECT_EQ(st.CylNewSqDev, 0);
}

} // namespace
