// Arming of the first element commands: counts, minimum counts, command
// names, offered output items and the stored [SETMEASU] ticks and counts.
#include "CycleFixture.h"

#include <algorithm>

using namespace cycletest;
using measuring::CommandName;

namespace {

struct ArmCase {
    const char* code;
    int fixedCount;
    int openCount; // count with LimitPoint "1"
    int minimum;
    CommandName name;
    // How many of the 49 output items may be ticked while the command is armed.
    int enabledItems;
};

class ArmingTable : public CycleFixture, public ::testing::WithParamInterface<ArmCase> {};

int EnabledCount(const measuring::CommandState& st) {
    int n = 0;
    // Item boxes are numbered from 1, so slot 0 is left out of the sum.
    for (int i = 1; i <= 49; ++i)
        n += st.ItemEnabled[static_cast<size_t>(i)];
    return n;
}

} // namespace

TEST_P(ArmingTable, CountsNameAndOfferedItems) {
    const ArmCase& c = GetParam();
    // Both passes run on the same cycle without ending the command between them, so the second
    // also shows that arming again replaces the earlier count.
    for (bool fixed : {true, false}) {
        shellState.FixedPointCount = fixed;
        Start(c.code, 0);
        const int count = fixed ? c.fixedCount : c.openCount;
        EXPECT_EQ(cycle.State().CurMeasuCode, c.code);
        EXPECT_EQ(ks.MeasuPtCount, count) << fixed;
        EXPECT_EQ(ks.MinPointCount, c.minimum);
        EXPECT_EQ(cycle.Model().pnlPointCount, count);
        EXPECT_EQ(cycle.Model().lblPointCount, count);
        EXPECT_EQ(cycle.Model().Panel3D12, c.name);
        EXPECT_FALSE(cycle.Model().Command3D4Enabled);
        EXPECT_TRUE(cycle.State().KeypadEnabled);
        EXPECT_EQ(EnabledCount(cycle.State()), c.enabledItems);
    }
    // Arming writes the label while the code is "999": no beep, no finish.
    EXPECT_EQ(prompt.beeps, 0);
    // One panel call per pass, as the flag 0 given to Start shows the panel. The total of 2 below
    // proves that arming made no other call to the host.
    EXPECT_EQ(host.Count("ShowMeasuPanel"), 2);
    EXPECT_EQ(host.calls.size(), 2u);
    // Arming alone must not store an element.
    EXPECT_EQ(ks.ElemStack[1].Type, "");
}

// Codes 113 and 115 stay at one point even with open counting, while the others go to 500. Code
// 114 is named by a literal text and not by a message number.
INSTANTIATE_TEST_SUITE_P(
    Commands, ArmingTable,
    ::testing::Values(ArmCase{"111", 1, 500, 1, {CommandName::Message, 461, {}}, 30},
                      ArmCase{"112", 1, 500, 1, {CommandName::Message, 472, {}}, 33},
                      ArmCase{"113", 1, 1, 1, {CommandName::Message, 473, {}}, 33},
                      ArmCase{"114", 1, 500, 1, {CommandName::Literal, 0, "Point"}, 29},
                      ArmCase{"115", 1, 1, 1, {CommandName::Message, 474, {}}, 31},
                      ArmCase{"121", 2, 500, 2, {CommandName::Message, 557, {}}, 17},
                      ArmCase{"122", 2, 500, 2, {CommandName::Message, 558, {}}, 17}),
    [](const auto& info) { return std::string("Code") + info.param.code; });

TEST_F(CycleFixture, LineOffersExactlyItsSeventeenItems) {
    Start("121");
    std::vector<int> line;
    for (int box = 1; box <= 49; ++box)
        if (cycle.State().ItemEnabled[static_cast<size_t>(box)]) line.push_back(box);
    using namespace kernel::item;
    std::vector<int> offered{LC, C, W, L, S, F, P, LS, LL, SC, SS, SL, V, CA, WA, PA, VT};
    // The list is written by item name, whereas the loop above collects box numbers in ascending
    // order; sorting makes the two comparable.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(line, offered);
}

