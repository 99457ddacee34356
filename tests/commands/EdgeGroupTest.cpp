// Edge point, circle end face, projected end face and line in space: the
// worked cases by hand, then each measured on the simulated machine by probe
// and compared with the part's true geometry.
#include "CycleFixture.h"
#include "PartTruth.h"
#include "TouchHand.h"

#include "commands/EdgeGroup.h"
#include "counters/PositionReader.h"
#include "platform/basic/Pi.h"

#include <cmath>

using namespace cycletest;
using platform::sim::Vec3;

namespace {
using platform::basic::kPi;

// Joins the recorded calls and the compensation axis in one object, so it can serve as the cycle's
// host and as its edge host at the same time.
struct EdgeHost : RecordingHost, commands::EdgeGroupHost {};

struct EdgeFixture : CycleFixture {
    EdgeHost edgeHost;
    EdgeFixture() {
        // From here on the cycle talks to edgeHost, so these tests count calls there; the host of
        // the base fixture stays empty unless a test puts it back.
        CycleReach::SetHost(cycle, edgeHost);
        cycle.SetEdgeHost(&edgeHost);
    }
    // Points 1..n in the buffer, the command current; `approach` (when
    // given) is what the wait window takes after a probe touch.
    void Put(const std::string& code, std::initializer_list<Vec3> pts) {
        cycle.State().CurMeasuCode = code;
        ks.MeasuPtCount = static_cast<int16_t>(pts.size());
        // Slot 0 is left alone, as the finishes read points from slot 1. Nothing is counted down
        // either: the tests call the finish function directly.
        int i = 1;
        for (const Vec3& p : pts) {
            auto& r = ks.PointBuf[static_cast<size_t>(i++)];
            r.V1 = static_cast<float>(p.x), r.V2 = static_cast<float>(p.y),
            r.V3 = static_cast<float>(p.z);
        }
    }
    void ApproachAt(Vec3 a) {
        // Makes the finish treat the last point as a probe touch and ask for an approach point.
        // The callback clears the mark again but stays installed, so a later case needs the mark
        // set anew to be probed.
        cs.ProbeTouched = true;
        edgeHost.approach = [this, a](kernel::ElemRecord& s) {
            s.V1 = static_cast<float>(a.x), s.V2 = static_cast<float>(a.y),
            s.V3 = static_cast<float>(a.z);
            cs.ProbeTouched = false;
        };
    }
    // Origin, Z direction and X direction of the work system in one array, so that a single exact
    // comparison shows whether a finish has put it back.
    std::array<float, 9> Wcs() const {
        return {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ, ks.WcsZL, ks.WcsZM,
                ks.WcsZN,   ks.WcsXL,   ks.WcsXM,   ks.WcsXN};
    }
};

} // namespace

// ---------------------------------------------------------------- edge point

TEST(CompensationAxis, SectorsOfTheApproachDirection) {
    // Angles are given in steps of 45 degrees. The tilt t is measured from the Z axis, so 0 is
    // vertical and 2 * q horizontal, and a is the direction in the plane. A tilt on either limit
    // goes to Z, and a planar angle of exactly 45 degrees goes to Y.
    const float q = static_cast<float>(kPi / 4);
    struct Case {
        const char* name;
        float t, a;
        int16_t before, expected;
    } cases[] = {
        {"steep down", 0, 1, 1, 3},
        {"tilt exactly 45 degrees", q, 1, 1, 3},
        {"tilt exactly 135 degrees", 3 * q, 1, 2, 3},
        {"horizontal along +X", 2 * q, 0, 3, 1},
        {"planar angle exactly 45 degrees", 2 * q, q, 1, 2},
        {"horizontal along -X", 2 * q, 4 * q, 2, 1},
        {"horizontal along -Y", 2 * q, 6 * q, 1, 2},
        {"just below a full turn", 2 * q, 7.9f * q, 2, 1},
        {"angle outside the turn keeps the axis", 2 * q, 9 * q, 2, 2},
    };
    // Each row but the last starts from another axis than the expected one, so an axis left
    // unchanged fails there. In the last row 9 * q is 405 degrees, beyond a full turn, and the
    // axis 2 has to stay.
    for (const Case& c : cases)
        EXPECT_EQ(commands::ChooseCompensationAxis(c.t, c.a, c.before), c.expected) << c.name;
}

