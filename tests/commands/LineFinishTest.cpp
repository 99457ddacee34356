// The point and line finishes: worked cases, working planes, probe sides.
#include "CycleFixture.h"

#include <cmath>

using namespace cycletest;

namespace {

struct Pt {
    float x, y, z;
};

// Adds a one-call run of the line finish to the cycle fixture. The buffers, prompt log and host
// counters live as long as one test, so a second Line call in the same test starts from what the
// first one left behind.
struct LineFixture : CycleFixture {
    // Runs the line finish on `pts` (machine coordinates) with code 121.
    int16_t Line(std::initializer_list<Pt> pts) {
        // Points are stored from index 1, so the index is raised before use and slot 0 is never
        // written.
        int i = 0;
        for (const Pt& p : pts) {
            auto& r = ks.PointBuf[static_cast<size_t>(++i)];
            r.V1 = p.x, r.V2 = p.y, r.V3 = p.z;
        }
        // The count tells the finish how much of the buffer belongs to this run; slots beyond it
        // may still hold points from a longer earlier run.
        ks.MeasuPtCount = static_cast<int16_t>(i);
        cycle.State().CurMeasuCode = "121";
        int16_t flag = 0;
        commands::CalLineMeasu(cycle, flag);
        return flag;
    }
    // Each new result is expected in slot 1, also when a test runs the finish twice.
    const kernel::ElemRecord& Rec() const { return ks.ElemStack[1]; }
};

} // namespace

TEST_F(CycleFixture, PointFinishMeanAndSpread) {
    struct Case {
        std::vector<Pt> pts;
        Pt mean;
        // The largest distance of a point from the mean, not the average or the full range. In the
        // last case the mean x is 1 and the distances are 1, 1 and 2, so the spread is 2.
        float spread;
    } cases[] = {{{{1, 2, 3}}, {1, 2, 3}, 0},
                 {{{0, 0, 0}, {4, 0, 3}}, {2, 0, 1.5f}, 2.5f},
                 {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {1, 1, 1}, 0},
                 {{{0, 5, 5}, {0, 5, 5}, {3, 5, 5}}, {1, 5, 5}, 2}};
    ks.WcsOrgX = 100; // the record stays in machine coordinates
    for (const auto& c : cases) {
        int i = 0;
        for (const Pt& p : c.pts)
            ks.PointBuf[++i].V1 = p.x, ks.PointBuf[i].V2 = p.y, ks.PointBuf[i].V3 = p.z;
        ks.MeasuPtCount = static_cast<int16_t>(i);
        cycle.State().CurMeasuCode = "114";
        commands::CalPointMeasu(cycle); // not its code: nothing
        // This holds only while slot 1 is empty, which is why the loop clears it at the end of
        // each case.
        EXPECT_EQ(ks.ElemStack[1].Type, "");
        commands::CalBallEndMeasu(cycle);
        const auto& r = ks.ElemStack[1];
        EXPECT_EQ(r.Type, "PT");
        EXPECT_FLOAT_EQ(r.V1, c.mean.x);
        EXPECT_FLOAT_EQ(r.V2, c.mean.y);
        EXPECT_FLOAT_EQ(r.V3, c.mean.z);
        EXPECT_FLOAT_EQ(r.V4, c.spread);
        EXPECT_EQ(cycle.Model().pnlPointCount, i);
        ks.ElemStack[1] = {};
    }
}

