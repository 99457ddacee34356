/*
 * Checks the kernel's measured items against values worked out by hand, from plane angles and
 * distances to extents and the relations NN and VT. A test loads one or two element records into
 * ElemStack, sets the working plane or panel texts, calls an item function and reads its output
 * argument. That kernel state is shared, and some functions also leave points in WorkPt and
 * PointBuf, which are checked too. Many outputs are seeded with an impossible value, so writing
 * nothing can be told from writing zero. Small fakes stand in for the graph and the tolerance
 * dialog and record what they were asked to do.
 */
#include "TempHome.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Solver.h"
#include "kernel/Tolerance.h"
#include "kernel/items/AngleDistItems.h"
#include "kernel/items/ExtentItems.h"
#include "kernel/items/LinePairDist.h"
#include "platform/basic/Pi.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kernel;
using namespace kernel::items;

namespace {
// Floats just below 2pi lie about 4.8e-7 apart, so this allows an angle near a full turn to be off
// by roughly four steps.
constexpr float kTol = 2e-6f;

// V1 to V3 take the point and V4 to V6 the direction or normal. Lengths and extents sit in later
// fields that depend on the type, so tests that need them set them afterwards.
ElemRecord Rec(const char* type, float x, float y, float z, float l = 0, float m = 0, float n = 0) {
    ElemRecord r;
    r.Type = type;
    r.V1 = x, r.V2 = y, r.V3 = z, r.V4 = l, r.V5 = m, r.V6 = n;
    return r;
}

// A work-coordinate (x, y, z) whose in-plane pair is (u, v) and normal
// coordinate w for the given working plane.
std::array<float, 3> FromPlane(int16_t plane, float u, float v, float w = 0) {
    // The axes are rotated cyclically, which keeps (u, v, w) right-handed in each plane. For plane
    // 3, u = 3 and v = 4 give (4, 0, 3): u lands on Z and v on X. Plane 4 falls to the default and
    // is laid out like plane 1.
    switch (plane) {
    case 2:
        return {w, u, v};
    case 3:
        return {v, w, u};
    default:
        return {u, v, w};
    }
}

// Point and direction both get a normal coordinate of 0, so the element lies wholly in the working
// plane and one table of (u, v) cases serves several planes.
ElemRecord InPlaneRec(int16_t plane, const char* type, float pu, float pv, float du = 0,
                      float dv = 0) {
    auto p = FromPlane(plane, pu, pv);
    auto d = FromPlane(plane, du, dv);
    return Rec(type, p[0], p[1], p[2], d[0], d[1], d[2]);
}

// The test framework builds a new fixture for each test, so changes to ks or panel do not reach
// the next test. Within one test they do persist from case to case, which is why the loops set the
// plane and records again.
struct ItemsFixture : ::testing::Test {
    TempHome home; // CalAddF comes from the settings file
    KernelState ks;
    MeasuPanelState panel;
    // Items read the element at subscript 1, and pair items also the one at subscript 2. Leaving
    // out r2 stores a blank record there, so nothing from an earlier case remains.
    void Set(const ElemRecord& r1, const ElemRecord& r2 = {}) {
        ks.ElemStack[1] = r1;
        ks.ElemStack[2] = r2;
    }
    // The line-pair distance of the two records set, by mode: 1 point to
    // line, 2 minimum, 3 maximum, 4 average, 0 none chosen.
    float LinePair(int mode, int16_t& kind) {
        // A fresh panel leaves exactly the one option of this mode set, or none for mode 0. The 99
        // shows up in the caller's check if no distance is written, and kind is seeded by the
        // caller for the same reason.
        MeasuPanelState p;
        p.OptPL = mode == 1, p.OptMin = mode == 2, p.OptMax = mode == 3, p.OptAvg = mode == 4;
        float out = 99;
        CalLinePairDist(ks, p, out, kind);
        return out;
    }
};

} // namespace

// ---- angles and distances ---------------------------------------------------

TEST_F(ItemsFixture, PositionAngleOfItemsAAndBInEveryPlane) {
    // The last two cases straddle a rounding limit. 2pi - 1e-7 rounds to the float 6.2831850,
    // still below a full turn, but 2pi - 1e-8 would round up to 6.2831855. That second angle must
    // therefore come back as 0 to keep the range at 0 up to, but not including, 2pi.
    struct Case {
        const char* name;
        float u, v;
        double expected;
    } cases[] = {
        {"on negative u axis", -1, 0, platform::basic::kPi},
        {"on negative v axis", 0, -2, 3 * platform::basic::kPi / 2},
        {"at the origin", 0, 0, 0},
        {"fourth quadrant", 1, -1, 7 * platform::basic::kPi / 4},
        {"first quadrant", 1, 1, platform::basic::kPi / 4},
        {"on positive v axis", 0, 3, platform::basic::kPi / 2},
        {"third quadrant", -1, -1, 5 * platform::basic::kPi / 4},
        {"just below the u axis stays below 2pi", 1, -1e-7f, 2 * platform::basic::kPi - 1e-7},
        {"a hair below the u axis is on it", 1, -1e-8f, 0},
    };
    for (int16_t plane : {1, 2, 3, 4}) {
        ks.WorkPlane = plane;
        for (const auto& c : cases) {
            Set(InPlaneRec(plane, "CI", c.u, c.v));
            float a = -1, b = -1;
            CalItemA(ks, a);
            CalItemB(ks, b);
            EXPECT_NEAR(a, c.expected, kTol) << c.name << " plane " << plane;
            // For a position both items take the angle of record 1, so they must agree to the last
            // bit and not just within the tolerance.
            EXPECT_EQ(a, b) << c.name;
            // As a float this literal is the value nearest to 2pi, so a result that had been
            // rounded up to a full turn would fail here.
            EXPECT_LT(a, 6.2831853f) << c.name;
            // The shared work point is left holding the in-plane pair and 0.
            EXPECT_EQ(ks.WorkPtX, c.u);
            EXPECT_EQ(ks.WorkPtY, c.v);
            EXPECT_EQ(ks.WorkPtZ, 0.0f);
        }
    }
}

