// Arming of the element command family: counts, open counts, titles, offered
// items and the stored [SETMEASU] setting, the arc's circle variant and the
// automatic mode.
#include "CycleFixture.h"
#include "commands/ElementArming.h"

using namespace cycletest;
using measuring::CommandName;

namespace {

struct FamilyCase {
    const char* code;
    int fixedCount;
    int openCount;
    int minimum;
    int16_t title;
    bool keypad;
    int items;
};

class FamilyTable : public CycleFixture, public ::testing::WithParamInterface<FamilyCase> {};

int EnabledCount(const measuring::CommandState& st) {
    int n = 0;
    for (int i = 1; i <= 49; ++i)
        n += st.ItemEnabled[static_cast<size_t>(i)];
    return n;
}

} // namespace

TEST_P(FamilyTable, CountsTitleKeypadAndItems) {
    const FamilyCase& f = GetParam();
    for (bool fixed : {true, false}) {
        shellState.FixedPointCount = fixed;
        int16_t hide = 1;
        ASSERT_TRUE(commands::ArmElementCommand(cycle, f.code, hide));
        const int count = fixed ? f.fixedCount : f.openCount;
        EXPECT_EQ(cycle.State().CurMeasuCode, f.code);
        EXPECT_EQ(ks.MeasuPtCount, count) << fixed;
        EXPECT_EQ(cycle.Model().pnlPointCount, count) << fixed;
        EXPECT_EQ(cycle.Model().lblPointCount, count) << fixed;
        EXPECT_EQ(ks.MinPointCount, f.minimum);
        EXPECT_EQ(cycle.Model().Panel3D12, (CommandName{CommandName::Message, f.title, {}}));
        EXPECT_EQ(cycle.State().KeypadEnabled, f.keypad);
        EXPECT_EQ(EnabledCount(cycle.State()), f.items);
        EXPECT_EQ(host.Count("ShowMeasuPanel"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Members, FamilyTable,
                         ::testing::Values(FamilyCase{"123", 2, 2, 2, 559, false, 17},
                                           FamilyCase{"131", 3, 500, 3, 475, true, 17},
                                           FamilyCase{"132", 3, 3, 3, 476, false, 17},
                                           FamilyCase{"141", 3, 500, 3, 561, true, 33},
                                           FamilyCase{"142", 3, 500, 3, 562, true, 31},
                                           FamilyCase{"145", 3, 500, 3, 717, true, 29},
                                           FamilyCase{"151", 5, 500, 5, 619, true, 31},
                                           FamilyCase{"161", 4, 500, 4, 560, true, 30},
                                           FamilyCase{"171", 6, 6, 6, 563, true, 21},
                                           FamilyCase{"172", 6, 6, 6, 564, false, 22},
                                           FamilyCase{"181", 6, 6, 6, 565, true, 20}),
                         [](const auto& info) { return std::string("Code") + info.param.code; });

TEST_F(CycleFixture, StoredCountAppliesOnlyAboveTheArmedCount) {
    Ini("SETMEASU", "141", "8/X Y");
    shellState.FixedPointCount = true;
    Start("141", 0);
    EXPECT_EQ(ks.MeasuPtCount, 8);
    EXPECT_EQ(cycle.Model().lblPointCount, 8);
    EXPECT_EQ(host.Count("ShowMeasuPanel"), 1);
    // Open count: 8 is not above 500 and is ignored, the ticks still apply.
    shellState.FixedPointCount = false;
    Start("141", 0);
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_TRUE(cycle.Model().pnlNonLimitPointCountVisible);
    EXPECT_FALSE(cycle.Model().pnlPointCountVisible);
    EXPECT_EQ(ks.MinPointCount, 3);
    // A count of 2 never lowers the count; the step line keeps 2 whatever is stored.
    Ini("SETMEASU", "151", "2");
    shellState.FixedPointCount = true;
    Start("151");
    EXPECT_EQ(ks.MeasuPtCount, 5);
    Ini("SETMEASU", "123", "9");
    Start("123");
    EXPECT_EQ(ks.MeasuPtCount, 2);
    EXPECT_EQ(cycle.Model().lblPointCount, 2);
    EXPECT_EQ(cycle.State().CurMeasuCode, "123");
}

// A stored count the finish cannot hold is refused when the command is
// armed: the circle's approach point needs the slot after the last point,
// the plane copies 500 points, the cylinder and cone fits hold 119.
TEST_F(CycleFixture, StoredCountBeyondTheFinishIsRefusedAtArming) {
    struct Case {
        const char* code;
        const char* stored;
        int count;
        bool refused;
    } cases[] = {
        {"131", "800/C", 3, true},    {"131", "499/C", 499, false}, {"141", "1000/C", 3, true},
        {"141", "999/C", 999, false}, {"171", "200/C", 6, true},    {"171", "120/C", 6, true},
        {"171", "119/C", 119, false}, {"181", "200/C", 6, true},    {"181", "120/C", 6, true},
        {"181", "119/C", 119, false}, {"123", "9/C", 2, false}, // the step line drops a stored
                                                                // count anyway
    };
    shellState.FixedPointCount = true;
    for (const Case& c : cases) {
        prompt.shown.clear();
        Ini("SETMEASU", c.code, c.stored);
        Start(c.code);
        EXPECT_EQ(cycle.State().CurMeasuCode, c.code) << c.code << " " << c.stored;
        EXPECT_EQ(ks.MeasuPtCount, c.count) << c.code << " " << c.stored;
        EXPECT_EQ(cycle.Model().lblPointCount, c.count) << c.code << " " << c.stored;
        EXPECT_EQ(Shown(),
                  c.refused ? std::vector<std::string>{"M372"} : std::vector<std::string>{})
            << c.code << " " << c.stored;
        // The items of the setting apply whatever became of the count.
        EXPECT_TRUE(cycle.State().Panel.Check3D(kernel::item::C)) << c.code << " " << c.stored;
    }
}

TEST_F(CycleFixture, CylinderInOpenCountSwitchesPanelsAndStillWantsSix) {
    shellState.FixedPointCount = false;
    Start("171");
    EXPECT_EQ(ks.MeasuPtCount, 6);
    EXPECT_TRUE(cycle.Model().pnlNonLimitPointCountVisible);
    EXPECT_FALSE(cycle.Model().pnlPointCountVisible);
}

TEST_F(CycleFixture, ArcCircleVariantReadsItsOwnKeyWithoutAStaleDefault) {
    shellState.FixedPointCount = true;
    // No key "146": the variant keeps its count of 3 (no default text that
    // reads as a count of 145).
    Start("146", 0);
    EXPECT_EQ(cycle.State().CurMeasuCode, "145");
    EXPECT_EQ(cycle.Model().Panel3D12, (CommandName{CommandName::Message, 561, {}}));
    EXPECT_TRUE(cycle.ArcArmedAsCircle());
    EXPECT_EQ(ks.MeasuPtCount, 3);
    EXPECT_EQ(host.Count("ShowMeasuPanel"), 0); // flag 10 never shows the panel
    Ini("SETMEASU", "145", "4");
    Ini("SETMEASU", "146", "7");
    Start("146");
    EXPECT_EQ(ks.MeasuPtCount, 7);
    Start("145");
    EXPECT_EQ(ks.MeasuPtCount, 4);
    EXPECT_EQ(cycle.Model().Panel3D12, (CommandName{CommandName::Message, 717, {}}));
    EXPECT_FALSE(cycle.ArcArmedAsCircle());
    EXPECT_FALSE(cycle.TakesArcAsCircle());
    // The circle command takes an arc as a circle, but is no arc armed so.
    Start("141");
    EXPECT_TRUE(cycle.TakesArcAsCircle());
    EXPECT_FALSE(cycle.ArcArmedAsCircle());
    // Another command armed since, without an arming of the circle group:
    // the mark stays with the code it was set under.
    Start("146");
    cycle.State().CurMeasuCode = "999";
    EXPECT_FALSE(cycle.TakesArcAsCircle());
}

TEST_F(CycleFixture, AutoAlwaysArmsTheOpenCount) {
    shellState.FixedPointCount = true;
    Start("998");
    EXPECT_FALSE(shellState.FixedPointCount);
    EXPECT_EQ(cycle.State().CurMeasuCode, "998");
    EXPECT_EQ(ks.MeasuPtCount, 500);
    EXPECT_EQ(ks.MinPointCount, 1);
    EXPECT_TRUE(cycle.IsAutoCommand());
    EXPECT_EQ(EnabledCount(cycle.State()), 45);  // all but H, E, D2 and CA2
    EXPECT_FALSE(cycle.State().ItemEnabled[47]); // H
    EXPECT_TRUE(cycle.State().ItemEnabled[48]);  // MMC
}

TEST_F(CycleFixture, ArmingReplacesTheArmedCommandAndTheStepPlaneHookRunsAfterTheCode) {
    shellState.FixedPointCount = true;
    Start("141");
    std::string codeInHook;
    int16_t hide = 1;
    ASSERT_TRUE(commands::ArmElementCommand(cycle, "132", hide,
                                            [&] { codeInHook = cycle.State().CurMeasuCode; }));
    EXPECT_EQ(codeInHook, "132");
    EXPECT_EQ(ks.MeasuPtCount, 3);
    EXPECT_FALSE(commands::ArmElementCommand(cycle, "111", hide));
}
