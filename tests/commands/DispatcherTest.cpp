// The measuring dispatcher: one finish per completed command, the idle and
// key-in guards, re-arming, failed finishes, the guard against a start while
// a finish runs, and the work coordinate system on every way out.
#include "CycleFixture.h"
#include "platform/basic/Basic.h"

using namespace cycletest;

// Follows a two-point line through two full rounds. The first point only moves the counters, and
// the second brings the label to 0 and runs the finish, after which the same command stands ready
// without a new Start.
TEST_F(CycleFixture, OneFinishPerCompletionAndReArmed) {
    Start("121");
    Feed(0, 0, 0);
    EXPECT_EQ(host.Count("Report"), 0);
    EXPECT_TRUE(cycle.Model().Command3D4Enabled);
    // Counts the points taken so far: 1 after the first point and back to 0 once the command is
    // armed again.
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 1);
    Feed(10, 0, 0);
    EXPECT_EQ(host.Count("Report"), 1);
    EXPECT_EQ(host.Count("AutoStoreElem"), 1);
    EXPECT_EQ(ks.ElemStack[1].Type, "LI");
    // Armed again for the next line; the re-arming write does not beep.
    EXPECT_EQ(prompt.beeps, 2);
    EXPECT_EQ(cycle.Model().lblPointCount, 2);
    EXPECT_EQ(cycle.Model().pnlPointCount, 2);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 0);
    EXPECT_FALSE(cycle.Model().cmd3dCalEnabled);
    EXPECT_TRUE(cycle.Model().PointInputOn);
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(cycle.State().CurMeasuCode, "121");
    // The same value again is no change: no second finish.
    cycle.SetPointCountLabel(2);
    EXPECT_EQ(host.Count("Report"), 1);
    Feed(0, 5, 0);
    Feed(10, 5, 0);
    EXPECT_EQ(host.Count("Report"), 2);
    // The newest element is in slot 1, so the second line (Y = 5) has pushed the first (Y = 0) to
    // slot 2.
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V2, 5);
    EXPECT_FLOAT_EQ(ks.ElemStack[2].V2, 0);
}

// With a one-point command the first Feed already takes the label from 1 to 0. The single report
// shows that arming again to 1 within the finish does not set off another one.
TEST_F(CycleFixture, PointFinishReArmsInsideTheFinishAndStoresOnce) {
    Start("111");
    Feed(1, 2, 3);
    EXPECT_EQ(host.Count("Report"), 1);
    EXPECT_EQ(host.Count("RecordLearnStep"), 1);
    EXPECT_EQ(ks.ElemStack[1].Type, "PT");
    EXPECT_EQ(cycle.Model().lblPointCount, 1);
    EXPECT_EQ(cycle.Model().pnlPointCount, 1);
    EXPECT_EQ(cycle.State().Panel.Panel3D1, "1");
}

// Two cases in which a label reaching 0 must run nothing: no command has been started, and a
// command is armed while KeyinState is 99.
TEST_F(CycleFixture, IdleAndKeyinWritesChangeNothing) {
    cycle.SetPointCountLabel(5);
    cycle.SetPointCountLabel(0);
    Start("111");
    cycle.State().KeyinState = 99;
    Feed(1, 1, 1);
    EXPECT_EQ(prompt.beeps, 0);
    EXPECT_EQ(host.Count("Report"), 0);
    EXPECT_EQ(ks.ElemStack[1].Type, "");
}

// With FixedPointCount off, 500 places are armed and the operator ends the command. One point is
// too few for a line, so calculate becomes available with the second.
TEST_F(CycleFixture, OpenCountEnablesCalculateAtTheMinimumAndFinishesWithThePointsTaken) {
    UseWordCard();
    shellState.FixedPointCount = false;
    Start("121");
    ASSERT_EQ(ks.MeasuPtCount, 500);
    Feed(0, 0, 0);
    EXPECT_FALSE(cycle.Model().cmd3dCalEnabled);
    Feed(5, 0, 0);
    EXPECT_TRUE(cycle.Model().cmd3dCalEnabled);
    Feed(10, 0, 0);
    cycle.cmd3dCal_Click();
    EXPECT_EQ(host.Count("Report"), 1);
    // The length runs from X = 0 to X = 10, so the third point was used; the first two alone would
    // give 5.
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V7, 10);
    // The open count stays for the next line.
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_EQ(cycle.Model().lblPointCount, 500);
    EXPECT_FALSE(shellState.FixedPointCount);
}