TEST_F(ItemsFixture, ItemAOfALineAndItemBLeavesItAlone) {
    // A line's direction angle, 0..2pi like a position's angle.
    struct Case {
        float du, dv;
        double expected;
    } cases[] = {{1, 1, platform::basic::kPi / 4},
                 {-1, 1, 3 * platform::basic::kPi / 4},
                 {-1, -1, 5 * platform::basic::kPi / 4},
                 {1, -1, 7 * platform::basic::kPi / 4},
                 {0, 1, platform::basic::kPi / 2},
                 {0, -1, 3 * platform::basic::kPi / 2},
                 {1, 0, 0}};
    for (const char* type : {"LI", "CY"}) {
        for (const auto& c : cases) {
            // The point (5, 5) itself lies at pi/4, so every case but the first would fail if the
            // angle were taken from the position instead of the direction.
            Set(InPlaneRec(1, type, 5, 5, c.du, c.dv));
            float a = 0;
            CalItemA(ks, a);
            EXPECT_NEAR(a, c.expected, 4e-6) << type << " (" << c.du << ", " << c.dv << ")";
            // B has no meaning for a line or a cylinder. The seed of 42 must survive, which shows
            // that the output is left unwritten and not set to 0.
            float b = 42;
            CalItemB(ks, b);
            EXPECT_EQ(b, 42.0f) << type;
        }
    }
}

TEST_F(ItemsFixture, DistanceItemL) {
    // A point or circle gives its distance from the origin. The other types give |pu * dv - pv *
    // du| divided by the direction's length, so the direction need not be a unit vector: (0, 2)
    // along (1, 1) gives 2 / sqrt(2) = sqrt(2). A plane's normal enters in the place of the
    // direction, hence 3 for normal (0, 1) at (3, 4).
    struct Case {
        const char* name;
        const char* type;
        float pu, pv, du, dv;
        float expected;
    } cases[] = {
        {"point", "PT", 3, 4, 0, 0, 5},
        {"line along first axis", "LI", 3, 4, 1, 0, 4},
        {"line along second axis", "LI", 3, 4, 0, 1, 3},
        {"line through the origin", "LI", 0, 0, 1, 1, 0},
        {"oblique line", "LI", 0, 2, 1, 1, std::sqrt(2.0f)},
        {"cylinder", "CY", -3, 4, 0, 1, 3},
        {"plane uses its normal", "PL", 3, 4, 0, 1, 3},
        {"circle ignores direction", "CI", 3, 4, 0, 1, 5},
    };
    for (int16_t plane : {1, 2, 3}) {
        ks.WorkPlane = plane;
        for (const auto& c : cases) {
            Set(InPlaneRec(plane, c.type, c.pu, c.pv, c.du, c.dv));
            float l = -1;
            CalItemL(ks, l);
            EXPECT_NEAR(l, c.expected, kTol) << c.name << " plane " << plane;
        }
    }
}

TEST_F(ItemsFixture, WorkCoordinateSystemIsApplied) {
    // Work system: origin (100, 50, 0), X axis along machine Y.
    ks.WcsOrgX = 100, ks.WcsOrgY = 50;
    // With Z unchanged, work Y then points along machine -X. Machine (100, 53) is offset (0, 3)
    // from the origin, which is 3 along work X, and (96, 50) is offset (-4, 0), which is 4 along
    // work Y.
    ks.WcsXL = 0, ks.WcsXM = 1, ks.WcsXN = 0;
    Set(Rec("CI", 100, 53, 0)); // work (3, 0)
    float a = -1, l = -1;
    CalItemA(ks, a);
    CalItemL(ks, l);
    EXPECT_NEAR(a, 0, kTol);
    EXPECT_NEAR(l, 3, kTol);
    Set(Rec("CI", 96, 50, 0)); // work (0, 4)
    CalItemA(ks, a);
    EXPECT_NEAR(a, platform::basic::kPi / 2, kTol);
}

