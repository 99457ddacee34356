// Cone fit: the two-section example in both orders, known cones in several
// attitudes with more points, exact and with 1 um noise, the point-count cap
// and inputs that determine no cone.
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VecMath.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"

using kernel::ConeState;
using kernel::FitCone;
using kernel::Vec3D;

namespace {

using namespace vecmath;

double Deg(double rad) {
    return rad * 180 / M_PI;
}

// A cone by its apex, the unit direction in which it opens and its half angle.
struct TrueCone {
    Vec3D apex;
    Vec3D d;
    double halfDeg;

    double Radius(double h) const { return h * std::tan(halfDeg * M_PI / 180); }
    Vec3D At(double h, double angleDeg) const {
        const Vec3D ref = std::fabs(d.z) < 0.9 ? Vec3D{0, 0, 1} : Vec3D{1, 0, 0};
        const Vec3D e1 = Unit(Cross(d, ref)), e2 = Cross(d, e1);
        const double a = angleDeg * M_PI / 180;
        return Add(Add(apex, Mul(d, h)),
                   Mul(Add(Mul(e1, std::cos(a)), Mul(e2, std::sin(a))), Radius(h)));
    }
};

struct ConePoints {
    std::array<double, 122> x{}, y{}, z{};
    int16_t n = 0;
    void Push(Vec3D p) {
        ++n;
        x[n] = p.x, y[n] = p.y, z[n] = p.z;
    }
};

// Points 1..3 on the section at h1, 4..6 at h2, then `extra` points on
// sections between them; angles over the whole turn or over half of it.
// Every coordinate moved by up to `noise` (uniform, seeded).
ConePoints MakeConePoints(const TrueCone& c, double h1, double h2, int extra, bool half,
                          double noise, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    const double span = half ? 180 : 360;
    ConePoints pts;
    auto push = [&](double h, double a) {
        Vec3D p = c.At(h, a);
        if (noise > 0) p = Add(p, {jitter(gen), jitter(gen), jitter(gen)});
        pts.Push(p);
    };
    const double third = half ? 90 : 120;
    for (int i = 0; i < 3; ++i)
        push(h1, 10 + i * third);
    for (int i = 0; i < 3; ++i)
        push(h2, 25 + i * third);
    for (int i = 0; i < extra; ++i)
        push(h1 + (h2 - h1) * (i + 1) / (extra + 1),
             40 + span * 0.37 * i - span * std::floor(0.37 * i));
    return pts;
}

double DistFromLine(Vec3D p, Vec3D c, Vec3D d) {
    const Vec3D w = Sub(p, c);
    return Norm(Sub(w, Mul(d, Dot(w, d))));
}

struct ConeCase {
    const char* name;
    TrueCone cone;
    double h1, h2; // apex distances of the sections of points 1..3 and 4..6
    int extra;
    bool half;
    double noise;
    double angleTolDeg; // included angle
    double axisTol;     // mm: axis point off the true axis and off the second section
    double dirTol;      // rad
    double diaTol;      // mm
};

// Exact points: the results carry rounding, well inside 1e-6 mm and 1e-6
// degrees, and the angle comes from the true axis's own profile line.
// Noise: each coordinate is off by at most `noise`, a point's radial and
// axial place by at most sqrt(3) noise. With six points the two circle
// centres move by about 2 noise each, so the axis tilts by at most about
// 4 noise over the section distance (30 mm: 4e-4 rad per 3 um); the half
// angle follows the difference of the section radii over their distance,
// 2 x 2 x sqrt(3) noise / 30 mm (about 0.04 degrees of included angle per
// 3 um). The diameters are twice a single point's radial distance: 2 x
// (sqrt(3) + 2) noise. More points only average these down.
// clang-format off
const ConeCase kConeCases[] = {
    {"worked_narrow_first", {{5, -7, 0}, {0, 0, 1}, 20}, 10, 40, 0, false, 0.003, 0.05, 0.012, 4e-4, 0.025},
    {"worked_wide_first", {{5, -7, 0}, {0, 0, 1}, 20}, 40, 10, 0, false, 0.003, 0.05, 0.012, 4e-4, 0.025},
    {"six_exact_vertical", {{5, -7, 0}, {0, 0, 1}, 20}, 10, 40, 0, false, 0, 1e-5, 1e-6, 1e-7, 1e-6},
    {"six_exact_horizontal", {{0, 12, -3}, {1, 0, 0}, 15}, 20, 45, 0, false, 0, 1e-5, 1e-6, 1e-7, 1e-6},
    {"exact_tilted_full", {{30, 40, -20}, {0.48, 0.6, 0.64}, 30}, 15, 50, 18, false, 0, 1e-5, 1e-6, 1e-7, 1e-6},
    {"exact_tilted_half", {{30, 40, -20}, {0.48, 0.6, 0.64}, 30}, 15, 50, 18, true, 0, 1e-5, 1e-6, 1e-7, 1e-6},
    {"exact_down_xz", {{-8, 3, 60}, {M_SQRT1_2, 0, -M_SQRT1_2}, 10}, 20, 60, 12, false, 0, 1e-5, 1e-6, 1e-7, 1e-6},
    {"noise_vertical_full", {{5, -7, 0}, {0, 0, 1}, 20}, 10, 40, 24, false, 0.001, 0.02, 0.005, 2e-4, 0.01},
    {"noise_horizontal_full", {{0, 12, -3}, {0, -1, 0}, 15}, 20, 50, 24, false, 0.001, 0.02, 0.005, 2e-4, 0.01},
    {"noise_tilted_full", {{30, 40, -20}, {0.48, 0.6, 0.64}, 30}, 15, 50, 24, false, 0.001, 0.02, 0.005, 2e-4, 0.01},
    {"noise_tilted_half", {{30, 40, -20}, {0.48, 0.6, 0.64}, 30}, 15, 50, 24, true, 0.001, 0.04, 0.01, 4e-4, 0.015},
};
// clang-format on

class ConeFitCases : public ::testing::TestWithParam<ConeCase> {};

TEST_P(ConeFitCases, RecoversTheTrueCone) {
    const ConeCase& k = GetParam();
    const TrueCone& c = k.cone;
    for (unsigned seed = 1; seed <= (k.noise > 0 ? 4u : 1u); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ConePoints pts = MakeConePoints(c, k.h1, k.h2, k.extra, k.half, k.noise, seed);
        const ConePoints before = pts;
        ConeState st;
        FitCone(st, pts.x, pts.y, pts.z, pts.n);

        // Narrow section first: the included angle 2 alpha; wide first: 360 - 2 alpha.
        const double expectDeg = k.h1 < k.h2 ? 2 * c.halfDeg : 360 - 2 * c.halfDeg;
        EXPECT_NEAR(Deg(st.ConeAngle), expectDeg, k.angleTolDeg);
        // The direction runs from the first section towards the second.
        const Vec3D dir{st.ConeDirL, st.ConeDirM, st.ConeDirN};
        const Vec3D want = Mul(c.d, k.h2 > k.h1 ? 1 : -1);
        EXPECT_LT(Norm(Sub(dir, want)), k.dirTol);
        // The axis point stands on the axis at the level of the second section.
        const Vec3D axis{st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ};
        EXPECT_LT(DistFromLine(axis, c.apex, c.d), k.axisTol);
        EXPECT_NEAR(Dot(Sub(axis, c.apex), c.d), k.h2, k.axisTol);
        EXPECT_NEAR(st.ConeHeight, std::fabs(k.h2 - k.h1), k.axisTol);
        EXPECT_NEAR(st.ConeDia1, 2 * c.Radius(k.h1), k.diaTol);
        EXPECT_NEAR(st.ConeDia2, 2 * c.Radius(k.h2), k.diaTol);
        EXPECT_EQ(pts.x, before.x);
        EXPECT_EQ(pts.y, before.y);
        EXPECT_EQ(pts.z, before.z);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, ConeFitCases, ::testing::ValuesIn(kConeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConeFit, PointCountCap) {
    struct Row {
        int count;
        bool ok;
    };
    for (Row r : {Row{5, false}, Row{6, true}, Row{119, true}, Row{120, false}, Row{121, false},
                  Row{500, false}})
        EXPECT_EQ(kernel::IsConePtCountOk(r.count), r.ok) << r.count;
    EXPECT_EQ(kernel::kConeMaxPtCount, 119);
}

TEST(ConeFit, TakesUpTo119PointsAndRefusesMore) {
    const TrueCone c{{1, 2, 3}, {0, 0, 1}, 25};
    ConePoints pts = MakeConePoints(c, 10, 40, 113, false, 0, 1);
    ASSERT_EQ(pts.n, 119);
    ConeState st;
    FitCone(st, pts.x, pts.y, pts.z, 119);
    EXPECT_NEAR(Deg(st.ConeAngle), 50, 1e-5);

    // One more point leaves no room for the two axis points: refused before
    // anything is computed.
    ConeState st2;
    EXPECT_THROW(FitCone(st2, pts.x, pts.y, pts.z, 120), kernel::SubscriptError);
    EXPECT_THROW(FitCone(st2, pts.x, pts.y, pts.z, 5), kernel::SubscriptError);
    // Arrays shorter than the count.
    std::vector<double> shortArr(7, 0.0);
    EXPECT_THROW(FitCone(st2, shortArr, shortArr, shortArr, 10), kernel::SubscriptError);
}

TEST(ConeFit, ExactSectionsThroughTheOriginPlane) {
    // Points 1..3 on the plane z = 0 through the origin, axis exactly along Z.
    const TrueCone c{{0, 0, -10}, {0, 0, 1}, 20};
    ConePoints pts = MakeConePoints(c, 10, 40, 6, false, 0, 1);
    ASSERT_EQ(pts.z[1], 0);
    ConeState st;
    FitCone(st, pts.x, pts.y, pts.z, pts.n);
    EXPECT_NEAR(Deg(st.ConeAngle), 40, 1e-5);
    EXPECT_NEAR(st.ConeAxisZ, 30, 1e-6);
    EXPECT_NEAR(st.ConeDia1, 2 * c.Radius(10), 1e-6);
}

struct BadCone {
    const char* name;
    std::array<double, 7> x, y, z;
};

// Six points that determine no cone end in an arithmetic error, which the
// finish shows as message 372; none of them may hang.
// clang-format off
const BadCone kBadCones[] = {
    {"first_triple_on_a_line", {0, 0, 1, 2, 10, 0, -10}, {0, 0, 1, 2, 0, 10, 0}, {0, 0, 0, 0, 30, 30, 30}},
    {"second_triple_on_a_line", {0, 5, 0, -5, 0, 1, 2}, {0, 0, 5, 0, 0, 1, 2}, {0, 0, 0, 0, 30, 30, 30}},
    {"both_sections_the_same", {0, 10, 0, -10, 10, 0, -10}, {0, 0, 10, 0, 0, 10, 0}, {0, 5, 5, 5, 5, 5, 5}},
    // A cylinder: every radial distance the same, no profile line.
    {"cylinder", {0, 8, -4, -4, 8, -4, -4}, {0, 0, 6.928203230275509, -6.928203230275509, 0, 6.928203230275509, -6.928203230275509}, {0, 0, 0, 0, 20, 20, 20}},
};
// clang-format on

class ConeFitFailures : public ::testing::TestWithParam<BadCone> {};

TEST_P(ConeFitFailures, ThrowTheArithmeticError) {
    const BadCone& k = GetParam();
    ConeState st;
    EXPECT_THROW(FitCone(st, k.x, k.y, k.z, 6), kernel::FloatError);
}

INSTANTIATE_TEST_SUITE_P(Kernel, ConeFitFailures, ::testing::ValuesIn(kBadCones),
                         [](const auto& info) { return std::string(info.param.name); });

// The points of a cylinder give no cone: the search says why, and the cone
// finish gets the arithmetic error (message 372), not the words on points
// that do not determine the shape.
TEST(ConeFit, ACylinderIsRefusedForItsAngle) {
    const BadCone& k = kBadCones[3];
    ASSERT_STREQ(k.name, "cylinder");
    EXPECT_EQ(kernel::ChooseAxisFit(k.x, k.y, k.z, 6, true).refusal,
              kernel::AxisRefusal::NoConeAngle);
}

// Each refusal reaches the finishes as the fault their trap tells apart:
// IllConditionedFit (message 1637) only for points that do not determine the
// shape.
TEST(ConeFit, RefusalsRaiseWhatTheFinishesTellApart) {
    using kernel::AxisRefusal;
    struct Row {
        AxisRefusal refusal;
        bool raises, undetermined;
    };
    for (const Row r :
         {Row{AxisRefusal::None, false, false}, Row{AxisRefusal::Undetermined, true, true},
          Row{AxisRefusal::NotFollowed, true, false}, Row{AxisRefusal::NoConeAngle, true, false}})
        for (const bool cone : {false, true}) {
            bool raised = false, undetermined = false;
            try {
                kernel::RaiseRefusal(r.refusal, cone);
            } catch (const kernel::FloatError& e) {
                raised = true;
                undetermined = dynamic_cast<const kernel::IllConditionedFit*>(&e) != nullptr;
            }
            EXPECT_EQ(raised, r.raises) << static_cast<int>(r.refusal);
            EXPECT_EQ(undetermined, r.undetermined) << static_cast<int>(r.refusal);
        }
}

} // namespace