// One point is below the minimum for a line. The click must leave the 500 armed places as they are
// and not cut the count down to the single point taken.
TEST_F(CycleFixture, CalculateWithTooFewPointsOnlyBeeps) {
    UseWordCard();
    shellState.FixedPointCount = false;
    Start("121");
    Feed(0, 0, 0);
    const int beeps = prompt.beeps;
    cycle.cmd3dCal_Click();
    EXPECT_EQ(prompt.beeps, beeps + 1);
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_EQ(host.Count("Report"), 0);
}

TEST_F(CycleFixture, FailedFinishRestoresLogReArmsAndSetsStepReady) {
    ks.WcsOrgX = 7;
    shellState.DecimalMark = ',';
    // The point count comes from the profile, so it has to be written before Start reads it.
    Ini("SETMEASU", "121", "3");
    Start("121");
    ASSERT_EQ(ks.MeasuPtCount, 3);
    // The log is given a period after "No" as well as in a number, because the change to the
    // decimal comma touches both, as the check on Text1 shows.
    cycle.Model().Text1 = "No. 1\r\nX 1.5\r\n";
    Feed(3, 3, 0);
    Feed(9, 1, 0);
    Feed(3, 3, 0); // first and last point equal: no chord to fit along
    EXPECT_EQ(host.Count("Report"), 0);
    EXPECT_EQ(host.Count("RecordLearnStep"), 0);
    EXPECT_EQ(ks.ElemStack[1].Type, "");
    ASSERT_EQ(prompt.shown.size(), 1u);
    // rfind with position 0 matches only at the start, so the error number behind the prefix stays
    // open.
    EXPECT_EQ(prompt.shown[0].text.rfind("M372\r\nERROR CODE IS ", 0), 0u);
    EXPECT_EQ(cycle.Model().Text1, "No, 1\r\nX 1,5\r\n");
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(cycle.Model().lblPointCount, 3);
    EXPECT_TRUE(cycle.Model().PointInputOn);
    // The work origin of 7 is a value that a reset would lose, so it shows that the system was put
    // back and not merely cleared.
    EXPECT_FLOAT_EQ(ks.WcsOrgX, 7);
    EXPECT_FLOAT_EQ(ks.WcsXL, 1);
    // The points are back as the fit found them (work coordinates, projected).
    EXPECT_FLOAT_EQ(ks.PointBuf[2].V1, 9 - 7);
}

// Registers a finish that itself tries to start another command and to run the count down again.
// Both attempts have to be refused while the outer finish is running.
TEST_F(CycleFixture, NoStartWhileAFinishRuns) {
    table.Register("121", [this](measuring::CommandCycle& c, int16_t& flag) {
        EXPECT_FALSE(c.Model().PointInputOn);
        commands::StartByCode(c, "111", 1); // a timer of a modal dialog
        EXPECT_EQ(c.State().CurMeasuCode, "121");
        // A count reaching 0 again inside the finish runs no second finish.
        c.SetPointCountLabel(5);
        c.SetPointCountLabel(0);
        flag = 0;
    });
    Start("121");
    const int beeps = prompt.beeps;
    Feed(0, 0, 0);
    Feed(1, 0, 0);
    EXPECT_EQ(host.Count("Report"), 1);
    // The two fed points account for two beeps, so at least one more has to come from inside the
    // finish, where the start is refused.
    EXPECT_GE(prompt.beeps, beeps + 3);
    EXPECT_EQ(cycle.State().CurMeasuCode, "121");
    EXPECT_EQ(cycle.Model().lblPointCount, 2);
    EXPECT_FALSE(cycle.FinishRunning());
}

// The finish changes the work system and then reports failure through the flag. The cycle has to
// put back the system from before the finish, not the half-built one.
TEST_F(CycleFixture, FailedAxisAlignmentKeepsTheWorkSystemAndClosesNothing) {
    table.Register("541", [this](measuring::CommandCycle&, int16_t& flag) {
        ks.WcsXL = 0, ks.WcsXM = 1, ks.WcsOrgY = 4; // half-built alignment
        flag = -1;
    });
    // The code and counts are set by hand here, which arms the registered finish without going
    // through StartByCode.
    cycle.State().CurMeasuCode = "541";
    ks.MeasuPtCount = 2;
    cycle.SetRemainingPoints(2);
    cycle.SetPointCountLabel(2);
    Feed(1, 0, 0);
    Feed(2, 0, 0);
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 0);
    EXPECT_FLOAT_EQ(ks.WcsXL, 1);
    EXPECT_FLOAT_EQ(ks.WcsXM, 0);
    EXPECT_FLOAT_EQ(ks.WcsOrgY, 0);
    // Two points are still armed after the failure, so the second round needs no new start.
    EXPECT_EQ(ks.MeasuPtCount, 2);
    // A successful one closes the system and takes no further point.
    table.Register("541", [this](measuring::CommandCycle&, int16_t& flag) { ks.WcsOrgY = 4; });
    Feed(1, 0, 0);
    Feed(2, 0, 0);
    EXPECT_EQ(host.Count("SaveCoordToMemo"), 1);
    EXPECT_FLOAT_EQ(ks.WcsOrgY, 4);
    EXPECT_EQ(ks.MeasuPtCount, 0);
    EXPECT_EQ(cycle.Model().lblPointCount, 0);
}

