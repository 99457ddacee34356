#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "MessageFixture.h"
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "kernel/fits/PlaneCircleSphere.h"
#include "platform/basic/Pi.h"

using namespace kernel;

namespace {
using platform::basic::kPi;

struct Pt {
    double x, y, z;
};

class FitsFixture : public ::testing::Test {
protected:
    void SetUp() override { InstallNumberedCatalogue(); }
    void Load(const std::vector<Pt>& pts) {
        ks->MeasuPtCount = static_cast<int16_t>(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            ElemRecord& r = ks->PointBuf[i + 1];
            r.V1 = static_cast<float>(pts[i].x);
            r.V2 = static_cast<float>(pts[i].y);
            r.V3 = static_cast<float>(pts[i].z);
        }
    }
    // What the circle finishes do around FitCircle: work origin at point 1,
    // centre back to machine coordinates, diameter from D, E, F.
    bool MeasureCircle(float& x, float& y, float& z, float& dia) {
        ks->SavedOrgX = ks->WcsOrgX, ks->SavedOrgY = ks->WcsOrgY, ks->SavedOrgZ = ks->WcsOrgZ;
        ks->WcsOrgX = ks->PointBuf[1].V1;
        ks->WcsOrgY = ks->PointBuf[1].V2;
        ks->WcsOrgZ = ks->PointBuf[1].V3;
        int16_t flag = 0;
        FitCircle(*ks, x, y, z, flag);
        if (flag == 0) WorkToMachPoint(*ks, x, y, z);
        ks->WcsOrgX = ks->SavedOrgX, ks->WcsOrgY = ks->SavedOrgY, ks->WcsOrgZ = ks->SavedOrgZ;
        if (flag != 0) return false;
        const double d = ks->WorkMatrix[1][4], e = ks->WorkMatrix[2][4], f = ks->WorkMatrix[3][4];
        dia = static_cast<float>(std::sqrt(d * d + e * e - 4 * f));
        return true;
    }

    TempHome home;
    std::unique_ptr<KernelState> ks = std::make_unique<KernelState>();
};

std::vector<Pt> CirclePoints(double cx, double cy, double cz, double r, double fromDeg,
                             double spanDeg, int n, double noise, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-noise, noise);
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        const double t = (fromDeg + spanDeg * i / (spanDeg >= 360 ? n : n - 1)) * kPi / 180;
        const double rr = r + u(rng);
        pts.push_back({cx + rr * std::cos(t), cy + rr * std::sin(t), cz});
    }
    return pts;
}

} // namespace

TEST_F(FitsFixture, SumPointMomentsKinds) {
    Load({{1, 2, 3}, {-2, 0.5, 4}});
    struct Case {
        int16_t kind;
        float sum;
    } cases[] = {
        {0, 0},         {17, 0},      {-1, 0},    {1, -1}, {2, 2.5f},  {3, 7},   {4, 1},
        {5, 5},         {6, 8},       {7, 4.25f}, {8, -5}, {9, 25},    {10, 17}, {11, -7},
        {12, 16.0625f}, {13, 8.125f}, {14, 5},    {15, 4}, {16, 3.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SumPointMoments(*ks, c.kind), c.sum) << c.kind;
    ks->MeasuPtCount = 0;
    for (int16_t k = 0; k <= 17; ++k)
        EXPECT_EQ(SumPointMoments(*ks, k), 0.0f) << k;
}

TEST_F(FitsFixture, SumsStayThirtyTwoBit) {
    // 1e8 + 1 + 1 ... : each 1 is lost in a 32-bit sum but not in a double one.
    std::vector<Pt> pts = {{1e8, 0, 0}};
    for (int i = 0; i < 10; ++i)
        pts.push_back({1, 0, 0});
    Load(pts);
    EXPECT_EQ(SumPointMoments(*ks, 1), 1e8f);
}

TEST_F(FitsFixture, PlaneExamples) {
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        double L, M, N;
    } cases[] = {
        {"horizontal z = 5", {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}}, 0, 0, 1},
        {"z = x",
         {{0, 0, 0}, {10, 0, 10}, {0, 10, 0}, {10, 10, 10}},
         -1 / std::sqrt(2.0),
         0,
         1 / std::sqrt(2.0)},
        {"three points",
         {{0, 0, 1}, {4, 0, 1}, {0, 4, 5}},
         0,
         -1 / std::sqrt(2.0),
         1 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        Load(c.pts);
        float L = 9, M = 9, N = 9;
        ASSERT_EQ(FitPlaneZ(*ks, L, M, N), PlaneFit::Fitted) << c.name;
        EXPECT_NEAR(L, c.L, 1e-6) << c.name;
        EXPECT_NEAR(M, c.M, 1e-6) << c.name;
        EXPECT_NEAR(N, c.N, 1e-6) << c.name;
    }
}