// AD is the angle of record 1 minus that of record 2, with 2pi added once if the result is
// negative. A line counts here with its slope, which may be negative: direction (1, -1) is -pi/4.
// Against a circle at 15pi/8 that makes -17pi/8, and one added turn leaves -pi/8, still below
// zero.
TEST_F(ItemsFixture, AngleDifferenceAD) {
    struct Case {
        const char* name;
        ElemRecord r1, r2;
        double expected;
    } cases[] = {
        {"crossing lines", InPlaneRec(1, "LI", 0, 0, 1, 1), InPlaneRec(1, "LI", 0, 0, 1, -1),
         platform::basic::kPi / 2},
        {"line along v against line along u", InPlaneRec(1, "LI", 0, 0, 0, 1),
         InPlaneRec(1, "LI", 0, 0, 1, 0), platform::basic::kPi},
        {"2pi added when negative", InPlaneRec(1, "CI", std::cos(0.1f), std::sin(0.1f)),
         InPlaneRec(1, "CI", std::cos(0.3f), std::sin(0.3f)), 2 * platform::basic::kPi - 0.2},
        {"2pi added only once", InPlaneRec(1, "LI", 0, 0, 1, -1),
         InPlaneRec(1, "CI", std::cos(15 * platform::basic::kPi / 8),
                    std::sin(15 * platform::basic::kPi / 8)),
         -platform::basic::kPi / 8},
        {"axis types use the slope", InPlaneRec(1, "CO", 0, 0, 1, 1),
         InPlaneRec(1, "CS", 0, 0, 1, 0), platform::basic::kPi / 4},
    };
    for (const auto& c : cases) {
        Set(c.r1, c.r2);
        float ad = 0;
        CalItemAD(ks, ad);
        EXPECT_NEAR(ad, c.expected, 4e-6) << c.name;
    }
}

// Results go to subscripts 1 and 2, one per record, so the array needs at least three elements.
// The -7 seeds in elements 0 and 3 prove that the neighbours are not touched.
TEST_F(ItemsFixture, PairItemsFillElementsOneAndTwo) {
    Set(InPlaneRec(1, "LI", 0, 0, 1, 1), InPlaneRec(1, "CS", 0, -2, 1, 1));
    float out[4] = {-7, -7, -7, -7};
    CalItemBD(ks, out);
    EXPECT_EQ(out[0], -7.0f);
    EXPECT_NEAR(out[1], platform::basic::kPi / 4, kTol);     // a line: its slope
    EXPECT_NEAR(out[2], 3 * platform::basic::kPi / 2, kTol); // a step cylinder: its position
    EXPECT_EQ(out[3], -7.0f);
    // A span of two elements ends at subscript 1, so storing the result for record 2 must throw
    // instead of writing past the end.
    EXPECT_THROW(CalItemBD(ks, std::span<float>(out, 2)), SubscriptError);

    // CD: angle of the position vector from the work Z axis.
    Set(Rec("PT", 0, 0, 7), Rec("PT", 4, 0, 0));
    CalItemCD(ks, out);
    EXPECT_NEAR(out[1], 0, kTol);
    EXPECT_NEAR(out[2], platform::basic::kPi / 2, kTol);
    // The origin has no direction to measure an angle from and is expected to give exactly 0. The
    // point (1, 0, -1) lies below the X-Y plane, 135 degrees from the Z axis, so CD goes beyond
    // pi/2.
    Set(Rec("PT", 0, 0, 0), Rec("PT", 1, 0, -1));
    CalItemCD(ks, out);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[2], 3 * platform::basic::kPi / 4, kTol);
    EXPECT_EQ(ks.WorkPtX, 1.0f); // record 2's work position stays in the work point
    EXPECT_EQ(ks.WorkPtZ, -1.0f);

    // LD: as L, and a line through the origin still goes through the line distance.
    Set(InPlaneRec(1, "LI", 3, 4, 1, 0), InPlaneRec(1, "LI", 0, 0, 1, 1));
    CalItemLD(ks, out);
    EXPECT_NEAR(out[1], 4, kTol);
    EXPECT_NEAR(out[2], 0, kTol);

    // SD: spatial distance from the origin; a plane's distance from the origin.
    Set(Rec("PL", 3, 4, 5, 0, 0, 1), Rec("PT", 1, 2, 2));
    CalItemSD(ks, out);
    EXPECT_NEAR(out[1], 5, kTol);
    EXPECT_NEAR(out[2], 3, kTol);
    // SD leaves the point of each record in PointBuf, at the same subscript as the record has in
    // ElemStack.
    EXPECT_EQ(ks.PointBuf[1].V3, 5.0f);
    EXPECT_EQ(ks.PointBuf[2].V2, 2.0f);
}

namespace {
// Stands in for the graph window: the tests choose whether a file is loaded and which measurement
// number is current, and the list keeps the selected steps in call order.
struct FakeGraph : GraphStepHost {
    bool loaded = false;
    int32_t measuNo = 0;
    std::vector<int16_t> selected;
    bool GraphFileLoaded() override { return loaded; }
    int32_t Get_MeasuNo() override { return measuNo; }
    void SelectGraphElem(int16_t s) override { selected.push_back(s); }
};
} // namespace