// Measures edge points with a probe radius of 1. The contact lies on the far side of the tip
// centre from the approach point: touched at X = 10 from 15 the face is at 9, and from 5 it is at
// 11.
TEST_F(EdgeFixture, EdgeWorkedCases) {
    cycle.State().ProbeDia = 2; // r = 1
    // With several touches only the chosen axis is stored, as a mean, and the others become 0. The
    // touches 10.0, 10.2 and 10.1 give 10.1, less the radius 9.1, with a spread of 0.2. Seen from
    // the last touch the approach lies along X; from the first it would be (4, 4, 0), halfway
    // between X and Y.
    struct Case {
        const char* name;
        std::vector<Vec3> pts;
        bool probed;
        Vec3 approach;
        int16_t axisBefore, axis;
        Vec3 stored;
        float spread;
    } cases[] = {
        {"one point without probe", {{3, 4, 5}}, false, {}, 2, 2, {3, 4, 5}, 0},
        {"approach at larger X", {{10, 4, 5}}, true, {15, 4, 5}, 2, 1, {9, 4, 5}, 0},
        {"approach at smaller X", {{10, 4, 5}}, true, {5, 4, 5}, 2, 1, {11, 4, 5}, 0},
        {"approach straight up", {{10, 4, 5}}, true, {10, 4, 9}, 1, 3, {10, 4, 4}, 0},
        {"three touches, approach at larger X",
         {{10.0, 1, 2}, {10.2, 3, 2}, {10.1, 5, 2}},
         true,
         {14, 5, 2},
         2,
         1,
         {9.1, 0, 0},
         0.2f},
        {"three touches without probe on the earlier Y",
         {{1, 7.0, 2}, {2, 7.3, 2}, {3, 7.2, 2}},
         false,
         {},
         2,
         2,
         {0, 7.1666665, 0},
         0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cycle.State().CurMeasuCode = "112";
        ks.MeasuPtCount = static_cast<int16_t>(c.pts.size());
        for (size_t i = 0; i < c.pts.size(); ++i) {
            auto& r = ks.PointBuf[i + 1];
            r.V1 = static_cast<float>(c.pts[i].x), r.V2 = static_cast<float>(c.pts[i].y),
            r.V3 = static_cast<float>(c.pts[i].z);
        }
        // The mark is cleared first, so only cases with an approach point count as probed and the
        // rest are stored without compensation.
        cs.ProbeTouched = false;
        if (c.probed) ApproachAt(c.approach);
        // The axis from before matters in the unprobed cases, where no approach direction can
        // choose one: the three touches without probe are averaged along Y because 2 was set here.
        edgeHost.CompensationAxis = c.axisBefore;
        // Starts at a value that means neither success nor failure, so the 0 checked below must
        // have been written by the finish.
        int16_t flag = 5;
        commands::CalEdgeMeasu(cycle, flag);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(edgeHost.CompensationAxis, c.axis);
        const auto& r = ks.ElemStack[1];
        EXPECT_EQ(r.Type, "PT");
        EXPECT_NEAR(r.V1, c.stored.x, 1e-5);
        EXPECT_NEAR(r.V2, c.stored.y, 1e-5);
        EXPECT_NEAR(r.V3, c.stored.z, 1e-5);
        EXPECT_NEAR(r.V4, c.spread, 1e-5);
        EXPECT_FALSE(cs.ProbeTouched);
    }
    // The compensated touches stay in the buffer (work = machine here).
    EXPECT_TRUE(prompt.shown.empty());
}

// An approach point equal to the touch gives no direction, so no axis or side can be chosen. The
// finish has to fail before it changes the stack or the axis.
TEST_F(EdgeFixture, EdgeApproachOnTheTouchPointFailsAndStoresNothing) {
    cycle.State().ProbeDia = 2;
    ks.ElemStack[1].Type = "CI";
    Put("112", {{10, 4, 5}});
    ApproachAt({10, 4, 5});
    int16_t flag = 0;
    commands::CalEdgeMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(ks.ElemStack[1].Type, "CI");
    EXPECT_EQ(Shown(), std::vector<std::string>{"M372"});
    EXPECT_EQ(edgeHost.CompensationAxis, 1);
}

// Without an edge host the axis chosen for one touch lasts for that touch only, and the next
// measurement starts from X again.
TEST_F(EdgeFixture, EdgeChoiceIsKeptOnlyByAHostThatHoldsIt) {
    CycleReach::SetHost(cycle, host);
    cycle.SetEdgeHost(nullptr); // no axis dialog: X every time
    cycle.State().ProbeDia = 2;
    Put("112", {{10, 4, 5}});
    ApproachAt({10, 4, 9});
    // ApproachAt installs its callback in edgeHost, but the cycle now asks host, so the callback
    // is copied over.
    host.approach = edgeHost.approach;
    int16_t flag = 0;
    commands::CalEdgeMeasu(cycle, flag);
    EXPECT_NEAR(ks.ElemStack[1].V3, 4, 1e-6); // Z chosen for this touch
    // No approach is set for these two points, so the axis has to come from what was kept. X gives
    // the mean (1 + 2) / 2 = 1.5; a kept Z would have given 2 in V3.
    Put("112", {{1, 7, 2}, {2, 9, 2}});
    commands::CalEdgeMeasu(cycle, flag);
    EXPECT_NEAR(ks.ElemStack[1].V1, 1.5, 1e-6); // X again: nothing kept
    EXPECT_EQ(ks.ElemStack[1].V2, 0);
}

// ---------------------------------------------------------- circle end face

TEST_F(EdgeFixture, CircleEndFaceWorkedCases) {
    struct Case {
        const char* name;
        int16_t plane;
        Vec3 taken;
        bool probed;
        Vec3 approach;
        Vec3 stored;
    } cases[] = {
        {"no probe X-Y", 1, {12, 0, 7}, false, {}, {12, 0, 0}},
        {"no probe Y-Z", 2, {3, 12, 4}, false, {}, {0, 12, 4}},
        {"no probe Z-X", 3, {3, 12, 4}, false, {}, {3, 0, 4}},
        {"no probe at the origin", 1, {0, 0, 3}, false, {}, {0, 0, 0}},
        // Moving outwards (theta 0): the contact is r further out.
        {"outwards", 1, {12, 0, 0}, true, {10, 0, 0}, {13, 0, 0}},
        // Moving inwards (theta 180): r further in.
        {"inwards", 1, {12, 0, 0}, true, {14, 0, 0}, {11, 0, 0}},
        {"inwards Y-Z", 2, {0, 0, 12}, true, {0, 0, 14}, {0, 0, 11}},
    };
    cycle.State().ProbeDia = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ks.WorkPlane = c.plane;
        Put("113", {c.taken});
        cs.ProbeTouched = false;
        if (c.probed) ApproachAt(c.approach);
        int16_t flag = 5;
        commands::CalCircleEndMeasu(cycle, flag);
        ASSERT_EQ(flag, 0);
        const auto& r = ks.ElemStack[1];
        EXPECT_EQ(r.Type, "PT");
        EXPECT_NEAR(r.V1, c.stored.x, 1e-5);
        EXPECT_NEAR(r.V2, c.stored.y, 1e-5);
        EXPECT_NEAR(r.V3, c.stored.z, 1e-5);
        // A single point has no spread, so V4 has to be 0 whatever the case.
        EXPECT_EQ(r.V4, 0);
        EXPECT_FALSE(cs.ProbeTouched);
    }
    EXPECT_TRUE(prompt.shown.empty());
}