TEST_F(FitsFixture, VerticalPlaneIsSingular) {
    Load({{1, 2, 0}, {1, 2, 5}, {1, 2, 9}});
    float L = 9, M = 9, N = 9;
    EXPECT_EQ(FitPlaneZ(*ks, L, M, N), PlaneFit::Singular);
    EXPECT_EQ(L, 9); // outputs untouched
}

TEST_F(FitsFixture, PlaneOverflowIsAFaultNotASingularSystem) {
    // An overflowed coordinate: the sums are not finite.
    Load({{1e10, 0, INFINITY}, {0, 1e10, 1e30}, {1e10, 1e10, 1e30}, {0, 0, 0}});
    float L = 9, M = 9, N = 9;
    EXPECT_EQ(FitPlaneZ(*ks, L, M, N), PlaneFit::Fault);
    EXPECT_EQ(L, 9);
}

TEST_F(FitsFixture, CircleThroughThreePoints) {
    Load({{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}});
    float X, Y, Z;
    int16_t flag = 5;
    FitCircle(*ks, X, Y, Z, flag);
    ASSERT_EQ(flag, 0);
    EXPECT_NEAR(X, 0, 1e-6);
    EXPECT_NEAR(Y, 0, 1e-6);
    EXPECT_EQ(Z, 0);
    const double d = ks->WorkMatrix[1][4], e = ks->WorkMatrix[2][4], f = ks->WorkMatrix[3][4];
    EXPECT_NEAR(std::sqrt(d * d + e * e - 4 * f), 20, 1e-5);
    EXPECT_EQ(ks->CurDirN, 1);
}

TEST_F(FitsFixture, CircleInEachWorkingPlane) {
    struct Case {
        int16_t plane;
        std::vector<Pt> pts;
        float X, Y, Z;
        float dirL, dirM, dirN;
    } cases[] = {
        // Z-X: (u, v) = (z, x) = (2, 15), (12, 5), (2, -5); centre (u, v) = (2, 5).
        {3, {{15, 7, 2}, {5, 7, 12}, {-5, 7, 2}}, 5, 0, 2, 0, 1, 0},
        // Y-Z: (u, v) = (y, z); circle of radius 5 about (y, z) = (1, 2).
        {2, {{9, 6, 2}, {9, 1, 7}, {9, -4, 2}}, 0, 1, 2, 1, 0, 0},
        {4, {{10, 0, 3}, {0, 10, 3}, {-10, 0, 3}}, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        ks->WorkPlane = c.plane;
        Load(c.pts);
        float X, Y, Z;
        int16_t flag = 5;
        FitCircle(*ks, X, Y, Z, flag);
        ASSERT_EQ(flag, 0) << c.plane;
        EXPECT_NEAR(X, c.X, 1e-5) << c.plane;
        EXPECT_NEAR(Y, c.Y, 1e-5) << c.plane;
        EXPECT_NEAR(Z, c.Z, 1e-5) << c.plane;
        EXPECT_EQ(ks->CurDirL, c.dirL);
        EXPECT_EQ(ks->CurDirM, c.dirM);
        EXPECT_EQ(ks->CurDirN, c.dirN);
    }
}

TEST_F(FitsFixture, CircleRestoresTheBufferIncludingTheApproachPoint) {
    ks->WcsOrgX = 3, ks->WcsOrgY = -2, ks->WcsOrgZ = 1; // points really move while mapped
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        int16_t flag;
    } cases[] = {
        {"fitted", {{10, 0, 1.5}, {0, 10, 2.5}, {-10, 0, 3.5}, {0, -10, 4.5}}, 0},
        {"collinear", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, -1},
    };
    for (const auto& c : cases) {
        Load(c.pts);
        ElemRecord& approach = ks->PointBuf[c.pts.size() + 1];
        approach.V1 = 77.7f, approach.V2 = -66.6f, approach.V3 = 55.5f;
        const auto before = ks->PointBuf;
        float X, Y, Z;
        int16_t flag = 5;
        FitCircle(*ks, X, Y, Z, flag);
        EXPECT_EQ(flag, c.flag) << c.name;
        EXPECT_EQ(ks->PointBuf, before) << c.name;
    }
}