// Without a loaded graph file the call must leave the step counter alone and select nothing. With
// one, each call moves one step on and selects that step. The ring number runs from 1 to 500, so
// measurement 1000 becomes 500 and not 0, and 503 becomes 3.
TEST(ItemsGraph, PlotNextMeasuElemStepsOnlyInGraphMode) {
    GraphStepState st;
    FakeGraph g;
    g.measuNo = 1000;
    PlotNextMeasuElem(st, g);
    EXPECT_EQ(st.GraphStepNo, 0);
    EXPECT_TRUE(g.selected.empty());
    g.loaded = true;
    PlotNextMeasuElem(st, g);
    EXPECT_EQ(st.MeasuRingNo, 500);
    EXPECT_EQ(st.GraphMeasuNo, 499);
    EXPECT_EQ(st.GraphStepNo, 1);
    g.measuNo = 503;
    PlotNextMeasuElem(st, g);
    EXPECT_EQ(st.MeasuRingNo, 3);
    EXPECT_EQ(g.selected, (std::vector<int16_t>{1, 2}));
}

// ---- line-pair distance -----------------------------------------------------

TEST_F(ItemsFixture, LinePairDistanceModes) {
    // Reference line through the origin along the first in-plane axis.
    struct Case {
        // The segment is 4 long and is measured at its ends: from v = 3 to 7 the minimum is 3, the
        // maximum 7 and the average 5. If it crosses or touches the reference line the minimum is
        // 0, so from -1 to 3 the average is (0 + 3) / 2 = 1.5. Kind names the deciding end, 1 for
        // the start and 2 for the far end, with 3 for an average and 0 for a crossing. Equal ends
        // count as the start.
        const char* name;
        float pu, pv, du, dv;
        int mode; // 1 point-line, 2 min, 3 max, 4 average
        float expected;
        int16_t kind;
    } cases[] = {
        {"away, min", 2, 3, 0, 1, 2, 3, 1},
        {"away, max", 2, 3, 0, 1, 3, 7, 2},
        {"away, avg", 2, 3, 0, 1, 4, 5, 3},
        {"away, point", 2, 3, 0, 1, 1, 3, 1},
        {"crossing, min", 2, -1, 0, 1, 2, 0, 0},
        {"crossing, avg", 2, -1, 0, 1, 4, 1.5f, 0},
        {"crossing, max", 2, -1, 0, 1, 3, 3, 2},
        {"behind, min", 2, -1, 0, -1, 2, 1, 1},
        {"behind, max", 2, -1, 0, -1, 3, 5, 2},
        {"behind, avg", 2, -1, 0, -1, 4, 3, 3},
        {"parallel, min", 0, 5, 1, 0, 2, 5, 1},
        {"parallel, avg", 0, 5, 1, 0, 4, 5, 1},
        {"parallel, point", 0, 5, 1, 0, 1, 5, 1},
        {"parallel, max", 0, 5, 1, 0, 3, 5, 1},
        {"starts on the line", 2, 0, 0, 1, 2, 0, 0},
        {"ends on the line", 2, -4, 0, 1, 2, 0, 0},
        {"ends short of the line", 2, -4.5f, 0, 1, 2, 0.5f, 2},
        {"no option set", 2, 3, 0, 1, 0, 0, 1},
    };
    for (int16_t plane : {1, 2, 3, 4}) {
        ks.WorkPlane = plane;
        for (const auto& c : cases) {
            ElemRecord seg = InPlaneRec(plane, "LI", c.pu, c.pv, c.du, c.dv);
            seg.V7 = 4; // segment length
            // The reference gets no length because it counts as an endless line. The segment lies
            // at u = 2 and is still measured squarely to it.
            Set(InPlaneRec(plane, "CY", 0, 0, 1, 0), seg);
            int16_t kind = 9;
            const float out = LinePair(c.mode, kind);
            EXPECT_NEAR(out, c.expected, 1e-5) << c.name << " plane " << plane;
            EXPECT_EQ(kind, c.kind) << c.name << " plane " << plane;
        }
    }
}

