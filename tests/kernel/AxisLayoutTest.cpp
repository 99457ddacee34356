// Cylinder and cone fits on exact points in the layouts an operator probes:
// two or three sections of four or six points (same angles on every section
// or turned from one to the next), sections of three, and points scattered
// over the surface; axes along Z and tilted, near the origin and far from
// it. Every one of them determines its shape, so every one must fit within
// 0.1 um and 0.1 arc-second of the truth. Six points on one plane or on one
// line determine neither shape and are refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "MessageFixture.h"
#include "TempHome.h"
#include "VecMath.h"
#include "kernel/KernelState.h"
#include "kernel/fits/AxisSearch.h"
#include "kernel/fits/Cone.h"
#include "kernel/fits/Cylinder.h"

using kernel::Vec3D;
using namespace vecmath;

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kArcSec = kDeg / 3600;
constexpr double kPosTol = 1e-4; // mm
constexpr double kDirTol = 0.1 * kArcSec;

// A cylinder (k = 0) or cone: the axis through c along unit d, radius r0 at
// c growing by k per mm along d.
struct Shape {
    Vec3D c, d;
    double r0, k;
    Vec3D At(double t, double angleDeg) const {
        const Vec3D ref = std::fabs(d.z) < 0.9 ? Vec3D{0, 0, 1} : Vec3D{1, 0, 0};
        const Vec3D e1 = Unit(Cross(d, ref)), e2 = Cross(d, e1);
        const double a = angleDeg * kDeg, r = r0 + k * t;
        return Add(Add(c, Mul(d, t)), Mul(Add(Mul(e1, std::cos(a)), Mul(e2, std::sin(a))), r));
    }
};

enum class Layout { Sections, Scattered };

struct Case {
    const char* name;
    Layout layout;
    int sections; // Sections: how many, each of `per` points, taken one after the other
    int per;
    double turnDeg; // Sections: angle step from one section to the next
    int scattered;  // Scattered: point count
    double spanDeg; // Scattered: angular span
    unsigned seed;
    // Sections: angle of the first point, distance between sections (0: 16
    // mm over all), radius of the cylinder and of the cone at its axis point
    // (0: 12.5 mm and 6 mm).
    double startDeg = 15;
    double gap = 0;
    double radius = 0;
    double Gap() const { return gap > 0 ? gap : 16.0 / (sections - 1); }
};

// Section t from 2 mm along the axis, Gap() apart; scattered points from 2
// to 18 mm.
FitPoints MakePoints(const Shape& s, const Case& c) {
    FitPoints p;
    if (c.layout == Layout::Sections) {
        for (int j = 0; j < c.sections; ++j) {
            const double t = 2 + c.Gap() * j;
            for (int i = 0; i < c.per; ++i)
                p.Push(s.At(t, c.startDeg + j * c.turnDeg + i * 360.0 / c.per));
        }
    } else {
        std::mt19937 rng(c.seed);
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < c.scattered; ++i)
            p.Push(s.At(2 + 16 * u(rng), 10 + c.spanDeg * u(rng)));
    }
    return p;
}

double LineDist(Vec3D p, const Shape& s) {
    const Vec3D w = Sub(p, s.c);
    return Norm(Sub(w, Mul(s.d, Dot(w, s.d))));
}
double LineAngle(Vec3D a, Vec3D b) {
    return std::atan2(Norm(Cross(a, b)), std::fabs(Dot(a, b)));
}

// clang-format off
const Case kCases[] = {
    {"2x4_same",      Layout::Sections, 2, 4, 0,  0, 0, 0},
    {"2x4_turned",    Layout::Sections, 2, 4, 45, 0, 0, 0},
    {"3x4_same",      Layout::Sections, 3, 4, 0,  0, 0, 0},
    {"3x4_turned",    Layout::Sections, 3, 4, 45, 0, 0, 0},
    {"2x6",           Layout::Sections, 2, 6, 30, 0, 0, 0},
    {"2x3",           Layout::Sections, 2, 3, 25, 0, 0, 0},
    {"2x5",           Layout::Sections, 2, 5, 11, 0, 0, 0},
    {"scatter_8",     Layout::Scattered, 0, 0, 0, 8,  360, 11},
    {"scatter_10",    Layout::Scattered, 0, 0, 0, 10, 360, 12},
    {"scatter_10b",   Layout::Scattered, 0, 0, 0, 10, 360, 13},
    {"scatter_16",    Layout::Scattered, 0, 0, 0, 16, 360, 14},
    {"scatter_12_half", Layout::Scattered, 0, 0, 0, 12, 200, 15},
    // Touches at 0/90/180/270 degrees on every section, sections about a
    // radius apart: the eight or twelve points are also the corners of a
    // square prism, and lie exactly on a cylinder along its diagonal too.
    {"2x4_square_bore", Layout::Sections, 2, 4, 0, 0, 0, 0, 0, 10, 10},
    {"2x4_square_boss", Layout::Sections, 2, 4, 0, 0, 0, 0, 0, 6, 8},
    {"3x4_square_boss", Layout::Sections, 3, 4, 0, 0, 0, 0, 0, 3, 8},
};
// clang-format on