TEST_F(FitsFixture, SphereThroughFourPoints) {
    ks->WcsOrgX = 1, ks->WcsOrgY = 2, ks->WcsOrgZ = 3;
    Load({{110, 200, 50}, {100, 210, 50}, {100, 200, 60}, {90, 200, 50}});
    const auto before = ks->PointBuf;
    float X, Y, Z, D;
    int16_t flag = 5;
    FitSphereQuiet(*ks, X, Y, Z, D, flag);
    ASSERT_EQ(flag, 0);
    EXPECT_NEAR(X, 100, 1e-4);
    EXPECT_NEAR(Y, 200, 1e-4);
    EXPECT_NEAR(Z, 50, 1e-4);
    EXPECT_NEAR(D, 20, 1e-4);
    EXPECT_EQ(ks->WcsOrgX, 1);
    EXPECT_EQ(ks->WcsOrgY, 2);
    EXPECT_EQ(ks->WcsOrgZ, 3);
    EXPECT_EQ(ks->PointBuf, before);
}

TEST_F(FitsFixture, FourPointSphereFarFromTheOrigin) {
    // The command's sphere through four points, a 6.35 ball at (250, -120,
    // 75): solved about point 1 in 64-bit, it lands on the sphere through the
    // stored points (checked by their distances from the centre) within the
    // rounding of the 32-bit result.
    const double cx = 250, cy = -120, cz = 75, r = 3.175;
    Load({{cx + r, cy, cz}, {cx, cy + r, cz}, {cx, cy, cz + r}, {cx - 0.6 * r, cy, cz + 0.8 * r}});
    float X, Y, Z, D;
    int16_t flag = 5;
    FitSphereFourPointsQuiet(*ks, X, Y, Z, D, flag);
    ASSERT_EQ(flag, 0);
    for (int i = 1; i <= 4; ++i) {
        const auto& p = ks->PointBuf[i];
        const double d = std::sqrt(std::pow(p.V1 - static_cast<double>(X), 2) +
                                   std::pow(p.V2 - static_cast<double>(Y), 2) +
                                   std::pow(p.V3 - static_cast<double>(Z), 2));
        EXPECT_NEAR(d, D / 2.0, 4e-5) << i; // a 32-bit step at 250 mm is 1.5e-5
    }
    EXPECT_NEAR(D, 2 * r, 1e-5);
    // Four points on one plane: no sphere.
    Load({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}});
    FitSphereFourPointsQuiet(*ks, X, Y, Z, D, flag);
    EXPECT_EQ(flag, -1);
}

TEST_F(FitsFixture, SphereThatDoesNotFollowItsPointsIsAFailure) {
    // Six points of a D 20 sphere, one of them 3 mm off: the least-squares
    // sphere misses that point by more than the bound of the points' spread
    // (5 %, about 0.4 mm here), so there is no result; 0.1 mm off passes.
    for (const auto& [off, ok] : {std::pair{3.0, false}, std::pair{0.1, true}}) {
        Load({{110, 200, 50},
              {100, 210, 50},
              {100, 200, 60},
              {90, 200, 50},
              {100, 190, 50},
              {100, 200, 40 - off}});
        float X, Y, Z, D;
        int16_t flag = 5;
        FitSphereQuiet(*ks, X, Y, Z, D, flag);
        EXPECT_EQ(flag, ok ? 0 : -1) << off;
    }
}