TEST_F(LineFixture, WorkedCasesOnTheXYPlane) {
    // P is the foot of point 1 on the line, dir runs from the first point to the last, and
    // straight is the width of the band around the line. For ParallelToSecondAxis the mean x is
    // 0.01 / 3 = 0.00333, and the points lie 0.00333 to one side and 0.00667 to the other,
    // together 0.01. HeightDropped expects length 10, not 11.18, because z is projected away.
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        Pt P, dir;
        float length, straight;
        float tol;
    } cases[] = {
        {"TwoPoints", {{0, 0, 0}, {10, 0, 0}}, {0, 0, 0}, {1, 0, 0}, 10, 0, 1e-6f},
        {"TwoPointsReversed", {{10, 0, 0}, {0, 0, 0}}, {10, 0, 0}, {-1, 0, 0}, 10, 0, 1e-6f},
        {"OnTheChord", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {0, 0, 0}, {1, 0, 0}, 10, 0, 1e-6f},
        {"ParallelToSecondAxis",
         {{0, 0, 0}, {0.01f, 5, 0}, {0, 10, 0}},
         {0.0033333f, 0, 0},
         {0, 1, 0},
         10,
         0.01f,
         1e-5f},
        {"HeightDropped", {{0, 0, 4}, {10, 0, 9}}, {0, 0, 0}, {1, 0, 0}, 10, 0, 1e-6f},
    };
    for (const auto& c : cases) {
        int i = 0;
        for (const Pt& p : c.pts)
            ks.PointBuf[++i].V1 = p.x, ks.PointBuf[i].V2 = p.y, ks.PointBuf[i].V3 = p.z;
        ks.MeasuPtCount = static_cast<int16_t>(i);
        cycle.State().CurMeasuCode = "121";
        int16_t flag = 0;
        commands::CalLineMeasu(cycle, flag);
        // Stops at the first failed case, since the record read below would not come from this
        // run.
        ASSERT_EQ(flag, 0) << c.name;
        const auto& r = Rec();
        EXPECT_EQ(r.Type, "LI");
        EXPECT_NEAR(r.V1, c.P.x, c.tol) << c.name;
        EXPECT_NEAR(r.V2, c.P.y, c.tol) << c.name;
        EXPECT_NEAR(r.V3, c.P.z, c.tol) << c.name;
        EXPECT_NEAR(r.V4, c.dir.x, c.tol) << c.name;
        EXPECT_NEAR(r.V5, c.dir.y, c.tol) << c.name;
        EXPECT_NEAR(r.V6, c.dir.z, c.tol) << c.name;
        EXPECT_NEAR(r.V7, c.length, c.tol) << c.name;
        EXPECT_NEAR(r.V8, c.straight, c.tol) << c.name;
    }
}

// Against the least-squares line through the centroid, computed here in
// double precision: P is the foot of point 1, the straightness the width of
// the band parallel to the line that holds all points.
TEST_F(LineFixture, ScatteredPointsGiveTheLeastSquaresLineAndItsBand) {
    const double xs[] = {0, 3, 6, 10}, ys[] = {0, 0.2, -0.1, 0};
    ASSERT_EQ(Line({{0, 0, 0}, {3, 0.2f, 0}, {6, -0.1f, 0}, {10, 0, 0}}), 0);
    double mx = 0, my = 0;
    for (int i = 0; i < 4; ++i)
        mx += xs[i] / 4, my += ys[i] / 4;
    double sxx = 0, sxy = 0;
    for (int i = 0; i < 4; ++i)
        sxx += (xs[i] - mx) * (xs[i] - mx), sxy += (xs[i] - mx) * (ys[i] - my);
    // The slope is turned into a unit direction (dl, dm). Here sxx is 54.75 and sxy is -0.475, so
    // m is about -0.0087; dl is positive, which matches the run from x = 0 to x = 10.
    const double m = sxy / sxx, dl = 1 / std::sqrt(1 + m * m), dm = m * dl;
    // Signed distance along the line from the centroid to the foot of point 1, which is the
    // origin; about -4.75 here.
    const double t = (0 - mx) * dl + (0 - my) * dm;
    double left = 0, right = 0;
    for (int i = 0; i < 4; ++i) {
        // Cross product of the unit direction with the offset from the centroid: the perpendicular
        // distance, positive to the left. Point 2 sets the left limit at about 0.160 and point 3
        // the right one at about 0.114, so the band is about 0.274 wide.
        const double side = dl * (ys[i] - my) - dm * (xs[i] - mx);
        left = std::max(left, side), right = std::max(right, -side);
    }
    EXPECT_NEAR(Rec().V1, mx + t * dl, 1e-5);
    EXPECT_NEAR(Rec().V2, my + t * dm, 1e-5);
    EXPECT_NEAR(Rec().V4, dl, 1e-5);
    EXPECT_NEAR(Rec().V5, dm, 1e-5);
    EXPECT_NEAR(Rec().V8, left + right, 1e-5);
    // The length is the run from the first to the last point projected onto the fitted direction.
    EXPECT_NEAR(Rec().V7, (10 - 0) * dl + 0 * dm, 1e-4);
}