TEST_F(CycleFixture, BallEndFaceLeavesFourItemsAsThePreviousCommandSetThem) {
    using namespace kernel::item;
    Start("112"); // H offered, D2 E CA2 not
    // Code 114 does not write H, D2, E and CA2, so they keep the state 112 gave them. What it
    // offers thus depends on the command before it, and its 29 items in the table hold for a fresh
    // fixture.
    Start("114");
    EXPECT_TRUE(cycle.State().ItemEnabled[H]);
    EXPECT_FALSE(cycle.State().ItemEnabled[D2]);
    EXPECT_FALSE(cycle.State().ItemEnabled[U]);
    EXPECT_TRUE(cycle.State().ItemEnabled[X]);
}

struct StoredCase {
    const char* name;
    const char* stored;
    bool fixed;
    int count;
    bool refused; // message 372
};

class StoredSetting : public CycleFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSetting, CountFromSetMeasu) {
    const StoredCase& c = GetParam();
    // The setting reads as count, slash, items: "5/S" means five points with S ticked. It must be
    // stored before Start, which reads it while arming.
    Ini("SETMEASU", "121", c.stored);
    shellState.FixedPointCount = c.fixed;
    Start("121");
    EXPECT_EQ(ks.MeasuPtCount, c.count);
    EXPECT_EQ(cycle.Model().pnlPointCount, c.count);
    EXPECT_EQ(cycle.Model().lblPointCount, c.count);
    EXPECT_EQ(cycle.State().CurMeasuCode, "121");
    // A refused count brings one message and leaves the default in force; the command is armed all
    // the same.
    EXPECT_EQ(Shown(), c.refused ? std::vector<std::string>{"M372"} : std::vector<std::string>{});
    // The items of the setting are ticked whatever the count did.
    EXPECT_TRUE(cycle.State().Panel.Check3D(kernel::item::S));
    EXPECT_EQ(prompt.beeps, 0);
    EXPECT_EQ(host.Count("Report"), 0);
}