TEST_F(FitsFixture, SphereOfCoplanarPointsFailsAndRestores) {
    ks->WcsOrgX = 1, ks->WcsOrgY = 2, ks->WcsOrgZ = 3;
    struct Case {
        const char* name;
        std::vector<Pt> pts;
    } cases[] = {
        // Exactly singular: the first estimate meets a zero pivot.
        {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        // Almost in one plane: the centre lies far off and runs with the
        // rounding; the passes are capped instead of looping for ever.
        {"nearly flat", CirclePoints(50, 50, 0, 10, 0, 360, 12, 0, 1)},
    };
    cases[1].pts[3].z = 1e-6;
    for (auto& c : cases) {
        Load(c.pts);
        const auto before = ks->PointBuf;
        float X = 9, Y = 9, Z = 9, D = 9;
        int16_t flag = 5;
        FitSphereQuiet(*ks, X, Y, Z, D, flag);
        EXPECT_EQ(flag, -1) << c.name;
        EXPECT_EQ(ks->PointBuf, before) << c.name;
        EXPECT_EQ(ks->WcsOrgX, 1) << c.name;
        EXPECT_EQ(ks->WcsOrgY, 2) << c.name;
        EXPECT_EQ(ks->WcsOrgZ, 3) << c.name;
        EXPECT_EQ(D, 9) << c.name;
    }
}

TEST_F(FitsFixture, MaxNormalDev) {
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        float L, M, N;
        float dev;
    } cases[] = {
        {"one point", {{5, 5, 5}}, 1, 0, 0, 0},
        {"along x", {{0, 0, 0}, {3, 0, 0}, {10, 0, 0}, {7, 1, 0}}, 2, 0, 0, 10},
        {"behind point 1", {{0, 0, 0}, {-12, 0, 0}, {10, 0, 0}}, 1, 0, 0, 12},
        {"diagonal", {{0, 0, 0}, {3, 4, 0}}, 3, 4, 0, 5},
    };
    for (const auto& c : cases) {
        Load(c.pts);
        float dev = -1;
        CalMaxNormalDev(*ks, c.L, c.M, c.N, dev);
        EXPECT_FLOAT_EQ(dev, c.dev) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Fits against known geometry.

// Where the tolerances come from. The points are stored as 32-bit floats, so
// a coordinate of magnitude R is known only to ulp32(R) (6.1e-5 mm at 500 mm);
// the circle finishes and the sphere fit move the origin next to the points
// before they form their 32-bit sums, so what remains of the arithmetic is a
// few such ulps, taken again when the centre goes back to machine
// coordinates. Short arcs and caps magnify every error of the points (their
// normal equations are worse conditioned), hence a factor 4 for spans under
// a half. Noise of +-e over n points adds about e / sqrt(n) to the centre;
// 4 e / sqrt(n) is allowed.
namespace {
double Ulp32(double magnitude) {
    return std::ldexp(1.0, std::ilogb(magnitude) - 23);
}
double MaxAbs(std::initializer_list<double> v) {
    double m = 1;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}
} // namespace

TEST_F(FitsFixture, CircleTruth) {
    struct Case {
        const char* name;
        double cx, cy, cz, r, from, span;
        int n;
        double noise;
    } cases[] = {
        {"full at origin", 0, 0, 0, 10, 0, 360, 36, 0},
        {"full far", 480, -350, 20, 10, 10, 360, 36, 0},
        {"small far", -500, 500, -100, 0.5, 0, 360, 8, 0},
        {"large far", 300, 400, 0, 100, 0, 360, 100, 0},
        {"half arc far", 400, 300, 0, 25, 30, 180, 50, 0},
        {"quarter arc far", -250, 450, 10, 25, 200, 90, 50, 0},
        {"most points far", 500, 0, 0, 20, 0, 360, 999, 0}, // 1000 is the approach point
        {"full noisy", 400, -400, 0, 10, 0, 360, 72, 0.001},
        {"half arc noisy", 250, 250, 0, 25, 0, 180, 90, 0.001},
    };
    for (const auto& c : cases) {
        Load(CirclePoints(c.cx, c.cy, c.cz, c.r, c.from, c.span, c.n, c.noise, 7));
        float x, y, z, dia;
        ASSERT_TRUE(MeasureCircle(x, y, z, dia)) << c.name;
        const double arc = c.span >= 180 ? 1 : 4;
        const double tol =
            arc * (4 * Ulp32(MaxAbs({c.cx, c.cy, c.cz}) + c.r) + 4 * c.noise / std::sqrt(c.n));
        EXPECT_NEAR(x, c.cx, tol) << c.name;
        EXPECT_NEAR(y, c.cy, tol) << c.name;
        EXPECT_NEAR(z, c.cz, tol) << c.name;
        EXPECT_NEAR(dia, 2 * c.r, 2 * tol) << c.name;
    }
}

TEST_F(FitsFixture, PlaneTruth) {
    struct Case {
        const char* name;
        double px, py, pz, tiltDeg, azDeg, size;
        int n;
        double noise;
    } cases[] = {
        {"flat at origin", 0, 0, 0, 0, 0, 20, 16, 0},
        {"tilted at origin", 0, 0, 0, 30, 40, 20, 25, 0},
        {"tilted far", 450, -300, 50, 10, 200, 20, 25, 0},
        {"tilted far wide", 450, -300, 50, 10, 200, 200, 100, 0},
        {"flat far many", -500, 0, 0, 1, 0, 50, 1000, 0},
        {"tilted far noisy", 300, 400, 0, 20, 90, 40, 100, 0.001},
    };
    for (const auto& c : cases) {
        const double t = c.tiltDeg * kPi / 180, a = c.azDeg * kPi / 180;
        const double nx = std::sin(t) * std::cos(a), ny = std::sin(t) * std::sin(a),
                     nz = std::cos(t);
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(-0.5, 0.5), e(-c.noise, c.noise);
        std::vector<Pt> pts;
        for (int i = 0; i < c.n; ++i) {
            const double x = c.px + u(rng) * c.size, y = c.py + u(rng) * c.size;
            const double z = c.pz - (nx * (x - c.px) + ny * (y - c.py)) / nz + e(rng);
            pts.push_back({x, y, z});
        }
        Load(pts);
        float L, M, N;
        ASSERT_EQ(FitPlaneZ(*ks, L, M, N), PlaneFit::Fitted) << c.name;
        // What 32-bit sums about the origin would lose: eps32 (R / s)^2 of
        // the centred moments' accuracy per addition, growing like sqrt(n)
        // (R the distance of the points from the origin, s their spread,
        // size / sqrt(12) for a uniform patch). Allowed: four times that,
        // plus 1e-6 rad, plus 4 e / (s sqrt(n)) for noise +-e. The fit sums
        // in 64-bit about the centroid and stays far inside this; the truth
        // test holds it to a 64-bit reference.
        const double eps32 = std::ldexp(1.0, -24);
        const double spread = c.size / std::sqrt(12.0);
        const double far = MaxAbs({c.px, c.py, c.pz}) + c.size / 2;
        const double tol = 1e-6 +
                           4 * eps32 * std::sqrt(c.n) * (far / spread) * (far / spread) *
                               (c.px == 0 && c.py == 0 ? 0 : 1) +
                           4 * c.noise / (spread * std::sqrt(c.n));
        // The angle from the cross product: an arc cosine of the dot product
        // near 1 would read the 32-bit rounding of L, M, N as 2e-4 rad.
        const double cx = M * nz - N * ny, cy = N * nx - L * nz, cz = L * ny - M * nx;
        const double ang =
            std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), L * nx + M * ny + N * nz);
        EXPECT_LT(ang, tol) << c.name;
        EXPECT_GT(N, 0) << c.name;
        EXPECT_NEAR(L * L + M * M + N * N, 1, 1e-6) << c.name;
    }
}