TEST_F(LineFixture, DirectionFollowsFirstAndLastPointWhateverTheOrderBetween) {
    // A fitted line has no sense of its own. The run from x = 10 to x = 0 must give -1, although
    // the middle points step forward from 2 to 7.
    ASSERT_EQ(Line({{10, 1, 0}, {2, 1.1f, 0}, {7, 0.9f, 0}, {0, 1, 0}}), 0);
    EXPECT_NEAR(Rec().V4, -1, 1e-3);
}

TEST_F(LineFixture, OtherCodeOrCoincidentEndsFail) {
    cycle.State().CurMeasuCode = "111";
    // Starts at a value the finish does not return here, so the check for 0 proves that the flag
    // is reset even for a code the finish does not handle.
    int16_t flag = 5;
    commands::CalLineMeasu(cycle, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(prompt.shown.empty());
    // The points differ only in z, which the X-Y plane drops, so no direction remains.
    EXPECT_EQ(Line({{1, 1, 0}, {1, 1, 5}}), -1); // same place in the plane
    EXPECT_EQ(Rec().Type, "");
    EXPECT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.beeps, 1);
}

TEST_F(LineFixture, CountBeyondTheFitCopyIsRefused) {
    // The points are distinct and on one straight line, so the count is the only reason left to
    // refuse them.
    for (int i = 1; i <= 501; ++i)
        ks.PointBuf[i].V1 = static_cast<float>(i), ks.PointBuf[i].V2 = 0;
    ks.MeasuPtCount = 501;
    cycle.State().CurMeasuCode = "121";
    int16_t flag = 0;
    commands::CalLineMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    // Searching from position 0 only makes this a test of how the text begins.
    EXPECT_EQ(prompt.shown[0].text.rfind("M372", 0), 0u);
    EXPECT_EQ(Rec().Type, "");
}

TEST_F(LineFixture, OtherWorkingPlanes) {
    ks.WorkPlane = 2; // Y-Z
    // X is dropped, leaving a run of 10 in Y and 2 in Z, whose length is the root of 104.
    ASSERT_EQ(Line({{3, 0, 0}, {4, 5, 1}, {5, 10, 2}}), 0);
    EXPECT_FLOAT_EQ(Rec().V1, 0);
    EXPECT_FLOAT_EQ(Rec().V4, 0);
    EXPECT_NEAR(Rec().V5, 10 / std::sqrt(104.0), 1e-5);
    ks.WorkPlane = 3; // Z-X
    ASSERT_EQ(Line({{0, 3, 0}, {5, 4, 1}, {10, 5, 2}}), 0);
    EXPECT_FLOAT_EQ(Rec().V2, 0);
    EXPECT_FLOAT_EQ(Rec().V5, 0);
    EXPECT_NEAR(Rec().V4, 10 / std::sqrt(104.0), 1e-5);
}

// Two points take no fit: the line through their shadows on the plane.
TEST_F(LineFixture, TwoPointLineOnOtherWorkingPlanes) {
    ks.WorkPlane = 2; // Y-Z
    ASSERT_EQ(Line({{3, 0, 0}, {5, 10, 2}}), 0);
    EXPECT_FLOAT_EQ(Rec().V1, 0);
    EXPECT_FLOAT_EQ(Rec().V4, 0);
    EXPECT_NEAR(Rec().V5, 10 / std::sqrt(104.0), 1e-5);
    EXPECT_NEAR(Rec().V6, 2 / std::sqrt(104.0), 1e-5);
    ks.WorkPlane = 3; // Z-X
    ASSERT_EQ(Line({{0, 3, 0}, {10, 5, 2}}), 0);
    EXPECT_FLOAT_EQ(Rec().V2, 0);
    EXPECT_FLOAT_EQ(Rec().V5, 0);
    EXPECT_NEAR(Rec().V4, 10 / std::sqrt(104.0), 1e-5);
}