// The approach is square to the radius here, so the contact is moved neither straight outwards nor
// straight inwards, and the result has a part along the radius and one across it.
TEST_F(EdgeFixture, CircleEndFaceSidewaysApproachLandsOnTheDefinedContact) {
    cycle.State().ProbeDia = 2; // r = 1
    Put("113", {{10, 0, 0}});
    ApproachAt({10, -3, 0}); // moving along +Y at the point: theta 90
    int16_t flag = 0;
    commands::CalCircleEndMeasu(cycle, flag);
    ASSERT_EQ(flag, 0);
    // h = sqrt(R^2 - r^2) sqrt(1 - r/R) along the radius, r sqrt(1 - r/R) across.
    const double k = std::sqrt(1 - 0.1), h = std::sqrt(99.0) * k;
    EXPECT_NEAR(ks.ElemStack[1].V1, h, 1e-4);
    EXPECT_NEAR(ks.ElemStack[1].V2, k, 1e-4);
}

// Each case removes something the compensation needs. A diameter of 4 gives a radius of 2 for a
// point only 1 from the origin, and an approach at (0, 0, 5) falls on the origin once projected. A
// second point is refused with a message of its own.
TEST_F(EdgeFixture, CircleEndFaceFailures) {
    struct Case {
        const char* name;
        std::vector<Vec3> pts;
        Vec3 approach;
        float dia;
        const char* message;
    } cases[] = {
        {"radius larger than the point's distance", {{1, 0, 0}}, {3, 0, 0}, 4, "M372"},
        {"approach at the plane's origin", {{12, 0, 0}}, {0, 0, 5}, 2, "M372"},
        {"taken point at the origin", {{0, 0, 0}}, {3, 0, 0}, 2, "M372"},
        {"two points", {{12, 0, 0}, {13, 0, 0}}, {14, 0, 0}, 2, "M569"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        ks.ElemStack[1] = {};
        // An element put there beforehand shows that a failed finish leaves the top of the stack
        // alone.
        ks.ElemStack[1].Type = "LI";
        cycle.State().ProbeDia = c.dia;
        // Sets the command code only. The cases hold vectors, which Put does not accept, so the
        // count and the slots are filled in below.
        Put("113", std::initializer_list<Vec3>{});
        ks.MeasuPtCount = static_cast<int16_t>(c.pts.size());
        for (size_t i = 0; i < c.pts.size(); ++i) {
            auto& r = ks.PointBuf[i + 1];
            r.V1 = static_cast<float>(c.pts[i].x), r.V2 = static_cast<float>(c.pts[i].y),
            r.V3 = static_cast<float>(c.pts[i].z);
        }
        ApproachAt(c.approach);
        int16_t flag = 0;
        commands::CalCircleEndMeasu(cycle, flag);
        EXPECT_EQ(flag, -1);
        EXPECT_EQ(ks.ElemStack[1].Type, "LI");
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
    }
}

// ------------------------------------------------------- projected end face

TEST_F(EdgeFixture, ProjectedEndFaceWorkedCases) {
    // Each component of a unit vector at 45 degrees, about 0.7071. In the 45 degree case a radius
    // of 1 moves (5, 6) away from the approach at (7, 4) to about (4.2929, 6.7071).
    const float s = static_cast<float>(std::sqrt(0.5));
    struct Case {
        const char* name;
        kernel::ElemRecord prev;
        Vec3 taken;
        bool probed;
        Vec3 approach;
        Vec3 stored;
    } cases[] = {
        {"no probe, any previous element", {"PL"}, {5, 6, 7}, false, {}, {5, 6, 0}},
        {"line along X, approach below",
         {"LI", 0, 0, 0, 1, 0, 0},
         {5, 6, 7},
         true,
         {5, 2, 7},
         {5, 7, 0}},
        {"line along Y, approach to the right",
         {"LI", 0, 0, 0, 0, 1, 0},
         {5, 6, 7},
         true,
         {9, 6, 7},
         {4, 6, 0}},
        {"line at 45 degrees",
         {"LI", 0, 0, 0, s, s, 0},
         {5, 6, 0},
         true,
         {7, 4, 0},
         {5 - s, 6 + s, 0}},
        {"circle of radius 10 about the origin",
         {"CI", 0, 0, 0, 0, 0, 0, 20},
         {12, 0, 3},
         true,
         {30, 30, 3},
         {11, 0, 0}},
        {"arc, approach not looked at", {" AR", 0, 0, 0}, {12, 0, 0}, true, {-5, 0, 0}, {11, 0, 0}},
    };
    // Gives the arc row its type. The index is the row's position in the table, so a row added
    // before it has to change this number as well.
    cases[5].prev.Type = "AR";
    cycle.State().ProbeDia = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, because the finish before it has stored its own point in slot 1, and
        // a point is not accepted as the reference of a probed end face.
        ks.ElemStack[1] = c.prev;
        Put("115", {c.taken});
        cs.ProbeTouched = false;
        if (c.probed) ApproachAt(c.approach);
        int16_t flag = 5;
        commands::CalProjEndMeasu(cycle, flag);
        ASSERT_EQ(flag, 0);
        const auto& r = ks.ElemStack[1];
        EXPECT_EQ(r.Type, "PT");
        EXPECT_NEAR(r.V1, c.stored.x, 1e-5);
        EXPECT_NEAR(r.V2, c.stored.y, 1e-5);
        EXPECT_NEAR(r.V3, c.stored.z, 1e-5);
        EXPECT_FALSE(cs.ProbeTouched);
    }
    EXPECT_TRUE(prompt.shown.empty());
}