// An overflow thrown by a finish is shown to the user. Unlike a finish that fails through its
// flag, it leaves StepReady at 0, while the work system and the log text still come back.
TEST_F(CycleFixture, ErrorInAFinishRestoresWorkSystemAndLogAndLeavesStepReadyClear) {
    ks.WorkPlane = 4;
    // With work plane 4 the inclined origin stands in for the normal one, so 50 and 0 tell the two
    // systems apart.
    cycle.State().InclOrgX = 50;
    table.Register("121", [this](measuring::CommandCycle&, int16_t&) {
        EXPECT_FLOAT_EQ(ks.WcsOrgX, 50); // the finish computes in the inclined system
        throw platform::basic::OverflowError();
    });
    cycle.Model().Text1 = "before";
    Start("121");
    Feed(0, 0, 0);
    Feed(1, 0, 0);
    EXPECT_FLOAT_EQ(ks.WcsOrgX, 0);
    EXPECT_FALSE(cycle.InclinedInForce());
    EXPECT_EQ(cycle.Model().Text1, "before");
    EXPECT_EQ(cycle.State().StepReady, 0);
    EXPECT_EQ(host.Count("Report"), 0);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, "M363\r\nM362Overflow");
}

TEST_F(CycleFixture, InclinedPlaneStandsInDuringTheFinishOnly) {
    ks.WorkPlane = 4;
    cycle.State().InclOrgX = 50;
    float seen = 0;
    // Reads the origin at the moment of the report, which shows that the inclined system still
    // holds then and is taken back only afterwards.
    host.onReport = [&] { seen = ks.WcsOrgX; };
    Start("111");
    Feed(1, 2, 3);
    EXPECT_FLOAT_EQ(seen, 50);
    EXPECT_FLOAT_EQ(ks.WcsOrgX, 0);
}

// An empty function counts as not built, and such a code still has to run through to the end:
// StepReady is set and the count armed again, but nothing is reported.
TEST_F(CycleFixture, CodesWithoutABuiltFinishEndInTheTail) {
    // 112 and 141 as they stand before their command groups register them.
    table.Register("112", {});
    table.Register("141", {});
    for (const char* code : {"112", "141", "416", "998"}) {
        cycle.State().CurMeasuCode = code;
        ks.MeasuPtCount = 1;
        cycle.SetRemainingPoints(1);
        cycle.SetPointCountLabel(1);
        // Cleared on each pass, since the code before it has left -1 and would hide a missing
        // write.
        cycle.State().StepReady = 0;
        Feed(1, 1, 1);
        EXPECT_EQ(cycle.State().StepReady, -1) << code;
        EXPECT_EQ(cycle.Model().lblPointCount, 1) << code;
    }
    EXPECT_EQ(host.Count("Report"), 0);
    EXPECT_TRUE(table.Built("119"));
    EXPECT_FALSE(table.Built("141"));
}

// No point is handed in and MeasuPtCount is 0, yet the label going from 500 to 0 gives one report.
// With code 119 that drop alone is enough.
TEST_F(CycleFixture, KeyinStoresAndReportsWithoutAFinish) {
    cycle.State().CurMeasuCode = "119";
    ks.MeasuPtCount = 0;
    cycle.SetPointCountLabel(500);
    cycle.SetPointCountLabel(0);
    EXPECT_EQ(host.Count("Report"), 1);
}

// Measure numbers map onto ring slots 1 to 500. Multiples of 500 take slot 500 and not 0, so 501
// gives 1 and 1000 gives 500.
TEST_F(CycleFixture, MeasureNumberRingSlotsAndTolerance) {
    cycle.Set_MeasuNo(500);
    EXPECT_EQ(measuring::CommandCycle::RingSlot(cycle.Get_MeasuNo()), 500);
    EXPECT_EQ(bar.Get_StatusBar("MeasuNo_V"), "500");
    cycle.Set_MeasuNo(501);
    EXPECT_EQ(measuring::CommandCycle::RingSlot(cycle.Get_MeasuNo()), 1);
    EXPECT_EQ(measuring::CommandCycle::RingSlot(1000), 500);
    EXPECT_EQ(measuring::CommandCycle::RingSlot(499), 499);
    cycle.Set_TOL(2);
    EXPECT_EQ(bar.Get_StatusBar("TOL_V"), "ON");
    cycle.Set_TOL(0);
    EXPECT_EQ(bar.Get_StatusBar("TOL_V"), "OFF");
    // The ring slot of the point finish follows the measure number.
    cycle.Set_MeasuNo(1000);
    Start("111");
    Feed(1, 1, 1);
    EXPECT_EQ(ks.ElemStack[1].RingNo, 500);
    EXPECT_EQ(host.calls.front(), "Block500");
}