// With a tip diameter of 2 the line moves by the radius, 1, at right angles to itself. In Diagonal
// the approach point (10, 5) lies below y = x, so P moves up and left by 0.7071 on each axis.
TEST_F(LineFixture, ProbeMovesTheLineAwayFromTheApproachPoint) {
    struct Case {
        const char* name;
        std::vector<Pt> pts;
        Pt approach;
        float dx, dy; // expected move of P
    } cases[] = {
        {"AlongXApproachBelow", {{0, 5, 0}, {10, 5, 0}}, {10, 2, 0}, 0, 1},
        {"AlongXApproachAbove", {{0, 5, 0}, {10, 5, 0}}, {10, 8, 0}, 0, -1},
        {"AlongYApproachLeft", {{5, 0, 0}, {5, 10, 0}}, {2, 10, 0}, 1, 0},
        {"AlongYApproachRight", {{5, 0, 0}, {5, 10, 0}}, {8, 10, 0}, -1, 0},
        {"Diagonal", {{0, 0, 0}, {10, 10, 0}}, {10, 5, 0}, -0.70710678f, 0.70710678f},
        {"DiagonalOtherSide", {{0, 0, 0}, {10, 10, 0}}, {5, 10, 0}, 0.70710678f, -0.70710678f},
    };
    cycle.State().ProbeDia = 2;
    for (const auto& c : cases) {
        // The touch flag makes the finish wait for the approach point. The callback clears it, so
        // it has to be set again for each case.
        cs.ProbeTouched = true;
        host.approach = [&](kernel::ElemRecord& a) {
            a.V1 = c.approach.x, a.V2 = c.approach.y, a.V3 = c.approach.z;
            cs.ProbeTouched = false;
        };
        // The host's counter runs on across the cases, so only its increase is checked.
        const int waits = host.approachWaits;
        int i = 0;
        for (const Pt& p : c.pts)
            ks.PointBuf[++i].V1 = p.x, ks.PointBuf[i].V2 = p.y, ks.PointBuf[i].V3 = p.z;
        ks.MeasuPtCount = static_cast<int16_t>(i);
        cycle.State().CurMeasuCode = "121";
        int16_t flag = 0;
        commands::CalLineMeasu(cycle, flag);
        ASSERT_EQ(flag, 0) << c.name;
        EXPECT_EQ(host.approachWaits, waits + 1) << c.name;
        EXPECT_NEAR(Rec().V1, c.pts.front().x + c.dx, 1e-5) << c.name;
        EXPECT_NEAR(Rec().V2, c.pts.front().y + c.dy, 1e-5) << c.name;
        EXPECT_FALSE(cs.ProbeTouched);
    }
    // Without a probe touch there is no wait.
    const int waits = host.approachWaits;
    // The last callback left the touch flag cleared, so this run must finish without asking for an
    // approach point.
    ASSERT_EQ(Line({{0, 0, 0}, {1, 0, 0}}), 0);
    EXPECT_EQ(host.approachWaits, waits);
}

TEST_F(LineFixture, RecognitionModeFillsTheRecognitionRecordOnly) {
    ks.AutoRecogOn = -1;
    ASSERT_EQ(Line({{0, 0, 0}, {10, 0, 0}}), 0);
    EXPECT_EQ(Rec().Type, "");
    EXPECT_EQ(cycle.State().AutoRecogRec.Type, "LI");
    EXPECT_FLOAT_EQ(cycle.State().AutoRecogRec.V7, 10);
    // In recognition mode a failure still returns -1 and beeps, but shows no message.
    EXPECT_EQ(Line({{1, 1, 0}, {1, 1, 0}}), -1);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(prompt.beeps, 1);
}