// With a probe touch, only lines, circles and arcs can serve as reference, and other types are
// refused with M485. The two circle cases get past that check and fail in the computation with
// M372.
TEST_F(EdgeFixture, ProjectedEndFaceRefusesOtherElementsAndFailsOnFaults) {
    cycle.State().ProbeDia = 2;
    struct Case {
        const char* name;
        const char* prevType;
        Vec3 taken;
        const char* message;
    } cases[] = {
        {"plane", "PL", {5, 6, 0}, "M485"},
        {"point", "PT", {5, 6, 0}, "M485"},
        {"empty stack", "", {5, 6, 0}, "M485"},
        {"circle centre under the point", "CI", {0, 0, 0}, "M372"},
        {"point one radius from the centre", "CI", {1, 0, 0}, "M372"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        // An empty record has its centre at the origin. The point (0, 0, 0) then has no direction
        // to the centre, and (1, 0, 0) with radius 1 would land on the centre itself.
        ks.ElemStack[1] = {};
        ks.ElemStack[1].Type = c.prevType;
        Put("115", {c.taken});
        ApproachAt({20, 20, 0});
        int16_t flag = 0;
        commands::CalProjEndMeasu(cycle, flag);
        EXPECT_EQ(flag, -1);
        EXPECT_EQ(ks.ElemStack[1].Type, c.prevType);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
    }
}

TEST_F(EdgeFixture, ProjectedEndFaceWithSeveralPointsStoresTheMeanInMachineCoordinates) {
    // Three different origin values, so an origin that is left out or applied to the wrong axis
    // shows in the result.
    ks.WcsOrgX = 100, ks.WcsOrgY = 50, ks.WcsOrgZ = 10;
    ks.ElemStack[1].Type = "LI";
    ks.ElemStack[1].V4 = 1;
    edgeHost.CompensationAxis = 2;
    Put("115", {{101, 57, 12}, {104, 58, 13}});
    int16_t flag = 0;
    commands::CalProjEndMeasu(cycle, flag);
    ASSERT_EQ(flag, 0);
    const auto& r = ks.ElemStack[1];
    // Work (0, 7.5, 0): machine (100, 57.5, 10).
    EXPECT_NEAR(r.V1, 100, 1e-5);
    EXPECT_NEAR(r.V2, 57.5, 1e-5);
    EXPECT_NEAR(r.V3, 10, 1e-5);
    EXPECT_NEAR(r.V4, 1, 1e-5);
    // An arc is refused with several points.
    ks.ElemStack[1].Type = "AR";
    Put("115", {{101, 57, 12}, {104, 58, 13}});
    commands::CalProjEndMeasu(cycle, flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"M485"});
}