TEST_F(FitsFixture, SphereTruth) {
    struct Case {
        const char* name;
        double cx, cy, cz, r, capDeg;
        int n;
        double noise;
    } cases[] = {
        {"full at origin", 0, 0, 0, 10, 180, 50, 0},
        {"full far", 480, -350, 100, 12.5, 180, 100, 0},
        {"hemisphere far", -400, 300, -50, 10, 90, 60, 0},
        {"cap far", 200, 500, 0, 25, 45, 60, 0},
        {"small far", 500, 500, 0, 1, 90, 20, 0},
        {"many far", -300, -400, 0, 10, 90, 1000, 0},
        {"hemisphere noisy", 350, 350, 0, 10, 90, 200, 0.001},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(0, 1), e(-c.noise, c.noise);
        std::vector<Pt> pts;
        const double cmin = std::cos(c.capDeg * kPi / 180);
        for (int i = 0; i < c.n; ++i) {
            const double cz = 1 - u(rng) * (1 - cmin), phi = u(rng) * 2 * kPi;
            const double s = std::sqrt(1 - cz * cz), rr = c.r + e(rng);
            pts.push_back(
                {c.cx + rr * s * std::cos(phi), c.cy + rr * s * std::sin(phi), c.cz + rr * cz});
        }
        Load(pts);
        float x, y, z, d;
        int16_t flag = 5;
        FitSphereQuiet(*ks, x, y, z, d, flag);
        ASSERT_EQ(flag, 0) << c.name;
        const double cap = c.capDeg >= 90 ? 1 : 4;
        const double tol =
            cap * (4 * Ulp32(MaxAbs({c.cx, c.cy, c.cz}) + c.r) + 4 * c.noise / std::sqrt(c.n));
        EXPECT_NEAR(x, c.cx, tol) << c.name;
        EXPECT_NEAR(y, c.cy, tol) << c.name;
        EXPECT_NEAR(z, c.cz, tol) << c.name;
        EXPECT_NEAR(d, 2 * c.r, 2 * tol) << c.name;
    }
}