// Bores and bosses stand on the working plane: their fitted axes lean off
// its normal only by the scatter of the fit. Their distance in the plane is
// that of the points where they stand, however the scatter leans them; a
// line in the plane keeps its distance from a bore's point by its ends.
TEST_F(ItemsFixture, LinePairDistanceOfAxesStandingOnThePlane) {
    struct Case {
        const char* name;
        // The expected value is the plain distance of the two points, sqrt(60 * 60 + 65 * 65) =
        // 88.459. Were the tiny lean (2e-4, -1e-4) of the first axis taken as a line direction in
        // the plane, the result would be about 31.3, which is what these cases guard against.
        float lean1u, lean1v, lean2u, lean2v; // in-plane parts of the axes along the normal
        int mode;
        float expected;
        int16_t kind;
    } cases[] = {
        {"upright, point", 0, 0, 0, 0, 1, 88.459030f, 1},
        {"upright, min", 0, 0, 0, 0, 2, 88.459030f, 1},
        {"leaning by the fit, point", 2e-4f, -1e-4f, -3e-5f, 6e-5f, 1, 88.459030f, 1},
        {"leaning by the fit, min", 2e-4f, -1e-4f, -3e-5f, 6e-5f, 2, 88.459030f, 1},
        {"leaning by the fit, max", 2e-4f, -1e-4f, -3e-5f, 6e-5f, 3, 88.459030f, 1},
        {"leaning by the fit, avg", 2e-4f, -1e-4f, -3e-5f, 6e-5f, 4, 88.459030f, 1},
    };
    for (int16_t plane : {1, 2, 3}) {
        ks.WorkPlane = plane;
        const auto n = FromPlane(plane, 0, 0, 1);
        for (const auto& c : cases) {
            // Builds an axis from the plane's normal plus a small in-plane lean. The sum is not
            // scaled back to length 1, since a lean of 2e-4 changes the length by only some 2e-8.
            auto standing = [&](const char* type, float u, float v, float lu, float lv) {
                const auto p = FromPlane(plane, u, v);
                const auto l = FromPlane(plane, lu, lv);
                ElemRecord r = Rec(type, p[0], p[1], p[2], n[0] + l[0], n[1] + l[1], n[2] + l[2]);
                r.V9 = 10; // length along the axis
                return r;
            };
            Set(standing("CO", 120, 135, c.lean1u, c.lean1v),
                standing("CY", 180, 70, c.lean2u, c.lean2v));
            int16_t kind = 9;
            const float out = LinePair(c.mode, kind);
            // The tolerance leaves room for the lean of the second axis: 6e-5 over a length of 10
            // moves its far end by 0.0006 in the plane.
            EXPECT_NEAR(out, c.expected, 2e-3) << c.name << " plane " << plane;
            // Both ends of a standing segment lie on its point: either may hold it.
            if (c.mode == 1) EXPECT_EQ(kind, c.kind) << c.name << " plane " << plane;
        }
    }
    // A line in the plane from a bore's point: measured at its ends.
    ks.WorkPlane = 1;
    ElemRecord seg = InPlaneRec(1, "LI", 2, 3, 0, 1);
    seg.V7 = 4;
    Set(Rec("CY", 0, 0, 0, 1e-4f, 0, 1), seg);
    // The segment runs from (2, 3) to (2, 7), so its ends are about 3.606 and 7.280 from the
    // bore's point. Reading the bore's lean along u as a line would give 3 and 7 instead.
    const float dS = std::hypot(2.0f, 3.0f), dE = std::hypot(2.0f, 7.0f);
    const struct {
        int mode;
        float expected;
        int16_t kind;
    } ends[] = {{2, dS, 1}, {3, dE, 2}, {4, (dS + dE) / 2, 3}};
    for (const auto& e : ends) {
        int16_t kind = 9;
        const float out = LinePair(e.mode, kind);
        EXPECT_NEAR(out, e.expected, 1e-5) << "mode " << e.mode;
        EXPECT_EQ(kind, e.kind) << "mode " << e.mode;
    }
}

TEST_F(ItemsFixture, LinePairLengthFieldsAndModeOrder) {
    MeasuPanelState p;
    p.OptPL = p.OptMax = true; // the later set option wins
    EXPECT_EQ(LinePairMode(p), 3);
    // Segment lengths: V10 for a step cylinder, V9 for a cylinder.
    ElemRecord cs = InPlaneRec(1, "CS", 2, 1, 0, 1);
    // The other length field holds 100 as a decoy. The far end belongs at 1 + 6 = 7 and would land
    // at 101 if V9 were read. The cylinder below swaps the two fields and expects 1 + 2 = 3.
    cs.V10 = 6, cs.V9 = 100;
    Set(InPlaneRec(1, "LI", 0, 0, 1, 0), cs);
    float out = 0;
    int16_t kind = 0;
    CalLinePairDist(ks, p, out, kind);
    EXPECT_NEAR(out, 7, 1e-5);
    ElemRecord cy = InPlaneRec(1, "CY", 2, 1, 0, 1);
    cy.V9 = 2, cy.V10 = 100;
    Set(InPlaneRec(1, "LI", 0, 0, 1, 0), cy);
    CalLinePairDist(ks, p, out, kind);
    EXPECT_NEAR(out, 3, 1e-5);
    // A working plane outside 1..4 forms no distance.
    ks.WorkPlane = 7;
    // The outputs still hold the cylinder's result, so this also shows that they are overwritten,
    // with the same 0 and kind 1 as when no option is set.
    CalLinePairDist(ks, p, out, kind);
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(kind, 1);
}

// ---- extents and axis relations ---------------------------------------------