// --------------------------------------------------------------- space line

TEST_F(EdgeFixture, SpaceLineWorkedCases) {
    cycle.Set_MeasuNo(7);
    Put("122", {{0, 0, 0}, {10, 10, 10}});
    int16_t flag = 5;
    commands::CalSpaceLineMeasu(cycle, flag);
    ASSERT_EQ(flag, 0);
    auto r = ks.ElemStack[1];
    EXPECT_EQ(r.Type, "LI");
    EXPECT_EQ(r.V1, 0);
    EXPECT_NEAR(r.V4, 0.57735, 1e-5);
    EXPECT_NEAR(r.V5, 0.57735, 1e-5);
    EXPECT_NEAR(r.V6, 0.57735, 1e-5);
    // The distance between the two points: 10 times the square root of 3. With two points there is
    // no scatter, so V8 is 0.
    EXPECT_NEAR(r.V7, 17.3205, 1e-4);
    EXPECT_EQ(r.V8, 0);
    EXPECT_EQ(r.RingNo, 7); // ring slot written like every other finish
    EXPECT_EQ(cycle.State().MeasuRingNo, 7);
    EXPECT_EQ(cycle.Model().pnlPointCount, 2); // armed again

    // Points about a line along (1, 1, 1)/sqrt3: the middle ones off by
    // +-0.1 at right angles at the same place; the second is beyond the last
    // along the line.
    const double u = 1 / std::sqrt(3.0);
    // Has length 0.1 and is square to (1, 1, 1), so a point moved by it keeps its place along the
    // line.
    const Vec3 off{0.1 / std::sqrt(2.0), -0.1 / std::sqrt(2.0), 0};
    // The first argument is the distance along the line, the second the number of offsets to the
    // side: at(5, 1) lies 5 along and 0.1 off.
    auto at = [&](double s, double k) {
        return Vec3{s * u + k * off.x, s * u + k * off.y, s * u + k * off.z};
    };
    // Taken before the fit so that the check below shows the work system unchanged, value for
    // value.
    const auto wcsBefore = Wcs();
    // The two points at 5 lie on opposite sides, so they do not tilt the fitted line. They stand
    // 0.1 from it on either side, which makes the scatter 0.2.
    Put("122", {at(0, 0), at(12, 0), at(5, 1), at(5, -1), at(10, 0)});
    commands::CalSpaceLineMeasu(cycle, flag);
    ASSERT_EQ(flag, 0);
    r = ks.ElemStack[1];
    EXPECT_NEAR(r.V4, u, 1e-4);
    EXPECT_NEAR(r.V5, u, 1e-4);
    EXPECT_NEAR(r.V6, u, 1e-4);
    // The point at 12 comes second and the last one lies at 10, so the span from first to last
    // would give only 10.
    EXPECT_NEAR(r.V7, 12, 1e-3); // farthest from the first point, not the span
    EXPECT_NEAR(r.V8, 0.2, 1e-3);
    EXPECT_NEAR(r.V1, 0, 1e-3); // foot of the first point
    EXPECT_EQ(Wcs(), wcsBefore);
    // The buffer must still hold the third point as it was put in, not a value turned into the
    // coordinates of the fit.
    EXPECT_NEAR(ks.PointBuf[3].V1, at(5, 1).x, 1e-5); // the points as taken
}