// With a fixed count, 500 leaves the default 2 without a message, and 501 is the first value
// refused. With open counting, 400 is not above the armed 500 and is passed over silently, while
// 800 is refused.
INSTANTIATE_TEST_SUITE_P(
    Counts, StoredSetting,
    ::testing::Values(StoredCase{"Five", "5/S", true, 5, false},
                      StoredCase{"NotAboveDefault", "2/S", true, 2, false},
                      StoredCase{"FiveHundredIsOpen", "500/S", true, 2, false},
                      StoredCase{"AllTheLineFitHolds", "500/S", true, 2, false},
                      StoredCase{"AboveTheLineFit", "501/S", true, 2, true},
                      StoredCase{"Thousand", "1000/S", true, 2, true},
                      StoredCase{"AboveBuffer", "1001/S", true, 2, true},
                      StoredCase{"FarAboveBuffer", "40000/S", true, 2, true},
                      StoredCase{"OpenCountKeeps", "400/S", false, 500, false},
                      StoredCase{"OpenCountAboveTheLineFit", "800/S", false, 500, true},
                      StoredCase{"OpenCountAboveBuffer", "1500/S", false, 500, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CycleFixture, HiddenPanelArmsTheSameTicks) {
    // Nothing stands before the slash, so this setting carries ticks and no count.
    Ini("SETMEASU", "111", "/XYZ");
    Start("111", 0);
    // This has to be a copy: the second arming writes the same panel state, and a reference would
    // compare it with itself.
    const auto shownPanel = cycle.State().Panel;
    Start("111", 1);
    EXPECT_EQ(cycle.State().Panel.Check, shownPanel.Check);
    // Still one call after two armings: flag 1 sets the ticks without showing the panel.
    EXPECT_EQ(host.Count("ShowMeasuPanel"), 1);
    EXPECT_TRUE(cycle.State().Panel.Check3D(kernel::item::X));
}

TEST_F(CycleFixture, EndMeasuCmdReturnsToIdleAndKeepsTheRest) {
    Start("121");
    // One of the two points is taken, so the command is ended while still incomplete.
    Feed(1, 2, 3);
    commands::EndMeasuCmd(cycle);
    // The second call finds the cycle already idle and must do no harm. It still enables the tool
    // calculation again, hence the count of 2 at the end.
    commands::EndMeasuCmd(cycle);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(cycle.Model().pnlPointCount, 0);
    EXPECT_EQ(cycle.Model().lblPointCount, 0);
    EXPECT_EQ(cycle.Model().Panel3D12, CommandName{});
    EXPECT_FALSE(cycle.Model().Command3D4Enabled);
    EXPECT_FALSE(cycle.State().KeypadEnabled);
    EXPECT_TRUE(cycle.State().ItemEnabled[kernel::item::LC]);
    EXPECT_EQ(ks.PointBuf[1].V1, 1);
    // The kernel's count and the point buffer survive the end of the command although the panel
    // shows 0. Idle is therefore told by the code "999", not by these values.
    EXPECT_EQ(ks.MeasuPtCount, 2);
    EXPECT_EQ(host.Count("Report"), 0);
    EXPECT_EQ(host.Count("EnableToolCalculate"), 2);
}

TEST_F(CycleFixture, TakeStagePointRules) {
    UseWordCard();
    machine.SetPosition({100, 50, 10});
    // Idle: message 372, no beep.
    commands::TakeStagePoint(cycle);
    EXPECT_EQ(Shown(), std::vector<std::string>{"M372"});
    EXPECT_EQ(prompt.beeps, 0);

    Start("121");
    bar.Set_StatusBar("Cross_L", "Circle");
    commands::TakeStagePoint(cycle);
    // With the cross set to "Circle" the call beeps and takes no point; the panel still asks for
    // 2.
    EXPECT_EQ(prompt.beeps, 1);
    EXPECT_EQ(cycle.Model().pnlPointCount, 2);

    bar.Set_StatusBar("Cross_L", "Cross");
    cycle.State().ScaleNo = 2;
    // The scale number selects the key's ending, so ScaleNo 2 reads the entry that ends in X2.
    Ini("SCALE", "GaugeConcircleOffsetX2", "0.010");
    cs.PosiOffsetX = 1, cs.PosiOffsetY = 2, cs.PosiOffsetZ = 3;
    commands::TakeStagePoint(cycle);
    // X loses both the lens offset and the position offset: 100 - 0.010 - 1 = 98.99. No lens
    // offset is stored for Y, which loses only its position offset: 50 - 2 = 48.
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V1, 100 - 0.010f - 1);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V2, 48);
    EXPECT_FLOAT_EQ(ks.PointBuf[1].V3, 7);
    // The label counts the points still to come, so it drops from 2 to 1.
    EXPECT_EQ(cycle.Model().lblPointCount, 1);
}

TEST_F(CycleFixture, PointCommandsTakeUpToTheBufferLessTheApproachSlot) {
    // Code 111 may fill 1000 points, but 112 needs one more slot for its approach point: 999 is
    // accepted and 1000 refused. A refused count falls back to the default of 1.
    for (auto [code, stored, count, refused] :
         {std::tuple{"111", "1000", 1000, false}, std::tuple{"112", "1000", 1, true},
          std::tuple{"112", "999", 999, false}, std::tuple{"114", "1001", 1, true}}) {
        // The rows share one fixture, so messages of an earlier row would otherwise be counted
        // again.
        prompt.shown.clear();
        Ini("SETMEASU", code, stored);
        Start(code);
        EXPECT_EQ(ks.MeasuPtCount, count) << code << " " << stored;
        EXPECT_EQ(prompt.shown.size(), refused ? 1u : 0u) << code << " " << stored;
    }
}
