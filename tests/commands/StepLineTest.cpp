// A step header typed into the command entry arms its command as the replay
// would: quietly, with the line's output items and point count.
#include "commands/StepLine.h"
#include "CycleFixture.h"
#include "kernel/MeasuSetting.h"

using namespace cycletest;

namespace {

TEST_F(CycleFixture, StepHeaderArmsWithItsItemsAndCount) {
    struct Case {
        const char* line;
        const char* code;
        int count;
        const char* items;
    } cases[] = {
        {"#141.8/XY", "141", 8, "/XY"}, // a count above the minimum
        {"#141.2/X", "141", 3, "/X"},   // below it: the minimum
        {"#141.0", "141", 3, ""},       // no "/": nothing ticked
        {"  #131r/z", "131", 3, "/Z"},  // leading blanks, lower case, bare R
        {"#121.5R3,4/X", "121", 5, "/X"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands::RunStepLine(cycle, c.line), std::nullopt) << c.line;
        EXPECT_EQ(cycle.State().CurMeasuCode, c.code) << c.line;
        EXPECT_EQ(ks.MeasuPtCount, c.count) << c.line;
        EXPECT_EQ(cycle.Model().pnlPointCount, c.count) << c.line;
        EXPECT_EQ(kernel::BuildMeasuSetting(ks, cycle.State().Panel), c.items) << c.line;
    }
    EXPECT_EQ(host.Count("ShowMeasuPanel"), 0); // quiet arming

    EXPECT_EQ(commands::RunStepLine(cycle, "#999"), std::nullopt);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    EXPECT_EQ(commands::RunStepLine(cycle, ""), std::nullopt);
    const auto unknown = commands::RunStepLine(cycle, "#777");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_NE(unknown->find("777"), std::string::npos);
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
}

// A count the finish cannot hold is refused with message 372 when the step
// arms its command, which keeps its own count; the largest count it holds
// is taken.
TEST_F(CycleFixture, StepHeaderCountBeyondTheFinishIsRefused) {
    struct Case {
        const char* line;
        const char* code;
        int count;
        bool refused;
    } cases[] = {
        {"#121.800", "121", 2, true},    {"#121.500", "121", 500, false},
        {"#121.5000", "121", 2, true},   {"#181.300", "181", 6, true},
        {"#181.119", "181", 119, false}, {"#111.1000", "111", 1000, false},
        {"#111.1001", "111", 1, true},   {"#141.1000/X", "141", 3, true},
        {"#123.5", "123", 2, true},      {"#121.99999", "121", 2, true},
    };
    for (const Case& c : cases) {
        prompt.shown.clear();
        EXPECT_EQ(commands::RunStepLine(cycle, c.line), std::nullopt) << c.line;
        EXPECT_EQ(cycle.State().CurMeasuCode, c.code) << c.line;
        EXPECT_EQ(ks.MeasuPtCount, c.count) << c.line;
        EXPECT_EQ(cycle.Model().pnlPointCount, c.count) << c.line;
        EXPECT_EQ(Shown(),
                  c.refused ? std::vector<std::string>{"M372"} : std::vector<std::string>{})
            << c.line;
    }
}

TEST_F(CycleFixture, StepHeaderTakesTheFixedCountSetting) {
    Ini("SYSTEM", "LimitPoint", "1"); // open count
    ASSERT_EQ(commands::RunStepLine(cycle, "#111"), std::nullopt);
    EXPECT_FALSE(shellState.FixedPointCount);
    EXPECT_EQ(cycle.Model().pnlPointCount, 500);
    Ini("SYSTEM", "LimitPoint", "0");
    ASSERT_EQ(commands::RunStepLine(cycle, "#111"), std::nullopt);
    EXPECT_TRUE(shellState.FixedPointCount);
    EXPECT_EQ(cycle.Model().pnlPointCount, 1);
}

TEST_F(CycleFixture, StepHeaderWithHundredsOfDigits) {
    const std::string digits(400, '9');
    ASSERT_EQ(commands::RunStepLine(cycle, "#999"), std::nullopt);
    // A count no number holds refuses the line before anything is armed.
    const auto why = commands::RunStepLine(cycle, "#111." + digits);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("point count is too large"), std::string::npos) << *why;
    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    // A count that converts but no buffer holds keeps the minimum.
    ASSERT_EQ(commands::RunStepLine(cycle, "#141." + std::string(200, '9')), std::nullopt);
    EXPECT_EQ(ks.MeasuPtCount, 3);
    // A reference number beyond any double: the item ticked, its box empty.
    ASSERT_EQ(commands::RunStepLine(cycle, "#111/XP" + digits), std::nullopt);
    EXPECT_EQ(cycle.State().CurMeasuCode, "111");
    EXPECT_TRUE(cycle.State().Panel.Check3D(kernel::item::P));
    EXPECT_EQ(cycle.State().Panel.TxtP, "");
}

} // namespace