const Vec3D kCentres[] = {{0, 0, 0}, {152.5, -87.25, 31}};
const Vec3D kDirs[] = {{0, 0, 1}, {0.3, -0.5, 0.8}};

class AxisLayouts : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }
    TempHome home_;
};

TEST_P(AxisLayouts, CylinderFromExactPoints) {
    const Case& k = GetParam();
    for (Vec3D c : kCentres)
        for (Vec3D d : kDirs) {
            const Shape s{c, Unit(d), k.radius > 0 ? k.radius : 12.5, 0};
            const FitPoints p = MakePoints(s, k);
            SCOPED_TRACE(std::string(k.name) + " centre " + std::to_string(c.x) + " dir " +
                         std::to_string(d.x));
            kernel::CylinderState st;
            ASSERT_NO_THROW(kernel::FitCylinder(st, p.x, p.y, p.z, p.n));
            EXPECT_LT(LineDist({st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ}, s), kPosTol);
            EXPECT_LT(LineAngle({st.CylOutDirL, st.CylOutDirM, st.CylOutDirN}, s.d), kDirTol);
            EXPECT_NEAR(st.CylOutDia, 2 * s.r0, kPosTol);
            EXPECT_LT(st.CylOutForm, kPosTol);
        }
}

TEST_P(AxisLayouts, ConeFromExactPoints) {
    const Case& k = GetParam();
    for (double half : {8.0, 30.0})
        for (Vec3D c : kCentres)
            for (Vec3D d : kDirs) {
                const Shape s{c, Unit(d), k.radius > 0 ? k.radius : 6, std::tan(half * kDeg)};
                const FitPoints p = MakePoints(s, k);
                SCOPED_TRACE(std::string(k.name) + " half " + std::to_string(half) + " centre " +
                             std::to_string(c.x) + " dir " + std::to_string(d.x));
                kernel::ConeState st;
                ASSERT_NO_THROW(kernel::FitCone(st, p.x, p.y, p.z, p.n));
                EXPECT_LT(LineDist({st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ}, s), kPosTol);
                EXPECT_LT(LineAngle({st.ConeDirL, st.ConeDirM, st.ConeDirN}, s.d), kDirTol);
                // Included angle 2 alpha, or 360 - 2 alpha when the cone narrows
                // from the first section towards the second.
                const double a = st.ConeAngle > std::numbers::pi
                                     ? 2 * std::numbers::pi - st.ConeAngle
                                     : double(st.ConeAngle);
                EXPECT_NEAR(a / 2, half * kDeg, kDirTol);
                EXPECT_NEAR(st.ConeDia1, 2 * LineDist(p.At(1), s), kPosTol);
                if (k.layout == Layout::Sections) {
                    // From the first section towards the second, the height
                    // between them, the axis point at the second.
                    EXPECT_GT(Dot({st.ConeDirL, st.ConeDirM, st.ConeDirN}, s.d), 0);
                    EXPECT_NEAR(st.ConeHeight, k.Gap(), kPosTol);
                    EXPECT_NEAR(Dot(Sub({st.ConeAxisX, st.ConeAxisY, st.ConeAxisZ}, s.c), s.d),
                                2 + k.Gap(), kPosTol);
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Kernel, AxisLayouts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Six points anywhere on the surface: the axis points are where the axis
// meets the planes of points 1..3 and 4..6, the second one reported, the
// direction from the first towards it, the length between them, as for six
// points on two sections. A plane that runs nearly along the axis meets it
// far off: then the axis points stay at the levels of the outermost points.
TEST(AxisLayoutSix, ScatteredCylinderPutsItsAxisPointsOnTheTriplePlanes) {
    InstallNumberedCatalogue();
    TempHome home;
    int crossing = 0;
    for (Vec3D d : kDirs)
        for (unsigned seed = 1; seed <= 20; ++seed) {
            if (seed == 2) continue; // refused: these six do not pin the cylinder down
            const Shape s{kCentres[1], Unit(d), 12.5, 0};
            const FitPoints p = MakePoints(s, {"six", Layout::Scattered, 0, 0, 0, 6, 360, seed});
            SCOPED_TRACE("seed " + std::to_string(seed) + " dir " + std::to_string(d.x));
            kernel::CylinderState st;
            ASSERT_NO_THROW(kernel::FitCylinder(st, p.x, p.y, p.z, p.n));
            const Vec3D out{st.CylOutPtX, st.CylOutPtY, st.CylOutPtZ};
            const Vec3D dir{st.CylOutDirL, st.CylOutDirM, st.CylOutDirN};
            ASSERT_LT(LineDist(out, s), kPosTol);
            ASSERT_LT(LineAngle(dir, s.d), kDirTol);
            EXPECT_NEAR(st.CylOutDia, 2 * s.r0, kPosTol);
            const Vec3D n1 = Unit(Cross(Sub(p.At(2), p.At(1)), Sub(p.At(3), p.At(1))));
            const Vec3D n2 = Unit(Cross(Sub(p.At(5), p.At(4)), Sub(p.At(6), p.At(4))));
            const Vec3D p1 = Sub(out, Mul(dir, st.CylOutLen));
            if (std::fabs(Dot(n1, s.d)) >= 0.12 && std::fabs(Dot(n2, s.d)) >= 0.12) {
                ++crossing;
                EXPECT_LT(std::fabs(Dot(Sub(out, p.At(4)), n2)), kPosTol);
                EXPECT_LT(std::fabs(Dot(Sub(p1, p.At(1)), n1)), kPosTol);
            } else if (std::fabs(Dot(n1, s.d)) < 0.08 || std::fabs(Dot(n2, s.d)) < 0.08) {
                double lo = 1e300, hi = -1e300;
                for (int i = 1; i <= 6; ++i) {
                    lo = std::fmin(lo, Dot(Sub(p.At(i), out), dir));
                    hi = std::fmax(hi, Dot(Sub(p.At(i), out), dir));
                }
                EXPECT_NEAR(hi, 0, kPosTol);
                EXPECT_NEAR(st.CylOutLen, hi - lo, kPosTol);
            }
        }
    EXPECT_GE(crossing, 20);
}

// Points that do not determine a cylinder or a cone: six points on one
// plane (on one circle, or spread over the plane), six on one line, and
// six touches on only five spots.
class AxisLayoutRefusals : public ::testing::Test {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }
    TempHome home_;
};

TEST_F(AxisLayoutRefusals, PlanarOrCollinearPointsAreRefused) {
    const Vec3D tilt = Unit({0.3, -0.5, 0.8});
    const Shape flat{{10, 20, 5}, tilt, 12.5, 0};
    std::vector<std::pair<std::string, FitPoints>> sets;
    FitPoints circle, plane, line;
    for (int i = 0; i < 6; ++i)
        circle.Push(flat.At(0, 20 + 60 * i));
    for (int i = 0; i < 6; ++i) {
        const Shape ring{flat.c, tilt, 3.0 + 2.5 * i, 0};
        plane.Push(ring.At(0, 37 * i * i + 5));
    }
    for (int i = 0; i < 6; ++i)
        line.Push(Add({10, 20, 5}, Mul(tilt, 3.5 * i)));
    // Six touches of which two fell on one spot: five points, and a
    // cylinder has five parameters, a cone six.
    FitPoints twice;
    const Shape boss{{40, -15, 2}, tilt, 9, 0};
    for (int i = 0; i < 5; ++i)
        twice.Push(boss.At(3.5 * i, 20 + 77 * i));
    twice.Push(twice.At(3));
    sets = {{"circle", circle}, {"plane", plane}, {"line", line}, {"five points", twice}};
    for (const auto& [name, p] : sets) {
        SCOPED_TRACE(name);
        kernel::CylinderState cs;
        EXPECT_THROW(kernel::FitCylinder(cs, p.x, p.y, p.z, p.n), kernel::FloatError);
        kernel::ConeState ks;
        EXPECT_THROW(kernel::FitCone(ks, p.x, p.y, p.z, p.n), kernel::FloatError);
        for (bool cone : {false, true}) {
            try {
                if (cone)
                    kernel::FitCone(ks, p.x, p.y, p.z, p.n);
                else
                    kernel::FitCylinder(cs, p.x, p.y, p.z, p.n);
            } catch (const kernel::IllConditionedFit&) {
                // The points do not determine the shape: the finish words it.
            } catch (const kernel::FloatError& e) {
                // A cone's angle that points on one plane cannot tell from
                // zero is refused as no cone.
                EXPECT_TRUE(cone) << "cylinder: " << e.what();
            }
        }
    }
}

} // namespace