TEST_F(ItemsFixture, ItemNRadiusOfAxisEnds) {
    // N is twice the distance from the Z axis to the farther end of the element's axis. An upright
    // axis 1 mm off gives 2 whatever its length, so the typed 10 changes nothing there.
    ElemRecord cy = Rec("CY", 0, 0, 0, 0, 0, 1);
    cy.V9 = 30;
    struct Case {
        const char* name;
        float x;
        int16_t plane;
        const char* txtN;
        float expected;
    } cases[] = {
        {"on the Z axis", 0, 1, "", 0},
        {"1 mm off", 1, 1, "", 2},
        {"inclined plane as X-Y", 1, 4, "", 2},
        {"typed length used", 1, 1, "10", 2},
    };
    for (const auto& c : cases) {
        ElemRecord r = cy;
        r.V1 = c.x;
        Set(r);
        ks.WorkPlane = c.plane;
        panel.TxtN = c.txtN;
        float n = -1;
        CalItemN(ks, panel, n);
        EXPECT_NEAR(n, c.expected, kTol) << c.name;
    }
    // A tilted axis: the far end decides; a typed length replaces the record's.
    ks.WorkPlane = 1;
    ElemRecord tilted = Rec("LI", 0, 0, 0, 0.6f, 0, 0.8f);
    tilted.V7 = 5;
    Set(tilted);
    float n = 0;
    // A text that is not a number is passed over and the record's length of 5 is used: 5 * 0.6 =
    // 3, doubled to 6. The typed 10 below is accepted with its blanks and gives 12.
    panel.TxtN = "abc";
    CalItemN(ks, panel, n);
    EXPECT_NEAR(n, 6, 1e-5); // end at x = 3
    panel.TxtN = " 10 ";
    CalItemN(ks, panel, n);
    EXPECT_NEAR(n, 12, 1e-5);
    // A circle has no axis, so N is set to 0 even though a length is still typed in. V and P treat
    // types they do not handle differently and leave the output as it was.
    Set(Rec("CI", 5, 5, 5));
    CalItemN(ks, panel, n);
    EXPECT_EQ(n, 0.0f);
}

TEST_F(ItemsFixture, ItemsVAndPOfLinesAndAxes) {
    // V takes the extent along the first in-plane axis and P the one along the second. This line
    // runs along the first axis, so its length of 20 goes to V and P is left with V8 alone.
    ElemRecord li = Rec("LI", 0, 0, 0, 1, 0, 0);
    li.V7 = 20, li.V8 = 0.25f;
    Set(li);
    float v = 0, p = 0;
    CalItemV(ks, panel, v);
    CalItemP(ks, panel, p);
    EXPECT_NEAR(v, 20, 1e-5);
    EXPECT_NEAR(p, 0.25, 1e-6); // the second line value along v
    // A line at 30 degrees in X-Y, length 10.
    ElemRecord slant = Rec("LI", 0, 0, 0, std::cos(platform::basic::kPi / 6),
                           std::sin(platform::basic::kPi / 6), 0);
    slant.V7 = 10, slant.V8 = 0;
    Set(slant);
    CalItemV(ks, panel, v);
    CalItemP(ks, panel, p);
    EXPECT_NEAR(v, 10 * std::cos(platform::basic::kPi / 6), 1e-4);
    EXPECT_NEAR(p, 5, 1e-4);
    // A cylinder whose axis rises out of the plane: only the in-plane part counts.
    ElemRecord cy = Rec("CY", 0, 0, 0, 0.6f, 0, 0.8f);
    cy.V9 = 10;
    Set(cy);
    CalItemV(ks, panel, v);
    CalItemP(ks, panel, p);
    EXPECT_NEAR(v, 6, 1e-5);
    EXPECT_NEAR(p, 0, 1e-5);
    // The typed number becomes V as it stands. It is not treated as a length along the axis, which
    // would give 4 * 0.6 = 2.4.
    panel.TxtV = "4";
    CalItemV(ks, panel, v);
    EXPECT_NEAR(v, 4, 1e-5);
    // Types without an extent leave the caller's value.
    Set(Rec("SP", 1, 1, 1));
    v = p = 42;
    CalItemV(ks, panel, v);
    CalItemP(ks, panel, p);
    EXPECT_EQ(v, 42.0f);
    EXPECT_EQ(p, 42.0f);
}

TEST_F(ItemsFixture, ExtraTermsFollowCalAddF) {
    // The line has no length along the second axis, so P consists of the V8 term alone and drops
    // to 0 once that term is switched off.
    ElemRecord li = Rec("LI", 0, 0, 0, 1, 0, 0);
    li.V7 = 20, li.V8 = 0.25f;
    Set(li);
    // A failed write would make the checks below meaningless, so the test stops here in that case.
    // The blanks around the 0 show that the setting is read as a number despite padding.
    ASSERT_TRUE(
        platform::profile::WritePrivateProfileString("SYSTEM", "CalAddF", " 0 ", "Tav25D.INI"));
    float p = 9;
    CalItemP(ks, panel, p);
    EXPECT_EQ(p, 0.0f);
    ASSERT_TRUE(
        platform::profile::WritePrivateProfileString("SYSTEM", "CalAddF", "1", "Tav25D.INI"));
    CalItemP(ks, panel, p); // read afresh at every call
    EXPECT_NEAR(p, 0.25, 1e-6);
}