// Points without any scatter, where the direction has to run from the first point towards the far
// end. The downward line therefore gives (0, 0, -1) and not (0, 0, 1).
TEST_F(EdgeFixture, SpaceLineOfPointsExactlyOnALine) {
    struct Case {
        const char* name;
        std::vector<Vec3> pts;
        Vec3 dir;
        // Distance from the first point to the farthest. When first and last coincide at (1, 1,
        // 1), the middle point at Y = 4 supplies both the direction and the length of 3, whereas
        // the line command 121 fails on such points.
        float length;
    } cases[] = {
        {"on a machine axis", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, {1, 0, 0}, 10},
        {"along the work Z axis, downwards", {{2, 3, 10}, {2, 3, 5}, {2, 3, 0}}, {0, 0, -1}, 10},
        {"first and last point equal", {{1, 1, 1}, {1, 4, 1}, {1, 1, 1}}, {0, 1, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cycle.State().CurMeasuCode = "122";
        ks.MeasuPtCount = static_cast<int16_t>(c.pts.size());
        for (size_t i = 0; i < c.pts.size(); ++i) {
            auto& p = ks.PointBuf[i + 1];
            p.V1 = static_cast<float>(c.pts[i].x), p.V2 = static_cast<float>(c.pts[i].y),
            p.V3 = static_cast<float>(c.pts[i].z);
        }
        int16_t flag = 0;
        commands::CalSpaceLineMeasu(cycle, flag);
        ASSERT_EQ(flag, 0);
        const auto& r = ks.ElemStack[1];
        EXPECT_NEAR(r.V1, c.pts[0].x, 1e-5);
        EXPECT_NEAR(r.V2, c.pts[0].y, 1e-5);
        EXPECT_NEAR(r.V3, c.pts[0].z, 1e-5);
        EXPECT_NEAR(r.V4, c.dir.x, 1e-6);
        EXPECT_NEAR(r.V5, c.dir.y, 1e-6);
        EXPECT_NEAR(r.V6, c.dir.z, 1e-6);
        EXPECT_NEAR(r.V7, c.length, 1e-5);
        EXPECT_NEAR(r.V8, 0, 1e-5);
    }
}

// Equal points give no direction, with two points as well as with more. The failure must show one
// message and leave no trace in the stack, the buffer or the work system.
TEST_F(EdgeFixture, SpaceLineFailuresLeaveBufferAndWorkSystem) {
    // The origin is moved away from 0, so a work system that was reset instead of restored would
    // be noticed.
    ks.WcsOrgX = 1, ks.WcsXL = 1;
    struct Case {
        const char* name;
        std::vector<Vec3> pts;
    } cases[] = {
        {"two equal points", {{1, 2, 3}, {1, 2, 3}}},
        {"three equal points", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        ks.ElemStack[1] = {};
        cycle.State().CurMeasuCode = "122";
        ks.MeasuPtCount = static_cast<int16_t>(c.pts.size());
        for (size_t i = 0; i < c.pts.size(); ++i) {
            auto& p = ks.PointBuf[i + 1];
            p.V1 = static_cast<float>(c.pts[i].x), p.V2 = static_cast<float>(c.pts[i].y),
            p.V3 = static_cast<float>(c.pts[i].z);
        }
        // A copy of the whole buffer, so the comparison at the end also covers slots beyond the
        // points used.
        const auto before = ks.PointBuf;
        const auto wcs = Wcs();
        int16_t flag = 0;
        commands::CalSpaceLineMeasu(cycle, flag);
        EXPECT_EQ(flag, -1);
        EXPECT_EQ(ks.ElemStack[1].Type, "");
        EXPECT_EQ(Shown(), std::vector<std::string>{"M372"});
        EXPECT_EQ(Wcs(), wcs);
        EXPECT_TRUE(ks.PointBuf == before);
    }
}

// ----------------------------------------------------------------- step line

TEST_F(EdgeFixture, FailedStepLineIsNeitherStoredNorReported) {
    Ini("SETMEASU", "123", "2");
    Start("123");
    // Set after Start, so the mark is in place when the points come in; it must still be on top
    // once the finish has failed.
    ks.ElemStack[1].Type = "CI";
    Feed(5, 5, 0);
    Feed(5, 5, 0); // the two points coincide
    EXPECT_EQ(ks.ElemStack[1].Type, "CI");
    EXPECT_EQ(edgeHost.Count("Report"), 0);
    EXPECT_EQ(edgeHost.Count("AutoStoreElem"), 0);
}

// ------------------------------------------------------ on the simulated part

namespace {

// Work system = machine system; the readings less the offsets are machine
// coordinates, so a true position p reads as p - offset.
struct EdgeOnMachine : EdgeFixture {
    // Nonzero and different for each axis, so an offset that is missed or mixed up gives an error
    // far above the tolerance.
    static constexpr float kOffX = 1.5f, kOffY = -2.0f, kOffZ = 0.25f;
    EdgeOnMachine() {
        UseWordCard();
        cs.PosiOffsetX = kOffX, cs.PosiOffsetY = kOffY, cs.PosiOffsetZ = kOffZ;
        // The radius used for compensation comes from the simulated probe itself, so the two
        // cannot drift apart.
        cycle.State().ProbeDia = static_cast<float>(machine.Probe().tipDiameter);
        // The wait window: the stage backed off the part to where the touch
        // started from is the approach point.
        edgeHost.approach = [this](kernel::ElemRecord& a) {
            // The stage really moves back before the counters are read, so the approach point
            // comes from a scale reading less the offsets, as machine coordinates do.
            machine.SetPosition(from_);
            float x, y, z;
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            a.V1 = x - cs.PosiOffsetX, a.V2 = y - cs.PosiOffsetY, a.V3 = z - cs.PosiOffsetZ;
            cs.ProbeTouched = false;
        };
    }
    // Start of the current touch, read by the approach callback. It has to be set before the touch
    // begins, because the finish may ask for it while the touch is still being polled.
    Vec3 from_;
    // Here dir is the direction of travel towards the part. Tick is handed in so that the polling
    // code sees the stage during the movement.
    void TouchFrom(Vec3 from, Vec3 dir) {
        from_ = from;
        testhands::TouchFrom(machine, clock, 30, from, dir, [this] { Tick(); });
    }
    double r() const { return machine.Probe().tipDiameter / 2; }
};

// The scale reads to 0.001 mm; the tip centre is latched at the reading.
constexpr double kTol = 2e-3;

} // namespace

TEST_F(EdgeOnMachine, EdgePointOfTheRightFaceAndOfTheTopFace) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Start("112");
    TouchFrom({plate.max.x + 5, 100, -10}, {-1, 0, 0});
    ASSERT_EQ(edgeHost.Count("Report"), 1);
    EXPECT_EQ(edgeHost.CompensationAxis, 1);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "PT");
    // The tip centre stops one radius outside the face. Adding the offset back gives a part
    // coordinate, which must match the face with the radius already taken off.
    EXPECT_NEAR(r.V1 + kOffX, plate.max.x, kTol); // on the face, not the tip centre
    EXPECT_NEAR(r.V2 + kOffY, 100, kTol);

    // No second Start is needed, since the command has armed itself again. Coming down from above
    // switches the axis from X to Z.
    TouchFrom({120, 100, 5}, {0, 0, -1});
    ASSERT_EQ(edgeHost.Count("Report"), 2);
    EXPECT_EQ(edgeHost.CompensationAxis, 3);
    EXPECT_NEAR(ks.ElemStack[1].V3 + kOffZ, plate.max.z, kTol);
}

// Command 113 compensates along the radius from the work origin, so the origin is first moved onto
// the boss axis.
TEST_F(EdgeOnMachine, CircleEndFaceOfTheBossAboutTheWorkOrigin) {
    const auto& boss = *truth::Boss(machine.Workpiece(), "boss1");
    // Work origin on the boss axis, at its top.
    ks.WcsOrgX = static_cast<float>(boss.cx) - kOffX;
    ks.WcsOrgY = static_cast<float>(boss.cy) - kOffY;
    ks.WcsOrgZ = static_cast<float>(boss.zTop) - kOffZ;
    Start("113");
    const double R = boss.diameter / 2;
    // Touched from outside at 30 degrees round the boss, moving inwards.
    const double a = 30 * kPi / 180;
    const Vec3 from{boss.cx + (R + 5) * std::cos(a), boss.cy + (R + 5) * std::sin(a), 5};
    TouchFrom(from, {-std::cos(a), -std::sin(a), 0});
    ASSERT_EQ(edgeHost.Count("Report"), 1);
    const auto& p = ks.ElemStack[1];
    ASSERT_EQ(p.Type, "PT");
    EXPECT_NEAR(p.V1 + kOffX, boss.cx + R * std::cos(a), kTol);
    EXPECT_NEAR(p.V2 + kOffY, boss.cy + R * std::sin(a), kTol);
    // The touch was made at height 5, but the stored point lies in the plane of the origin, so its
    // Z must not depend on that height.
    EXPECT_NEAR(p.V3, ks.WcsOrgZ, 1e-5); // in the working plane through the origin
}

TEST_F(EdgeOnMachine, ProjectedEndFaceAgainstTheFrontEdgeLine) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Start("121");
    TouchFrom({80, plate.min.y - 5, -10}, {0, 1, 0});
    TouchFrom({200, plate.min.y - 5, -10}, {0, 1, 0});
    ASSERT_EQ(ks.ElemStack[1].Type, "LI");
    // The line just measured is now on top of the stack and serves as the reference for the end
    // face. An element measured in between would take its place.
    Start("115");
    TouchFrom({140, plate.min.y - 5, -12}, {0, 1, 0});
    const auto& p = ks.ElemStack[1];
    ASSERT_EQ(p.Type, "PT");
    // The probe comes from smaller Y, so the contact lies one radius further on, at the plate's
    // front face.
    EXPECT_NEAR(p.V2 + kOffY, plate.min.y, kTol);
    EXPECT_NEAR(p.V1 + kOffX, 140, kTol);
    EXPECT_EQ(p.V3, 0); // projected on the X-Y plane through the work origin
}

// A line in space runs through the tip centres as they were read. The touches therefore keep their
// height above the face, and the finish never asks from which side they came.
TEST_F(EdgeOnMachine, SpaceLineAlongTheTopOfThePlateEdge) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Start("122");
    // Tip centres one radius above the top face, 3 mm in from the front edge.
    TouchFrom({70, plate.min.y + 3, 5}, {0, 0, -1});
    TouchFrom({230, plate.min.y + 3, 5}, {0, 0, -1});
    ASSERT_EQ(edgeHost.Count("Report"), 1);
    const auto& l = ks.ElemStack[1];
    ASSERT_EQ(l.Type, "LI");
    EXPECT_NEAR(l.V4, 1, 1e-6);
    EXPECT_NEAR(l.V5, 0, 1e-5);
    EXPECT_NEAR(l.V6, 0, 1e-5);
    // The distance between the touches at X = 70 and X = 230.
    EXPECT_NEAR(l.V7, 160, kTol);
    EXPECT_NEAR(l.V3 + kOffZ, plate.max.z + r(), kTol); // no probe radius applied
    EXPECT_EQ(edgeHost.approachWaits, 0);               // no approach point for a line in space
}
