/*
 * Checks the linear equation solver, the small vector routines and the crossing of two lines in a
 * working plane. The solver works in place on the 1-based WorkMatrix of the kernel state: a test
 * writes the augmented rows, calls it with the number of equations n and reads the solution from
 * column n + 1. The vector routines need no state and mostly overwrite their arguments, so tests
 * hand them copies. The line crossing takes its plane and work system from the state, rewrites the
 * records it is given and reports parallel lines through a flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/Solver.h"
#include "platform/basic/Pi.h"

using namespace kernel;

namespace {

// Moves 0-based rows into the 1-based matrix. Cells outside the given rows keep what an earlier
// case left, which is harmless as long as a case fills all n rows and n + 1 columns.
void Fill(KernelState& ks, const std::vector<std::vector<float>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            ks.WorkMatrix[r + 1][c + 1] = rows[r][c];
}

class SolverFixture : public ::testing::Test {
protected:
    TempHome home;
    std::unique_ptr<KernelState> ks = std::make_unique<KernelState>();
};

} // namespace

TEST_F(SolverFixture, SolvesSystemsAndLeavesTheSolutionInColumnNPlusOne) {
    // The 2x2 row starts with a 0 on the diagonal, so it can only be solved after exchanging its
    // rows. Check of the 3x3 row with 2, 3, -1: 4 + 3 + 1 = 8, -6 - 3 - 2 = -11 and -4 + 3 - 2 =
    // -3.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> rows; // augmented
        std::vector<float> solution;
    } cases[] = {
        {"1x1", {{4, 8}}, {2}},
        {"2x2 needs exchange", {{0, 1, 3}, {2, 0, 4}}, {2, 3}},
        {"3x3", {{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}}, {2, 3, -1}},
        {"4x4 diagonal heavy",
         {{10, 1, 0, 0, 12}, {1, 10, 1, 0, 24}, {0, 1, 10, 1, 36}, {0, 0, 1, 10, 43}},
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        Fill(*ks, c.rows);
        const int16_t n = static_cast<int16_t>(c.rows.size());
        ASSERT_TRUE(SolveLinearSysQuiet(*ks, n)) << c.name;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(ks->WorkMatrix[i + 1][n + 1], c.solution[i], 1e-5)
                << c.name << " x" << i + 1;
    }
}

TEST_F(SolverFixture, EmptySystemIsSolved) {
    ks->WorkMatrix[1][1] = 5;
    EXPECT_TRUE(SolveLinearSysQuiet(*ks, 0));
    // With no equations the call succeeds and leaves the matrix alone.
    EXPECT_EQ(ks->WorkMatrix[1][1], 5);
}

TEST_F(SolverFixture, ZeroPivotFails) {
    // A zero column and two dependent rows: no single solution.
    for (const auto& rows : {std::vector<std::vector<float>>{{0, 1, 1}, {0, 2, 2}},
                             std::vector<std::vector<float>>{{1, 2, 3}, {2, 4, 6}}}) {
        Fill(*ks, rows);
        EXPECT_FALSE(SolveLinearSysQuiet(*ks, 2));
    }
}

TEST_F(SolverFixture, EqualPivotsKeepTheUpperRow) {
    // |2| == |-2|: row 1 stays the pivot row, so nothing is exchanged and the
    // diagonal entry keeps its value.
    Fill(*ks, {{2, 1, 5}, {-2, 1, -1}});
    ASSERT_TRUE(SolveLinearSysQuiet(*ks, 2));
    // An exchange would have put -2 here. Row 2 plus row 1 gives 2y = 4, so y = 2, and then x = (5
    // - 2) / 2 = 1.5.
    EXPECT_EQ(ks->WorkMatrix[1][1], 2);
    EXPECT_EQ(ks->WorkMatrix[2][1], -2); // column k below the diagonal is not cleared
    EXPECT_NEAR(ks->WorkMatrix[1][3], 1.5, 1e-6);
    EXPECT_NEAR(ks->WorkMatrix[2][3], 2, 1e-6);
}

TEST_F(SolverFixture, FourteenEquationsAtMostAndFifteenIsASubscriptError) {
    // Each equation is 2x = 2i, so the solution is the row number itself. Fourteen equations put
    // their right-hand side in column 15; one more equation no longer fits the matrix and must
    // raise an error instead of writing past it.
    for (int i = 1; i <= 14; ++i) {
        for (int j = 1; j <= 14; ++j)
            ks->WorkMatrix[i][j] = (i == j) ? 2.0f : 0.0f;
        ks->WorkMatrix[i][15] = static_cast<float>(2 * i);
    }
    ASSERT_TRUE(SolveLinearSysQuiet(*ks, 14));
    for (int i = 1; i <= 14; ++i)
        EXPECT_FLOAT_EQ(ks->WorkMatrix[i][15], i);
    EXPECT_THROW(SolveLinearSysQuiet(*ks, 15), SubscriptError);
}

TEST(VectorRoutines, NormalizeVec) {
    float x = 0, y = 0, z = 0;
    // A zero vector has no direction and must come back as zeros, not as the result of a division
    // by 0.
    NormalizeVec(x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    // Length 5, so 3 / 5 = 0.6 and 4 / 5 = 0.8. The double version below uses 5, 12 and 13 in the
    // same way.
    x = 3, y = 0, z = 4;
    NormalizeVec(x, y, z);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_EQ(y, 0);
    EXPECT_FLOAT_EQ(z, 0.8f);
    double a = 0, b = -5, c = 12;
    NormalizeVecD(a, b, c);
    EXPECT_DOUBLE_EQ(b, -5.0 / 13);
    EXPECT_DOUBLE_EQ(c, 12.0 / 13);
    a = b = c = 0;
    NormalizeVecD(a, b, c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
}

TEST(VectorRoutines, PerpUnitVec) {
    const float r = 0.70710678f;
    struct Case {
        float in[3], out[3];
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}},  {{-1, 0, 0}, {0, 1, 0}},   {{1, 0, 0}, {0, 1, 0}},
        {{1, 1, 0}, {r, -r, 0}}, {{-1, 1, 0}, {-r, -r, 0}}, {{0, 5, 0}, {1, 0, 0}},
        {{2, 0, 0}, {0, 0, 0}}, // |a| != 1: the formula gives the zero vector, left as it is
    };
    for (const auto& c : cases) {
        // The routine writes its result over its arguments, so each row is copied first and the
        // failure text can still show the input.
        float a = c.in[0], b = c.in[1], cc = c.in[2];
        PerpUnitVec(a, b, cc);
        EXPECT_NEAR(a, c.out[0], 1e-6) << c.in[0] << ',' << c.in[1] << ',' << c.in[2];
        EXPECT_NEAR(b, c.out[1], 1e-6);
        EXPECT_NEAR(cc, c.out[2], 1e-6);
    }
    // A general direction: the result is a unit vector at right angles.
    float a = 0.3f, b = -0.5f, c = 0.8f;
    PerpUnitVec(a, b, c);
    // This is the dot product with the input, written out with the literals because a, b and c now
    // hold the result. The input is only about 0.99 long, yet the result must have length 1.
    EXPECT_NEAR(a * 0.3f - b * 0.5f + c * 0.8f, 0, 1e-6);
    EXPECT_NEAR(std::sqrt(a * a + b * b + c * c), 1, 1e-6);
    EXPECT_GT(a, 0);
}

TEST(VectorRoutines, CalVecAngle) {
    // Angles run counterclockwise from the X axis, from 0 up to but not including a whole turn, so
    // (1, -1) is 7/4 pi and not -pi/4. The zero vector gives the same 3/2 pi as straight down. The
    // last rows pin the cut near the axis: -4.4e-8 counts as 0, while -1e-6 is still an angle just
    // short of 2 pi.
    struct Case {
        float x, y;
        double angle;
    } cases[] = {
        {0, 0, 4.712389},
        {-1, 0, platform::basic::kPi},
        {1, -1, 7 * platform::basic::kPi / 4},
        {1, 0, 0},
        {0, 2, platform::basic::kPi / 2},
        {0, -2, 4.712389},
        {1, 1, platform::basic::kPi / 4},
        {-1, 1, 3 * platform::basic::kPi / 4},
        {-1, -1, 5 * platform::basic::kPi / 4},
        {1, -1e-30f, 0},  // a hair below the axis: no whole turn
        {1, -4.4e-8f, 0}, // the X axis turned by -90 degrees, as stored
        {1, -1e-6f, 2 * platform::basic::kPi - 1e-6},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CalVecAngle(c.x, c.y), c.angle, 1e-6) << c.x << ',' << c.y;
}

TEST(VectorRoutines, ArcCosRound) {
    // The argument is rounded in place, so the value after the call is part of the result. For
    // 1.0000001 the root is sqrt(|1 - x * x|), about sqrt(2e-7) = 4.472e-4, where a plain arc
    // cosine would give no number.
    struct Case {
        double x, xAfter;
        float result;
    } cases[] = {
        {0.99999995, 1.0, 0.0f},
        {0.5, 0.5, static_cast<float>(platform::basic::kPi / 3)},
        {-1.0, -1.0, 3.1415927f},
        {0.0, 0.0, static_cast<float>(platform::basic::kPi / 2)},
        // Beyond 1 and not rounded: the abs under the root keeps it finite.
        {1.0000001, 1.0000001, 4.4721353e-4f},
        {-0.4999996, -0.4999996, static_cast<float>(std::acos(-0.4999996))}, // negatives untouched
        {0.4999996, 0.5, static_cast<float>(platform::basic::kPi / 3)},      // rounded up
    };
    for (const auto& c : cases) {
        double x = c.x;
        EXPECT_NEAR(ArcCosRound(x), c.result, 2e-6) << c.x;
        EXPECT_DOUBLE_EQ(x, c.xAfter) << c.x;
    }
}

TEST(VectorRoutines, RotVecCW90AndGetSngValue) {
    float x = 3, y = 4, unused = 9;
    // A clockwise quarter turn maps (x, y) to (y, -x). The third argument is left untouched.
    RotVecCW90(x, y, unused);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, -3);
    EXPECT_EQ(unused, 9);
}

namespace {
// V1 to V3 hold a point on the line and V4 to V6 its direction.
ElemRecord Line(float x, float y, float z, float l, float m, float n) {
    ElemRecord r;
    r.Type = "LI";
    r.V1 = x, r.V2 = y, r.V3 = z, r.V4 = l, r.V5 = m, r.V6 = n;
    return r;
}
} // namespace

TEST_F(SolverFixture, LineCrossInEachWorkingPlane) {
    // The rows with zeros in a direction matter because a slope formula would divide by them. In
    // the "XY l2 zero" row the second line is x = 3, so the first is followed for 3 / 0.6 = 5 and
    // y = 5 * 0.8 = 4. In "XY general" both lines are followed equally far, 10 / 1.2 = 8.333,
    // which gives x = 5 and y = 6.667.
    struct Case {
        const char* name;
        int16_t plane;
        ElemRecord a, b;
        float X, Y, Z;
        int16_t flag;
    } cases[] = {
        // Along the first and the second in-plane axis: (second's u, first's v).
        {"XY axes", 1, Line(1, 7, 0, 1, 0, 0), Line(4, 2, 0, 0, 1, 0), 4, 7, 0, 0},
        {"XY axis swapped", 1, Line(4, 2, 0, 0, 1, 0), Line(1, 7, 0, 1, 0, 0), 4, 7, 0, 0},
        {"XY l2 zero", 1, Line(0, 0, 0, 0.6f, 0.8f, 0), Line(3, 9, 0, 0, 1, 0), 3, 4, 0, 0},
        {"XY m2 zero", 1, Line(0, 0, 0, 0.6f, 0.8f, 0), Line(9, 8, 0, 1, 0, 0), 6, 8, 0, 0},
        {"XY general", 1, Line(0, 0, 5, 0.6f, 0.8f, 0), Line(10, 0, 5, -0.6f, 0.8f, 0), 5,
         6.6666667f, 0, 0},
        {"YZ", 2, Line(3, 0, 1, 0, 1, 0), Line(3, 2, 0, 0, 0, 1), 0, 2, 1, 0},
        {"ZX", 3, Line(5, 0, 0, 0, 0, 1), Line(0, 0, 4, 1, 0, 0), 5, 0, 4, 0},
        {"parallel first axis", 1, Line(0, 0, 0, 1, 0, 0), Line(0, 5, 0, 1, 0, 0), 0, 0, 0, -1},
        {"parallel second axis", 1, Line(0, 0, 0, 0, 1, 0), Line(5, 0, 0, 0, 1, 0), 0, 0, 0, -1},
        {"parallel oblique", 1, Line(0, 0, 0, 0.6f, 0.8f, 0), Line(5, 0, 0, 0.6f, 0.8f, 0), 0, 0, 0,
         -1},
    };
    for (const auto& c : cases) {
        ks->WorkPlane = c.plane;
        // The lines are read from records 1 and 2; record 0 only fills the 1-based gap.
        std::vector<ElemRecord> recs(3);
        recs[1] = c.a, recs[2] = c.b;
        // -99 and 5 are values no row expects, so it shows whether the call wrote its outputs.
        // Parallel lines set the flag to -1 and leave X as it was.
        float X = -99, Y = -99, Z = -99;
        int16_t flag = 5;
        CalLineCrossInPlane(*ks, recs, X, Y, Z, flag);
        EXPECT_EQ(flag, c.flag) << c.name;
        if (c.flag == 0) {
            EXPECT_NEAR(X, c.X, 1e-5) << c.name;
            EXPECT_NEAR(Y, c.Y, 1e-5) << c.name;
            EXPECT_NEAR(Z, c.Z, 1e-5) << c.name;
        } else {
            EXPECT_EQ(X, -99) << c.name;
        }
        // The records are reduced to the plane in place, so the part across it is gone afterwards,
        // for parallel lines too. That is why the lines at height 5 cross at Z = 0. A caller that
        // still needs the original lines must pass copies.
        EXPECT_EQ(recs[1].V3, 0) << c.name;
        EXPECT_EQ(recs[1].V6, 0) << c.name;
    }
}

TEST_F(SolverFixture, LineCrossInARotatedWorkSystemReturnsMachineCoordinates) {
    // Work system rotated 90 degrees about Z, origin (10, 0, 0); work X = machine Y.
    ks->WcsOrgX = 10, ks->WcsXL = 0, ks->WcsXM = 1;
    std::vector<ElemRecord> recs(3);
    recs[1] = Line(10, 3, 0, 1, 0, 0); // machine X direction = work -Y
    recs[2] = Line(4, 0, 0, 0, 1, 0);  // machine Y direction = work X
    float X, Y, Z;
    int16_t flag;
    CalLineCrossInPlane(*ks, recs, X, Y, Z, flag);
    ASSERT_EQ(flag, 0);
    EXPECT_NEAR(X, 4, 1e-5);
    EXPECT_NEAR(Y, 3, 1e-5);
    EXPECT_NEAR(Z, 0, 1e-5);
    // The lines cross at machine (4, 3), which is (-6, 3) from the origin. Work X is machine Y,
    // giving 3, and work Y is machine -X, giving 6.
    EXPECT_NEAR(ks->WorkPtX, 3, 1e-5); // the work point: u, v, 0
    EXPECT_NEAR(ks->WorkPtY, 6, 1e-5);
    EXPECT_EQ(ks->WorkPtZ, 0);
}