TEST_F(ItemsFixture, ItemsVAndPOfPlanes) {
    // A plate lying in the working plane: V is the larger extent.
    ElemRecord flat = Rec("PL", 0, 0, 0, 0, 0, 1);
    // V7 = 1 points the plate's first side along X. V10 and V11 are the extents along the first
    // and second side, and V12 is the thickness.
    flat.V7 = 1, flat.V10 = 20, flat.V11 = 30, flat.V12 = 0.5f;
    Set(flat);
    float v = 0, p = 0;
    CalItemV(ks, panel, v);
    EXPECT_NEAR(v, 30, 1e-5);
    CalItemP(ks, panel, p);
    EXPECT_NEAR(p, 0.5, 1e-6); // only the thickness g stands along the normal
    // An upright plate (normal along Y, extents 20 along X and 10 along -Z).
    ElemRecord wall = Rec("PL", 0, 0, 0, 0, 1, 0);
    wall.V7 = 1, wall.V10 = 20, wall.V11 = 10, wall.V12 = 0.5f;
    Set(wall);
    CalItemP(ks, panel, p);
    EXPECT_NEAR(p, 10, 1e-5); // its height
    CalItemV(ks, panel, v);
    EXPECT_NEAR(v, 0.5, 1e-5); // its thickness across its trace
}

namespace {
// Replaces the dialogs and message texts behind the relation items. Messages come back as their
// number, such as M632:, so a test can tell which text was asked for without the real wording.
struct FakeReport : RelationReportHost {
    int16_t tol = 0;
    bool repeat = false;
    TolDialogState dlg;
    int shown = 0;
    std::string pending;
    int16_t Get_TOL() override { return tol; }
    bool RepeatActive() override { return repeat; }
    TolDialogState& TolDialog() override { return dlg; }
    void ShowTolDialogModal() override {
        // Acts as the operator closing the dialog: the verdict is in place when the call returns,
        // and the relation item then picks it up for its text.
        ++shown;
        dlg.txtTolJudgeResult = "judged\r\n";
    }
    void SetPendingTolLabel(const std::string& l) override { pending = l; }
    std::string MsgText(int16_t n) override { return "M" + std::to_string(n) + ":"; }
    std::string DecimalFmt() override { return "   0.0000   "; }
    char DecimalSeparator() override { return '.'; }
};
} // namespace

TEST_F(ItemsFixture, RelationNN) {
    FakeReport host;
    panel.Check3D(item::NN) = true;
    // NN is twice the larger distance of the second element's ends from the first axis. In the
    // last case the far end lies at 1 + 5 * 0.6 = 4, which gives 8, while the near end would give
    // only 2.
    struct Case {
        const char* name;
        ElemRecord r1, r2;
        float expected;
    } cases[] = {
        {"coincident axes", Rec("CY", 0, 0, 0, 0, 0, 1), Rec("CY", 0, 0, 5, 0, 0, 1), 0},
        {"parallel 0.5 apart", Rec("CY", 0, 0, 0, 0, 0, 1), Rec("LI", 0.5f, 0, 0, 0, 0, 1), 1},
        {"far end further away", Rec("LI", 0, 0, 0, 0, 0, 1), Rec("CO", 1, 0, 0, 0.6f, 0, 0.8f),
         2 * 4},
    };
    for (auto c : cases) {
        // The length field depends on the type, so both are filled and the line, cylinder and cone
        // rows can share one loop. The loop works on a copy because of this change.
        c.r2.V7 = c.r2.V9 = 5;
        Set(c.r1, c.r2);
        float out = -1;
        int16_t flag = 0;
        std::string text;
        EvalItemNN(ks, panel, host, flag, text, out);
        EXPECT_NEAR(out, c.expected, 1e-5) << c.name;
        EXPECT_EQ(flag, 1);
    }
    // Other pairs keep the caller's value but still print it.
    Set(Rec("PL", 0, 0, 0, 0, 0, 1), Rec("CY", 0, 0, 0, 0, 0, 1));
    float out = 2.5f;
    int16_t flag = 3;
    std::string text = "head\r\n";
    EvalItemNN(ks, panel, host, flag, text, out);
    EXPECT_EQ(out, 2.5f);
    EXPECT_EQ(flag, 3);
    EXPECT_EQ(text, "head\r\nM633:     2.5000   \r\n");
    // Not ticked: nothing at all.
    panel.Check3D(item::NN) = false;
    text.clear();
    EvalItemNN(ks, panel, host, flag, text, out);
    EXPECT_EQ(text, "");
}

