/*
 * Exercises the conversions between machine and work coordinates, the projection onto a working
 * plane, the loops over the measured points and the matrix product. Each test makes its own
 * KernelState on the heap, writes a work system into it with SetWcs and then calls the kernel,
 * which keeps system, matrices and point buffer in that one state. Expected values are worked out
 * by hand for simple right-angled systems and by separate double-precision arithmetic for random
 * ones. Points travel through the by-value wrappers, while directions are passed straight to the
 * kernel and change in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/KernelState.h"
#include "kernel/Transforms.h"
#include "platform/basic/Vec3.h"

using namespace kernel;

namespace {

// Field order is origin, Z axis, X axis, which is how the brace lists in the tests have to be
// read. The Y axis is not given because it follows as Z cross X: Z (0, 0, 1) and X (0, 1, 0) give
// Y (-1, 0, 0).
struct Wcs {
    float ox, oy, oz, zl, zm, zn, xl, xm, xn;
};

// Writes the axes as given, with no normalising and no check that they are perpendicular, so tests
// can set up skewed or degenerate systems. The matrices are not touched here; a point transform
// fills WorkMatrix from these fields itself.
void SetWcs(KernelState& ks, const Wcs& w) {
    ks.WcsOrgX = w.ox, ks.WcsOrgY = w.oy, ks.WcsOrgZ = w.oz;
    ks.WcsZL = w.zl, ks.WcsZM = w.zm, ks.WcsZN = w.zn;
    ks.WcsXL = w.xl, ks.WcsXM = w.xm, ks.WcsXN = w.xn;
}

using P3 = platform::basic::Vec3T<float>;

// The kernel call overwrites its three coordinates, so p is taken by value and the changed copy
// returned. That leaves the caller's point available for comparison and lets calls be nested.
P3 MachToWork(KernelState& ks, P3 p) {
    MachToWorkPoint(ks, p.x, p.y, p.z);
    return p;
}
P3 WorkToMach(KernelState& ks, P3 p) {
    WorkToMachPoint(ks, p.x, p.y, p.z);
    return p;
}

// Rotation about the unit axis (ax, ay, az) by angle t, applied to v, in double.
void Rotate(double ax, double ay, double az, double t, double v[3]) {
    const double c = std::cos(t), s = std::sin(t);
    const double dot = ax * v[0] + ay * v[1] + az * v[2];
    // The cross product of axis and v, the sine term of Rodrigues' formula. With axis (0, 0, 1), t
    // = 90 degrees and v = (1, 0, 0), dot is 0 and the cross product is (0, 1, 0), which is also
    // the result.
    const double cx = ay * v[2] - az * v[1], cy = az * v[0] - ax * v[2], cz = ax * v[1] - ay * v[0];
    const double r[3] = {v[0] * c + cx * s + ax * dot * (1 - c),
                         v[1] * c + cy * s + ay * dot * (1 - c),
                         v[2] * c + cz * s + az * dot * (1 - c)};
    v[0] = r[0], v[1] = r[1], v[2] = r[2];
}

} // namespace

// Compares with EXPECT_EQ instead of a tolerance: with the machine system set, the transforms may
// not add even one rounding step.
TEST(Transforms, MachineSystemIsTheIdentity) {
    auto ks = std::make_unique<KernelState>(); // starts as the machine system
    const P3 pts[] = {{0, 0, 0}, {123.456f, -78.9f, 5.5f}, {-500, 500, -250}, {1e-6f, 2e-6f, 0}};
    for (const P3& p : pts) {
        P3 w = MachToWork(*ks, p);
        EXPECT_EQ(w.x, p.x);
        EXPECT_EQ(w.y, p.y);
        EXPECT_EQ(w.z, p.z);
        P3 m = WorkToMach(*ks, p);
        EXPECT_EQ(m.x, p.x);
        EXPECT_EQ(m.y, p.y);
        EXPECT_EQ(m.z, p.z);
        P3 d = p;
        MachToWorkDir(*ks, d.x, d.y, d.z);
        EXPECT_EQ(d.x, p.x);
        EXPECT_EQ(d.y, p.y);
        EXPECT_EQ(d.z, p.z);
        WorkToMachDir(*ks, d.x, d.y, d.z);
        EXPECT_EQ(d.x, p.x);
        EXPECT_EQ(d.y, p.y);
        EXPECT_EQ(d.z, p.z);
    }
}

TEST(Transforms, RotatedNinetyDegreesAboutZ) {
    auto ks = std::make_unique<KernelState>();
    // Origin (10, 0, 0), Z (0, 0, 1), X (0, 1, 0), hence Y (-1, 0, 0). Machine point (10, 5, 0) is
    // offset (0, 5, 0) from the origin, which is 5 along work X and 0 along work Y.
    SetWcs(*ks, {10, 0, 0, 0, 0, 1, 0, 1, 0});
    P3 w = MachToWork(*ks, {10, 5, 0});
    EXPECT_FLOAT_EQ(w.x, 5);
    EXPECT_FLOAT_EQ(w.y, 0);
    EXPECT_FLOAT_EQ(w.z, 0);
    P3 m = WorkToMach(*ks, {5, 0, 0});
    EXPECT_FLOAT_EQ(m.x, 10);
    EXPECT_FLOAT_EQ(m.y, 5);
    EXPECT_FLOAT_EQ(m.z, 0);
    // Directions ignore the origin: machine +X is work -Y.
    float dx = 1, dy = 0, dz = 0;
    MachToWorkDir(*ks, dx, dy, dz);
    EXPECT_FLOAT_EQ(dx, 0);
    EXPECT_FLOAT_EQ(dy, -1);
    EXPECT_FLOAT_EQ(dz, 0);
    WorkToMachDir(*ks, dx, dy, dz);
    EXPECT_FLOAT_EQ(dx, 1);
    EXPECT_FLOAT_EQ(dy, 0);
    EXPECT_FLOAT_EQ(dz, 0);
    double ddx = 0, ddy = 1, ddz = 0;
    MachToWorkDirD(*ks, ddx, ddy, ddz);
    EXPECT_DOUBLE_EQ(ddx, 1);
    EXPECT_DOUBLE_EQ(ddy, 0);
    EXPECT_DOUBLE_EQ(ddz, 0);
}

// Random rotations and origins up to 500 mm away, against the same transform
// in double precision. Tolerance: the axes are 32-bit (relative 6e-8), the
// products and sums are rounded to 32-bit floats after each of a few steps,
// so a result of magnitude up to ~1000 mm carries a few ulp(1000) = 6.1e-5 mm.
TEST(Transforms, GeneralSystemAgainstDoubleTruth) {
    auto ks = std::make_unique<KernelState>();
    // The fixed seed repeats the same sequence on every run with a given library, so a failing
    // trial can be reproduced.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 50; ++trial) {
        double ax = u(rng), ay = u(rng), az = u(rng);
        const double an = std::sqrt(ax * ax + ay * ay + az * az);
        // Rotate expects a unit axis; without this division X and Z would come out with the wrong
        // length.
        ax /= an, ay /= an, az /= an;
        const double t = u(rng) * 3;
        double X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
        // Turning X and Z by the same rotation keeps them perpendicular and of unit length, which
        // makes a valid work system.
        Rotate(ax, ay, az, t, X);
        Rotate(ax, ay, az, t, Z);
        const Wcs w{static_cast<float>(u(rng) * 500), static_cast<float>(u(rng) * 500),
                    static_cast<float>(u(rng) * 200), static_cast<float>(Z[0]),
                    static_cast<float>(Z[1]),         static_cast<float>(Z[2]),
                    static_cast<float>(X[0]),         static_cast<float>(X[1]),
                    static_cast<float>(X[2])};
        SetWcs(*ks, w);
        const P3 p{static_cast<float>(u(rng) * 500), static_cast<float>(u(rng) * 500),
                   static_cast<float>(u(rng) * 100)};
        const double Y[3] = {Z[1] * X[2] - Z[2] * X[1], Z[2] * X[0] - Z[0] * X[2],
                             Z[0] * X[1] - Z[1] * X[0]};
        // The origin is taken from w after its rounding to float, as the kernel sees it. Using the
        // unrounded random numbers would count input rounding as a transform error.
        const double d[3] = {p.x - (double)w.ox, p.y - (double)w.oy, p.z - (double)w.oz};
        const double want[3] = {d[0] * X[0] + d[1] * X[1] + d[2] * X[2],
                                d[0] * Y[0] + d[1] * Y[1] + d[2] * Y[2],
                                d[0] * Z[0] + d[1] * Z[1] + d[2] * Z[2]};
        const double tol = 4e-4;
        P3 q = MachToWork(*ks, p);
        EXPECT_NEAR(q.x, want[0], tol);
        EXPECT_NEAR(q.y, want[1], tol);
        EXPECT_NEAR(q.z, want[2], tol);
        // Starts from the already rounded q, so the error of both directions has to fit into the
        // same tolerance.
        P3 back = WorkToMach(*ks, q);
        EXPECT_NEAR(back.x, p.x, tol);
        EXPECT_NEAR(back.y, p.y, tol);
        EXPECT_NEAR(back.z, p.z, tol);
    }
}

TEST(Transforms, NonOrthogonalAxesStillInvert) {
    auto ks = std::make_unique<KernelState>();
    // Unit axes 80 degrees apart: the transpose would not invert this.
    const double a = 80 * 3.14159265358979 / 180;
    // Z is (0.174, 0, 0.985) and X is (1, 0, 0). Direction (1, 0, 0) becomes work (1, 0, 0.174);
    // going back with the transpose would give (1.030, 0, 0.171), so a real inverse is needed.
    SetWcs(*ks, {3, -4, 7, static_cast<float>(std::cos(a)), 0, static_cast<float>(std::sin(a)), 1,
                 0, 0});
    const P3 pts[] = {{10, 20, 30}, {-5, 0, 2}, {100, -50, 0}};
    for (const P3& p : pts) {
        P3 back = WorkToMach(*ks, MachToWork(*ks, p));
        EXPECT_NEAR(back.x, p.x, 1e-4);
        EXPECT_NEAR(back.y, p.y, 1e-4);
        EXPECT_NEAR(back.z, p.z, 1e-4);
        float x = p.x, y = p.y, z = p.z;
        MachToWorkDir(*ks, x, y, z);
        WorkToMachDir(*ks, x, y, z);
        EXPECT_NEAR(x, p.x, 1e-4);
        EXPECT_NEAR(y, p.y, 1e-4);
        EXPECT_NEAR(z, p.z, 1e-4);
    }
}

TEST(Transforms, PointTransformsUseTheSharedMatricesDirectionTransformsDoNot) {
    auto ks = std::make_unique<KernelState>();
    SetWcs(*ks, {1, 2, 3, 0, 0, 1, 0, 1, 0});
    // A marker no axis component could produce: it must outlive the direction calls and be
    // replaced by the point call.
    ks->WorkMatrix[1][1] = 42;
    ks->WorkMatrix[1][4] = 7; // column 4 survives every point transform
    const Matrix16 before = ks->WorkMatrix;
    const Matrix16 resBefore = ks->ResultMatrix;
    float x = 1, y = 2, z = 3;
    // The direction calls have to come before the point call, because the point call rewrites the
    // matrices that are compared with the saved copies.
    WorkToMachDir(*ks, x, y, z);
    MachToWorkDir(*ks, x, y, z);
    EXPECT_EQ(ks->WorkMatrix, before);
    EXPECT_EQ(ks->ResultMatrix, resBefore);
    MachToWorkPoint(*ks, x, y, z);
    EXPECT_EQ(ks->WorkMatrix[1][1], 0.0f); // now row 1 = X axis (0, 1, 0)
    EXPECT_EQ(ks->WorkMatrix[1][2], 1.0f);
    EXPECT_EQ(ks->WorkMatrix[1][4], 7.0f);
    // The point call leaves the product's dimensions behind in the state: three rows by one
    // column, a single point.
    EXPECT_EQ(ks->MulRows, 3);
    EXPECT_EQ(ks->MulCols, 1);
}

TEST(Transforms, ParallelAxesFailOnlyTowardsTheMachine) {
    auto ks = std::make_unique<KernelState>();
    // Z and X coincide, so their cross product, the Y axis, is zero. Towards the work system this
    // needs just products and gives y = 0; the way back needs an inverse, which a matrix with a
    // zero row does not have.
    SetWcs(*ks, {0, 0, 0, 0, 0, 1, 0, 0, 1});
    P3 w = MachToWork(*ks, {1, 2, 3});
    EXPECT_EQ(w.y, 0.0f);
    float x = 1, y = 2, z = 3;
    EXPECT_THROW(WorkToMachPoint(*ks, x, y, z), FloatError);
    EXPECT_THROW(WorkToMachDir(*ks, x, y, z), FloatError);
    EXPECT_EQ(x, 1.0f); // unchanged by the failed call
}

TEST(Transforms, ProjectionOntoEachWorkingPlane) {
    auto ks = std::make_unique<KernelState>();
    // Work system: origin (5, 5, 5), rotated 90 degrees about Z.
    SetWcs(*ks, {5, 5, 5, 0, 0, 1, 0, 1, 0});
    struct Case {
        int16_t plane;
        int zeroAxis; // 0 work x, 1 work y, 2 work z, -1 none
    } cases[] = {{1, 2}, {2, 0}, {3, 1}, {4, 2}, {0, -1}};
    for (const auto& c : cases) {
        // The buffer is refilled for every plane because the projection overwrites the points.
        // With plane 1, machine (1, 2, 3) is work (-3, 4, -2), flattens to (-3, 4, 0) and is
        // stored as machine (1, 2, 5).
        ks->WorkPlane = c.plane;
        ks->MeasuPtCount = 3;
        const P3 pts[] = {{1, 2, 3}, {10, -20, 30}, {7, 7, -7}};
        for (int i = 0; i < 3; ++i)
            ks->PointBuf[i + 1].V1 = pts[i].x, ks->PointBuf[i + 1].V2 = pts[i].y,
                             ks->PointBuf[i + 1].V3 = pts[i].z;
        ProjPtsToWorkPlane(*ks);
        for (int i = 0; i < 3; ++i) {
            const ElemRecord& r = ks->PointBuf[i + 1];
            // The buffer still holds machine coordinates after projecting, so both points are
            // turned into the work system, where the flattened axis can be read off directly.
            P3 w = MachToWork(*ks, {r.V1, r.V2, r.V3});
            P3 w0 = MachToWork(*ks, pts[i]);
            const float got[3] = {w.x, w.y, w.z}, orig[3] = {w0.x, w0.y, w0.z};
            for (int k = 0; k < 3; ++k) {
                if (k == c.zeroAxis)
                    EXPECT_NEAR(got[k], 0, 1e-5) << "plane " << c.plane;
                else
                    EXPECT_NEAR(got[k], orig[k], 1e-5) << "plane " << c.plane;
            }
        }
    }
}

TEST(Transforms, BufferLoopsRoundTripAndCheckTheCount) {
    auto ks = std::make_unique<KernelState>();
    // X (0.6, 0.8, 0) gives Y (-0.8, 0.6, 0). Point 1 lies (10, 0) from the origin and becomes (6,
    // -8); point 2 lies (0, 10) away and becomes (8, 6).
    SetWcs(*ks, {100, 200, 0, 0, 0, 1, 0.6f, 0.8f, 0});
    ks->MeasuPtCount = 2;
    ks->PointBuf[1].V1 = 110, ks->PointBuf[1].V2 = 200;
    ks->PointBuf[2].V1 = 100, ks->PointBuf[2].V2 = 210;
    ks->PointBuf[3].V1 = 999; // beyond the count: untouched
    MachToWorkBufPts(*ks);
    EXPECT_NEAR(ks->PointBuf[1].V1, 6, 1e-5);
    EXPECT_NEAR(ks->PointBuf[1].V2, -8, 1e-5);
    EXPECT_NEAR(ks->PointBuf[2].V1, 8, 1e-5);
    EXPECT_NEAR(ks->PointBuf[2].V2, 6, 1e-5);
    EXPECT_EQ(ks->PointBuf[3].V1, 999);
    WorkToMachBufPts(*ks);
    EXPECT_NEAR(ks->PointBuf[1].V1, 110, 1e-4);
    EXPECT_NEAR(ks->PointBuf[2].V2, 210, 1e-4);
    ks->MeasuPtCount = 1001;
    EXPECT_THROW(MachToWorkBufPts(*ks), SubscriptError);
    EXPECT_THROW(WorkToMachBufPts(*ks), SubscriptError);
    EXPECT_THROW(ProjPtsToWorkPlane(*ks), SubscriptError);
}

TEST(Transforms, MulMatrixClearsOnlyTheThreeByThreeBlock) {
    auto ks = std::make_unique<KernelState>();
    // Inside the block but outside the one-column product, so it must be cleared to 0; the 9 in
    // column 4 must stay.
    ks->ResultMatrix[1][2] = 9;
    ks->ResultMatrix[1][4] = 9;
    for (int r = 1; r <= 3; ++r)
        for (int k = 1; k <= 3; ++k)
            ks->WorkMatrix[r][k] = static_cast<float>(r * 10 + k);
    ks->OperandMatrix[1][1] = 1, ks->OperandMatrix[2][1] = 2, ks->OperandMatrix[3][1] = 3;
    // MulMatrix takes no sizes as arguments, so they must be in the state before the call. Row 1
    // is 11, 12, 13 and the operand column 1, 2, 3, which gives 11 + 24 + 39 = 74.
    ks->MulRows = 3, ks->MulCols = 1;
    MulMatrix(*ks);
    EXPECT_EQ(ks->ResultMatrix[1][1], 11 + 24 + 39);
    EXPECT_EQ(ks->ResultMatrix[2][1], 21 + 44 + 69);
    EXPECT_EQ(ks->ResultMatrix[3][1], 31 + 64 + 99);
    EXPECT_EQ(ks->ResultMatrix[1][2], 0);
    EXPECT_EQ(ks->ResultMatrix[1][4], 9);
}
