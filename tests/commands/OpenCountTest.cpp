// Giving back the last point of a running count (cancel, delete-last).
#include "CycleFixture.h"

#include "commands/Arming.h"
#include "measuring/OpenCount.h"

using namespace cycletest;

namespace {
struct TakeBack : CycleFixture {};
} // namespace

TEST_F(TakeBack, CancelAfterThreeOfAnOpenCountThenTheNextPointIsThirdAgain) {
    shellState.FixedPointCount = false;
    Start("141");
    const int32_t armed = ks.MeasuPtCount;
    ASSERT_GT(armed, 3);
    Feed(1, 0, 0);
    Feed(0, 1, 0);
    Feed(9, 9, 9); // the wrong one
    const int beeps = prompt.beeps;
    measuring::TakeBackLastPoint(cycle, false);
    EXPECT_EQ(cycle.Model().pnlPointCount, armed - 2);
    EXPECT_EQ(cycle.Model().lblPointCount, armed - 2);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 2);
    EXPECT_TRUE(cycle.Model().Command3D4Enabled);
    EXPECT_EQ(prompt.beeps, beeps + 1); // the dispatcher's count change
    EXPECT_EQ(cycle.State().PointUndoBusy, 0);
    Feed(-1, 0, 0);
    EXPECT_EQ(ks.PointBuf[3].V1, -1);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 3);
    EXPECT_EQ(ks.ElemStack[1].Type, ""); // nothing finished
}

TEST_F(TakeBack, NoPointTakenLeavesTheCountAndDisablesDeleteLast) {
    Start("121");
    ks.RecallCount = 1;
    cycle.Model().Command3D4Enabled = true;
    const int32_t remaining = cycle.Model().pnlPointCount;
    measuring::TakeBackLastPoint(cycle, false); // cancel keeps the recall
    EXPECT_EQ(ks.RecallCount, 1);
    measuring::TakeBackLastPoint(cycle, true); // delete-last forgets it
    EXPECT_EQ(ks.RecallCount, 0);
    EXPECT_EQ(cycle.Model().pnlPointCount, remaining);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 0);
    EXPECT_FALSE(cycle.Model().Command3D4Enabled);
    // Taking back the only point of a fixed count disables delete-last too.
    Feed(1, 2, 3);
    measuring::TakeBackLastPoint(cycle, true);
    EXPECT_EQ(cycle.Model().pnlPointCount, remaining);
    EXPECT_FALSE(cycle.Model().Command3D4Enabled);
}

// After the command is left, delete-last has nothing to give back: pressed
// anyway (the box's keypad can), it leaves the idle counts at 0.
TEST_F(TakeBack, NothingIsGivenBackOnceTheCommandIsLeft) {
    Start("121");
    Feed(1, 2, 3);
    ASSERT_TRUE(cycle.Model().Command3D4Enabled);
    commands::EndMeasuCmd(cycle);
    EXPECT_FALSE(cycle.Model().Command3D4Enabled);
    for (int press = 0; press < 3; ++press)
        measuring::TakeBackLastPoint(cycle, true);
    EXPECT_EQ(cycle.Model().pnlPointCount, 0);
    EXPECT_EQ(cycle.Model().lblPointCount, 0);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(host.Count("Report"), 0);
}
