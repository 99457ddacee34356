// Curve point by angle: the ray's direction, the chord test, the three kinds
// of curve with their side offsets, and the finish on the command cycle over
// the element database: the nearest curve wins, the point lies in the work
// X-Y plane, unreadable curves are reported and push nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "CycleParts.h"
#include "TempHome.h"
#include "commands/FinishTable.h"
#include "constructions/Constructions.h"
#include "constructions/CurveByAngle.h"
#include "kernel/ElemRecord.h"
#include "kernel/ElementMemory.h"
#include "kernel/Transforms.h"

namespace {

using constructions::CurvePoint;
using constructions::RaySearch;
using constructions::SearchCurve;

RaySearch Ray(float angle) {
    RaySearch s;
    constructions::AngleDirection(angle, s.dx, s.dy);
    return s;
}

// Whole-degree angles whose remainder (with their own sign) is 0, 90, 180 or
// 270 take the axis exactly; -90 and -180 go the computed way.
TEST(CurveByAngle, AxisAnglesAreExactOthersFollowTheCircle) {
    struct Case {
        float angle, dx, dy;
        bool exact;
    };
    const Case cases[] = {
        {0, 1, 0, true},
        {90, 0, 1, true},
        {180, -1, 0, true},
        {270, 0, -1, true},
        {450, 0, 1, true},
        {720, 1, 0, true},
        {-180, -1, 0, false},
        {-90, 0, -1, false},
        {30, 0.866025f, 0.5f, false},
        {135, -0.707107f, 0.707107f, false},
        {-30, 0.866025f, -0.5f, false},
        {200.5f, -0.936672f, -0.350207f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        float dx = 0, dy = 0;
        constructions::AngleDirection(c.angle, dx, dy);
        if (c.exact) {
            EXPECT_EQ(dx, c.dx);
            EXPECT_EQ(dy, c.dy);
        } else {
            EXPECT_NEAR(dx, c.dx, 1e-6);
            EXPECT_NEAR(dy, c.dy, 1e-6);
        }
    }
}

TEST(CurveByAngle, ChordsTheRayMeets) {
    struct Case {
        const char* what;
        float angle;
        std::vector<CurvePoint> pts;
        int16_t type;
        float r;
        bool found;
        float x, y;
    };
    const std::vector<CurvePoint> upright{{10, -15, 0}, {10, -5, 0}, {10, 5, 0}, {10, 15, 0}};
    const Case cases[] = {
        {"two points give type 0 no chord", 0, {{10, -5, 0}, {10, 5, 0}}, 0, 0, false, 0, 0},
        {"two points are one chord of type 1", 0, {{10, -5, 0}, {10, 5, 0}}, 1, 0, true, 10, 0},
        {"three points: two chords", 0, {{10, -5, 0}, {10, 5, 0}, {0, 5, 0}}, 0, 0, true, 10, 0},
        {"a vertex on the ray", 45, {{10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, 0, 0, true, 10, 10},
        {"behind the origin", 0, {{-10, -5, 0}, {-10, 5, 0}, {-20, 5, 0}}, 0, 0, false, 0, 0},
        {"through the origin", 0, {{0, -5, 0}, {0, 5, 0}, {5, 5, 0}}, 0, 0, true, 0, 0},
        {"type 0 widened to the left of travel", 0, upright, 0, 1, true, 9, 0},
        {"type 0 travelled the other way",
         0,
         {upright.rbegin(), upright.rend()},
         0,
         1,
         true,
         11,
         0},
        // The cubic through 11, 11, 11 and the unshifted 10, at t = 0.5.
        {"type 1 widened to the right", 0, upright, 1, 1, true, 10.875f, 0},
        {"type 2 through the points", 0, upright, 2, 1, true, 10, 0},
        {"an unknown type tests nothing", 0, upright, 7, 0, false, 0, 0},
        {"the nearest of two crossings",
         90,
         {{-5, 20, 0}, {5, 20, 0}, {5, 8, 0}, {-5, 8, 0}},
         0,
         0,
         true,
         0,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaySearch s = Ray(c.angle);
        ASSERT_TRUE(SearchCurve(s, c.pts, c.type, c.r));
        EXPECT_EQ(s.found, c.found);
        if (!c.found || !s.found) continue;
        EXPECT_NEAR(s.bx, c.x, 1e-4);
        EXPECT_NEAR(s.by, c.y, 1e-4);
    }
    // A Catmull-Rom spline through points of a circle stays on it (the end
    // pieces, with an end point repeated, aside).
    std::vector<CurvePoint> circle;
    for (int k = 0; k <= 36; ++k) {
        const double a = k * 10 * 3.14159265358979 / 180;
        circle.push_back({float(20 * std::cos(a)), float(20 * std::sin(a)), 0});
    }
    for (float angle : {45.0f, 123.0f, 271.0f}) {
        RaySearch s = Ray(angle);
        ASSERT_TRUE(SearchCurve(s, circle, 2, 0));
        ASSERT_TRUE(s.found);
        EXPECT_NEAR(std::hypot(s.bx, s.by), 20, 0.01) << angle;
    }
    // Equal neighbours divide by a zero length in types 0 and 1.
    const std::vector<CurvePoint> twice{{10, -5, 0}, {10, -5, 0}, {10, 5, 0}, {10, 9, 0}};
    for (int16_t type : {0, 1}) {
        RaySearch s = Ray(0);
        EXPECT_FALSE(SearchCurve(s, twice, type, 0)) << type;
    }
    RaySearch s = Ray(0);
    EXPECT_TRUE(SearchCurve(s, twice, 2, 0));
}

TEST(CurveByAngle, SeriesOfAngles) {
    struct Case {
        double start, end, pitch;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {0, 90, 30, {0, 30, 60, 90}},
        {0, 100, 30, {0, 30, 60, 90, 120}},
        {45, 10, 5, {45}},
        {45, 10, 0, {45}},
        {-10, 10, 7.5, {-10, -2.5f, 5, 12.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(constructions::PitchReachesEnd(c.start, c.end, c.pitch));
        std::vector<float> taken;
        const auto result = constructions::RunAngleSeries(c.start, c.end, c.pitch, [&](float a) {
            taken.push_back(a);
            return true;
        });
        EXPECT_EQ(taken, c.angles);
        EXPECT_EQ(result, c.angles);
    }
    EXPECT_FALSE(constructions::PitchReachesEnd(0, 90, 0));
    EXPECT_FALSE(constructions::PitchReachesEnd(0, 90, -5));
    // A point that does not complete ends the series.
    int calls = 0;
    constructions::RunAngleSeries(0, 90, 30, [&](float) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

struct Host : measuring::MeasuringHost, constructions::CurvePointHost {
    kernel::ElementMemory* memo = nullptr;
    std::vector<int16_t> drawing;
    int16_t type = 0;
    int taught = 0, dialogs = 0;
    void RecordLearnStep() override { ++taught; }
    void ShowCurvePointDialog() override { ++dialogs; }
    kernel::ElementMemory* Memory() override { return memo; }
    int16_t CurveInterpolation() override { return type; }
    std::vector<int16_t> DrawingElements() override { return drawing; }
};

struct CurvePointFinish : ::testing::Test, CycleParts<Host> {
    TempHome home;
    kernel::ElementMemory memo{home.file("Elemmemo.db")};
    commands::CommandFinishTable table;
    constructions::CurvePointState st;

    void SetUp() override {
        constructions::RegisterCurvePointFinish(table, host, st);
        cycle.SetFinishTable(&table);
        host.memo = &memo;
        shellState.FixedPointCount = true;
    }
    // Curve `no` in element memory: its "CU" row with `count` points and
    // the point rows given.
    void Curve(int16_t no, const std::vector<CurvePoint>& pts, float count = -1) {
        kernel::ElemMemoRecord rec;
        rec.ADDRESSNO = no;
        rec.Symbol = "CU";
        rec.D[6] = count < 0 ? float(pts.size()) : count;
        ASSERT_TRUE(memo.Write(rec));
        constructions::CurvePointRows rows(memo.db());
        rows.DeleteCurve(no);
        for (const CurvePoint& p : pts)
            rows.Append(no, p);
        host.drawing.push_back(no);
    }
    void Start() {
        int16_t quiet = 1;
        ASSERT_TRUE(constructions::StartByCode(cycle, "118", quiet));
    }
    int16_t Run(float angle) {
        int16_t flag = 0;
        constructions::CalCurvePt(cycle, host, st, angle, flag);
        return flag;
    }
};

TEST_F(CurvePointFinish, ArmsOnePointAndOpensTheDialogQuietOrNot) {
    Start();
    EXPECT_EQ(cycle.State().CurMeasuCode, "118");
    EXPECT_EQ(ks.MeasuPtCount, 1);
    EXPECT_EQ(ks.MinPointCount, 1);
    EXPECT_EQ(cycle.Model().pnlPointCount, 1);
    EXPECT_TRUE(cycle.Model().pnlPointCountVisible);
    EXPECT_EQ(cycle.Model().Panel3D12.literal.rfind("Curve", 0), 0u);
    EXPECT_EQ(host.dialogs, 1);
    // With the open count: 500 on the open panel.
    shellState.FixedPointCount = false;
    Start();
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_TRUE(cycle.Model().pnlNonLimitPointCountVisible);
    EXPECT_EQ(host.dialogs, 2);
}

TEST_F(CurvePointFinish, TheNearestCurveInTheWorkPlaneGivesThePoint) {
    // Two curves crossing the 90-degree ray; the farther one comes first.
    Curve(7, {{-5, 30, 2}, {0, 30, 2}, {5, 30, 2}});
    Curve(3, {{-5, 12, -4}, {0, 12, -4}, {5, 12, -4}});
    // A work system shifted and turned a quarter about Z: work Y is machine -X.
    ks.WcsOrgX = 0, ks.WcsOrgY = 0, ks.WcsOrgZ = 1;
    ks.WcsXL = 0, ks.WcsXM = 1, ks.WcsXN = 0;
    Start();
    cycle.Set_MeasuNo(42);
    // The ray of work angle 0 runs along machine +Y and meets both lines;
    // the nearer wins.
    ASSERT_EQ(Run(0), 0);
    const kernel::ElemRecord& pt = ks.ElemStack[1];
    EXPECT_EQ(pt.Type, "PT");
    EXPECT_NEAR(pt.V1, 0, 1e-5);
    EXPECT_NEAR(pt.V2, 12, 1e-5);
    EXPECT_NEAR(pt.V3, 1, 1e-5); // on the work X-Y plane, whatever the curve's Z
    EXPECT_EQ(pt.V4, 0);
    EXPECT_EQ(pt.RingNo, 42);
    EXPECT_EQ(cycle.State().MeasuRingNo, 42);
    EXPECT_EQ(host.taught, 1);
    // Behind the origin nothing is met: nothing pushed.
    const kernel::ElemRecord before = ks.ElemStack[1];
    EXPECT_EQ(Run(180), -1);
    EXPECT_EQ(ks.ElemStack[1].RingNo, before.RingNo);
    EXPECT_EQ(host.taught, 1);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CurvePointFinish, InchWorkSystemSearchesInMillimetres) {
    // Rows in millimetres, a probe radius of 1 mm, the stack in inches.
    Curve(5, {{25.4f, -50.8f, 0}, {25.4f, 0, 0}, {25.4f, 50.8f, 0}});
    ks.Unit = "INCH";
    st.CurveProbeR = 1;
    Start();
    ASSERT_EQ(Run(0), 0);
    EXPECT_NEAR(ks.ElemStack[1].V1, (25.4 - 1) / 25.4, 1e-6);
}

TEST_F(CurvePointFinish, UnreadableCurvesAreReportedAndPushNothing) {
    struct Case {
        const char* what;
        std::vector<CurvePoint> pts;
        float count;
        bool box;
    };
    const Case cases[] = {
        {"no point rows", {}, 3, true},
        {"fewer rows than the element counts", {{1, 1, 0}, {2, 1, 0}}, 3, true},
        {"two equal neighbours", {{10, -5, 0}, {10, -5, 0}, {10, 5, 0}}, 3, true},
        {"no curve in the drawing", {}, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.drawing.clear();
        prompt.shown.clear();
        if (c.count > -2) Curve(9, c.pts, c.count);
        Start();
        const int taught = host.taught;
        ks.ElemStack[1].Type = "LI";
        EXPECT_EQ(Run(0), -1);
        EXPECT_EQ(ks.ElemStack[1].Type, "LI");
        EXPECT_EQ(host.taught, taught);
        ASSERT_EQ(prompt.shown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(prompt.shown[0].text.rfind("The error message for error number ", 0), 0u);
        }
    }
    // A drawing element that is no curve is passed over.
    host.drawing = {1};
    kernel::ElemMemoRecord circle;
    circle.ADDRESSNO = 1;
    circle.Symbol = "CI";
    memo.Write(circle);
    prompt.shown.clear();
    EXPECT_EQ(Run(0), -1);
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(CurvePointFinish, TheCompletionStoresAndReportsEachPoint) {
    Curve(4, {{20, -10, 0}, {20, 0, 0}, {20, 10, 0}});
    Start();
    st.CurveAngle = 0;
    cycle.SetPointCountLabel(0);
    EXPECT_EQ(ks.ElemStack[1].Type, "PT");
    EXPECT_NEAR(ks.ElemStack[1].V1, 20, 1e-5);
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(cycle.State().CurMeasuCode, "118"); // armed again for the next angle
}

} // namespace
