// The command cycle end to end on the simulated machine: probe touches seen
// by the polling tick become elements that match the part's true geometry.
#include "CycleFixture.h"
#include "PartTruth.h"
#include "TouchHand.h"

#include <cmath>

using namespace cycletest;
using platform::sim::Vec3;

namespace {

float Reading(double mm) {
    return static_cast<float>(std::llround(mm * 1000) / 1000.0);
}

struct CycleOnMachine : CycleFixture {
    CycleOnMachine() {
        UseWordCard();
        cs.PosiOffsetX = 1.5f, cs.PosiOffsetY = -2.0f, cs.PosiOffsetZ = 0.25f;
        cycle.State().ProbeDia = static_cast<float>(machine.Probe().tipDiameter);
        // The wait window: the stage backed off the part, to where the last
        // touch started, is the approach point.
        host.approach = [this](kernel::ElemRecord& a) {
            machine.SetPosition(from_);
            float x, y, z;
            counters::GetScalePosi(ctx, x, y, z, 0, 0);
            a.V1 = x - cs.PosiOffsetX, a.V2 = y - cs.PosiOffsetY, a.V3 = z - cs.PosiOffsetZ;
            cs.ProbeTouched = false;
        };
    }
    Vec3 from_;
    // Touch from `from` along `dir`, then back off to `from` again.
    Vec3 TouchFrom(Vec3 from, Vec3 dir) {
        from_ = from;
        // Over the part and down beside it.
        return testhands::TouchFrom(machine, clock, 30, from, dir, [this] { Tick(); });
    }
};

} // namespace

TEST_F(CycleOnMachine, PointCommandTouchedOncePushesTheTouchedPositionLessOffsets) {
    shellState.FixedPointCount = true;
    Start("111", 0);
    machine.SetPosition({120, 100, 20});
    Tick();
    const Vec3 at = TouchFrom({120, 100, 20}, {0, 0, -1});
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "PT");
    EXPECT_FLOAT_EQ(r.V1, Reading(at.x) - 1.5f);
    EXPECT_FLOAT_EQ(r.V2, Reading(at.y) + 2.0f);
    EXPECT_FLOAT_EQ(r.V3, Reading(at.z) - 0.25f);
    // The tip centre sits one radius above the plate's top face.
    EXPECT_NEAR(r.V3 + 0.25, machine.Probe().tipDiameter / 2, 1e-3);
    EXPECT_EQ(r.V4, 0);
    EXPECT_EQ(host.Count("Report"), 1);
    EXPECT_EQ(cycle.Model().lblPointCount, 1); // armed for the next point
}

TEST_F(CycleOnMachine, LineAlongThePlateEdgeHasItsTrueDirectionAndStraightness) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Ini("SETMEASU", "121", "4");
    Start("121");
    ASSERT_EQ(ks.MeasuPtCount, 4);
    // Front face y = plate.min.y, touched from outside at four places.
    for (double x : {70.0, 110.0, 150.0, 210.0})
        TouchFrom({x, plate.min.y - 5, -10}, {0, 1, 0});
    ASSERT_EQ(host.Count("Report"), 1);
    EXPECT_EQ(host.approachWaits, 1);
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "LI");
    // Direction of the edge from the first toward the last touch.
    EXPECT_NEAR(r.V4, 1, 1e-6);
    EXPECT_NEAR(r.V5, 0, 1e-5);
    EXPECT_EQ(r.V6, 0);
    // Compensated onto the face itself (the approach side was outside).
    EXPECT_NEAR(r.V2 - 2.0, plate.min.y, 2e-3);
    EXPECT_NEAR(r.V1 + 1.5, 70, 2e-3);
    EXPECT_NEAR(r.V7, 140, 2e-3);
    EXPECT_NEAR(r.V8, 0, 2e-3); // a straight face, to the scale's resolution
    EXPECT_EQ(cycle.Model().lblPointCount, 4);
}

TEST_F(CycleOnMachine, LineOfTheRightFaceTouchedFromOutsideAndNoPointWhileTheFinishRuns) {
    const auto& plate = *truth::BlockNamed(machine.Workpiece(), "plate");
    Start("121");
    // A touch during the wait window (the finish runs) is not a point.
    host.approach = [this](kernel::ElemRecord& a) {
        EXPECT_FALSE(cycle.Model().PointInputOn);
        Tick();
        a.V1 = 400, a.V2 = 100, a.V3 = 0;
        cs.ProbeTouched = false;
    };
    TouchFrom({plate.max.x + 5, 60, -10}, {-1, 0, 0});
    TouchFrom({plate.max.x + 5, 100, -10}, {-1, 0, 0});
    const auto& r = ks.ElemStack[1];
    ASSERT_EQ(r.Type, "LI");
    EXPECT_NEAR(r.V4, 0, 1e-5);
    EXPECT_NEAR(r.V5, 1, 1e-6);
    EXPECT_NEAR(r.V1 + 1.5, plate.max.x, 2e-3);
    EXPECT_EQ(host.Count("Report"), 1);
    EXPECT_EQ(cycle.Model().pnlPointCount, 2);
}
