// Cylinder fit: known cylinders in several attitudes, exact and with 1 um
// noise, and failures.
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

// Exact points: the search finds the true axis, so the results carry only
// rounding (1e-9 mm / 1e-10 rad for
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
        // Six points a micrometre off may meet a cylinder lying across the
        // part more closely than the part: refused, never handed on.
        if (k.noise > 0) {
            try {
                FitCylinder(st, pts.x, pts.y, pts.z);
            } catch (const kernel::IllConditionedFit&) {
                continue;
            }
        } else {
            FitCylinder(st, pts.x, pts.y, pts.z);
        }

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

TEST(CylinderFit, SmallHelpers) {
    EXPECT_EQ(kernel::MaxDbl(2, 1), 2);
    EXPECT_EQ(kernel::MinDbl(2, 1), 1);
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
    EXPECT_THROW(FitCylinder(st, k.x, k.y, k.z), kernel::FloatError);
}

INSTANTIATE_TEST_SUITE_P(Kernel, CylinderFitFailures, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A circle's triple and a triple on one line: no two sections, but the six
// points lie on the one cylinder whose rulings run along that line (seen
// along (1, 1, 0) the points are three, on one circle). A second one
// misses them by 4 um, far more than the first: the points meet the first
// exactly, and it is the fit.
TEST(CylinderFit, ATripleOnALineIsARulingOfTheCylinderThePointsMeet) {
    const std::array<double, 7> x{0, 10, 0, -10, 0, 1, 2}, y{0, 0, 10, 0, 0, 1, 2},
        z{0, 0, 0, 0, 30, 30, 30};
    const auto found = kernel::SearchAxisShapes(x, y, z, 6, false);
    ASSERT_GE(found.size(), 2u);
    EXPECT_NEAR(std::fabs(found[0].d.x), M_SQRT1_2, 1e-9);
    EXPECT_NEAR(std::fabs(found[0].d.y), M_SQRT1_2, 1e-9);
    EXPECT_LT(found[0].rms, 1e-9);
    EXPECT_LT(found[1].rms, kernel::kFormRms);
    CylinderState st;
    ASSERT_NO_THROW(FitCylinder(st, x, y, z));
    EXPECT_NEAR(std::fabs(st.CylOutDirL), M_SQRT1_2, 1e-9);
    EXPECT_NEAR(std::fabs(st.CylOutDirM), M_SQRT1_2, 1e-9);
    EXPECT_NEAR(st.CylOutDirN, 0, 1e-9);
}

TEST(CylinderFit, ShortArraysAreASubscriptError) {
    std::array<double, 6> shortArr{};
    CylinderState st;
    EXPECT_THROW(FitCylinder(st, shortArr, shortArr, shortArr), kernel::SubscriptError);
}

} // namespace