TEST_F(ItemsFixture, RelationVT) {
    FakeReport host;
    panel.Check3D(item::VT) = true;
    ElemRecord refPlane = Rec("PL", 0, 0, 0, 0, 0, 1);
    ElemRecord plate = Rec("PL", 0, 0, 3, 0, 0, 1);
    plate.V7 = 1, plate.V10 = 20, plate.V11 = 30, plate.V12 = 0.5f;
    ElemRecord upright = Rec("CY", 0, 0, 0, 0, 0, 1);
    upright.V9 = 12;
    ElemRecord tilted = Rec("CY", 0, 0, 0, 0.6f, 0, 0.8f);
    tilted.V9 = 10;
    ElemRecord lineX = Rec("LI", 0, 0, 0, 1, 0, 0);
    lineX.V7 = 7, lineX.V8 = 0.2f;
    ElemRecord lineY = Rec("LI", 0, 0, 0, 0, 1, 0);
    lineY.V7 = 9, lineY.V8 = 0.3f;
    ElemRecord tiltedLine = Rec("LI", 0, 0, 0, 0.6f, 0, 0.8f);
    tiltedLine.V7 = 10, tiltedLine.V8 = 0.5f;
    // An axis contributes its length projected onto the reference, plus V8 for a line, projected
    // at right angles to that. On the plane the tilted line gives 10 * 0.6 + 0.5 * 0.8 = 6.4, and
    // lineY across lineX gives only its 0.3. A type that is not handled still sets the flag and
    // prints, with the value 0.
    struct Case {
        const char* name;
        ElemRecord r1, r2;
        float expected;
    } cases[] = {
        {"parallel planes", refPlane, plate, 30},
        {"cylinder along the plane normal", refPlane, upright, 0},
        {"tilted cylinder on a plane", refPlane, tilted, 6},
        {"tilted line on a plane", refPlane, tiltedLine, 0.8f * 0.5f + 6},
        {"plate along a line", lineX, plate, 20},
        {"perpendicular axes", upright, Rec("CY", 0, 0, 0, 1, 0, 0), 0},
        {"tilted cylinder along an axis", upright, tilted, 8},
        {"line across a line", lineX, lineY, 0.3f},
        {"step cylinder not handled", refPlane, Rec("CS", 0, 0, 0, 0, 0, 1), 0},
    };
    for (const auto& c : cases) {
        Set(c.r1, c.r2);
        float out = -1;
        int16_t flag = 0;
        std::string text;
        EvalItemVT(ks, panel, host, flag, text, out);
        EXPECT_NEAR(out, c.expected, 1e-5) << c.name;
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(text.rfind("M632:", 0), 0u) << c.name;
    }
    // Two planes at right angles: the plate is seen edge-on across their
    // intersection line (along X), so only its thickness counts.
    ElemRecord wall = Rec("PL", 0, 0, 0, 0, 1, 0);
    wall.V7 = 1, wall.V10 = 20, wall.V11 = 10, wall.V12 = 0.5f;
    Set(refPlane, wall);
    float out = 0;
    int16_t flag = 0;
    std::string text;
    EvalItemVT(ks, panel, host, flag, text, out);
    EXPECT_NEAR(out, 0.5, 1e-6);
}

TEST_F(ItemsFixture, RelationToleranceSteps) {
    FakeReport host;
    // With the tolerance step on, the value goes to the dialog and the text gets the label
    // followed by the verdict, not the number. The dialog names the item with its own message,
    // 1092 instead of 632.
    host.tol = 1;
    panel.Check3D(item::VT) = panel.Check3D(item::NN) = true;
    ElemRecord cy = Rec("CY", 0, 0, 0, 0.6f, 0, 0.8f);
    cy.V9 = 10;
    Set(Rec("PL", 0, 0, 0, 0, 0, 1), cy);
    float out = 0;
    int16_t flag = 0;
    std::string text;
    EvalItemVT(ks, panel, host, flag, text, out);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.dlg.pnl3dMeasuName, "M1092:");
    EXPECT_EQ(host.dlg.txtMeasuValue, "     6.0000   ");
    EXPECT_EQ(text, "M632:judged\r\n");

    // While a part program runs: no dialog, the label waits for the replay.
    host.repeat = true;
    text.clear();
    // The dialog fields are still filled in during a replay, but the count of shown dialogs stays
    // at 1 and nothing is added to the text.
    Set(Rec("CY", 0, 0, 0, 0, 0, 1), Rec("CY", 1, 0, 0, 0, 0, 1));
    EvalItemNN(ks, panel, host, flag, text, out);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(host.pending, "M633:");
    EXPECT_EQ(host.dlg.pnl3dMeasuName, "M1093:");
    EXPECT_EQ(text, "");
}

// The direction is a unit vector, and only the offset between the two points matters, less its
// part along the line. For (5, 3, 4) and (-2, 0, 0) along X the 7 drops out and sqrt(9 + 16) = 5
// remains.
TEST(ItemsPointLine, DistanceFromLine) {
    struct Case {
        float x0, y0, z0, l, m, n, x1, y1, z1, expected;
    } cases[] = {
        {0, 3, 0, 1, 0, 0, 0, 0, 0, 3},
        {5, 3, 4, 1, 0, 0, -2, 0, 0, 5},
        {1, 1, 0, 0.70710678f, 0.70710678f, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 1, 3, 4, 100, 5},
    };
    for (auto c : cases)
        EXPECT_NEAR(PointLineDist(c.x0, c.y0, c.z0, c.l, c.m, c.n, c.x1, c.y1, c.z1), c.expected,
                    1e-6);
}