// The curve command hands each point to the host as it comes in, not only at the finish, so the
// captures are counted here against the places used.
TEST_F(CycleFixture, CurveCaptureTakesEachPointAndClosesAtTheLastFreePlace) {
    UseWordCard();
    shellState.FixedPointCount = false;
    cycle.State().CurMeasuCode = "124";
    ks.MeasuPtCount = 500;
    ks.MinPointCount = 3;
    cycle.SetRemainingPoints(500);
    cycle.SetPointCountLabel(500);
    Feed(0, 0, 0);
    Feed(1, 0, 0);
    EXPECT_EQ(host.Count("Curve InputPoint"), 2);
    // An undo raises the count without a curve point.
    cycle.State().PointUndoBusy = -1;
    cycle.SetRemainingPoints(499);
    cycle.SetPointCountLabel(499);
    cycle.State().PointUndoBusy = 0;
    EXPECT_EQ(host.Count("Curve InputPoint"), 2);
    // One point remains after the undo, and 498 more make 499. The captures come to 2 + 498 = 500,
    // because the undone point was captured too.
    for (int i = 1; i < 499; ++i)
        Feed(static_cast<float>(i), 0, 0);
    // The 499th point: message 1544, the curve closed with its 499 points,
    // one completion.
    EXPECT_EQ(Shown(), std::vector<std::string>{"M1544"});
    EXPECT_EQ(host.Count("Curve InputPoint"), 500);
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(host.Count("ZoomAll"), 1);
    // The open count is armed again, waiting for the first point.
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_EQ(cycle.Model().lblPointCount, 500);
    Feed(7, 7, 7);
    EXPECT_EQ(host.Count("Curve InputPoint"), 501);
}

// A calculate click also takes a record waiting in the serial input and puts it behind the fed
// points, here in slot 3 after two.
TEST_F(CycleFixture, CalculateTakesTheCounterBoxRecordAfterTheLastPoint) {
    UseWordCard();
    // Has to follow UseWordCard, which writes "B" into the same field.
    cs.LinearCard = "D";
    cs.PosiOffsetX = 1;
    cs.Comm1.PortOpen = true;
    shellState.FixedPointCount = false;
    Start("121");
    Feed(0, 0, 0);
    Feed(10, 0, 0);
    // X, Y, Z in the eight columns from 10, 21 and 32.
    const std::string record = "XXXXXXXXX  12.500 YY  -3.250 ZZ   0.750 !";
    ASSERT_EQ(record.size(), 41u);
    cs.Comm1.Received = record;
    const int beeps = prompt.beeps;
    cycle.cmd3dCal_Click();
    // The offset is taken off the reading: 12.5 - 1 = 11.5. Y and Z have no offset and pass
    // unchanged.
    EXPECT_FLOAT_EQ(ks.PointBuf[3].V1, 11.5f);
    EXPECT_FLOAT_EQ(ks.PointBuf[3].V2, -3.25f);
    EXPECT_FLOAT_EQ(ks.PointBuf[3].V3, 0.75f);
    EXPECT_EQ(ks.ElemStack[1].Type, "LI");
    EXPECT_GE(prompt.beeps, beeps + 1);
    // A record of 40 characters is ignored: the stage reading stays.
    Feed(0, 0, 0);
    Feed(10, 0, 0);
    cs.Comm1.Received = std::string(40, '9');
    cycle.cmd3dCal_Click();
    // Slot 3 still held 11.5 from the first calculate, so a different value shows that it was
    // written anew. The short record is also removed from the input.
    EXPECT_NE(ks.PointBuf[3].V1, 11.5f);
    EXPECT_TRUE(cs.Comm1.Received.empty());
}

// This error is handled otherwise than the overflow: no message appears, StepReady becomes -1 and
// the line is armed again with its two points, though still nothing is reported.
TEST_F(CycleFixture, InvalidArgumentInAFinishIsPassedOver) {
    table.Register("121", [](measuring::CommandCycle&, int16_t&) {
        throw platform::basic::InvalidCallError();
    });
    Start("121");
    Feed(0, 0, 0);
    Feed(1, 0, 0);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(cycle.State().StepReady, -1);
    EXPECT_EQ(host.Count("Report"), 0);
    EXPECT_EQ(cycle.Model().lblPointCount, 2);
}
