// Motion lines recorded while teaching, the arc point, the focus step's held
// lines and the replay start.
#include <gtest/gtest.h>

#include "TempHome.h"
#include "platform/profile/Profile.h"
#include "shell/MainCommands.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace {

struct Teach : shell::TeachCommandHost {
    float x = 12.5f, y = -3.25f, z = 0;
    int32_t remaining = 0;
    int16_t count = 2;
    std::string code = "121";
    int16_t source = 0;
    std::vector<std::string> taught, held, calls;
    std::string memo;
    void MotionPosition(float& a, float& b, float& c) override { a = x, b = y, c = z; }
    // Returns one fixed text whatever the arguments, so changing x, y or z in a test does not
    // change the arc lines.
    std::string ArcPositionText(float a, float b, float c) override {
        return "X+0012.500, Y-0003.250, Z+0000.000";
    }
    int32_t RemainingPoints() override { return remaining; }
    int16_t MeasuPtCount() override { return count; }
    std::string CurMeasuCode() override { return code; }
    void AppendTaught(const std::string& l) override { taught.push_back(l); }
    std::vector<std::string> HeldLines() override { return held; }
    void AppendHeld(const std::string& l) override { held.push_back(l); }
    // pop_back on an empty vector is undefined, so a command may call this only while a line is
    // held.
    void RemoveLastHeld() override { held.pop_back(); }
    void ClearHeld() override { held.clear(); }
    int16_t CNCSource() override { return source; }
    void SetMemoMeasurePT(const std::string& t) override { memo = t; }
    void AutoFocusCal() override { calls.push_back("focus"); }
    void AutoToolsResult(int16_t t) override { calls.push_back("result" + std::to_string(t)); }
    void ClearAutoTools() override { calls.push_back("clear"); }
    void OpenRepeat() override { calls.push_back("OpenRepeat"); }
};

} // namespace

TEST(MainCommands, StraightMoveLineGoesToTheProgramOrWaitsWithTheHeldLines) {
    // Every coordinate carries a sign, four whole digits and three decimals: -3.25 becomes
    // -0003.250, and zero gets a plus.
    EXPECT_EQ(shell::StraightMoveLine(12.5f, -3.25f, 0), "G01 X+0012.500 Y-0003.250 Z+0000.000");
    Teach t;
    shell::mnuWCNCG01_Click(false, t);
    EXPECT_TRUE(t.taught.empty());
    shell::mnuWCNCG01_Click(true, t); // no command waiting
    // Remaining 0, or remaining equal to MeasuPtCount (2 of 2), sends the line to the program.
    // Remaining 1 of 2 lies inside a command, so that line waits in held: two taught, one held.
    t.remaining = 2;                  // none of the two points taken yet
    shell::mnuWCNCG01_Click(true, t);
    t.remaining = 1; // one of two taken
    shell::mnuWCNCG01_Click(true, t);
    EXPECT_EQ(t.taught.size(), 2u);
    EXPECT_EQ(t.held, std::vector<std::string>{"G01 X+0012.500 Y-0003.250 Z+0000.000"});
}

TEST(MainCommands, ArcPointReplacesAnOpenArcPoint) {
    Teach t;
    shell::mnuWCNCG03_Click(true, t);
    // The held line has 38 characters after the first click and still counts as open, so the
    // second click replaces it instead of adding another.
    shell::mnuWCNCG03_Click(true, t);
    ASSERT_EQ(t.held.size(), 1u);
    EXPECT_EQ(t.held[0], "G23 X+0012.500, Y-0003.250, Z+0000.000");
    t.held[0] += std::string(35, ' '); // 73 characters: completed, stays
    shell::mnuWCNCG03_Click(true, t);
    EXPECT_EQ(t.held.size(), 2u);
    shell::mnuWCNCG03_Click(false, t);
    EXPECT_EQ(t.held.size(), 2u);
    // With source 2 the arc text goes to the memo and the held list stays empty.
    t.source = 2;
    t.held.clear();
    shell::mnuWCNCG03_Click(true, t);
    EXPECT_TRUE(t.held.empty());
    EXPECT_EQ(t.memo, "G23 X+0012.500, Y-0003.250, Z+0000.000");
}

TEST(MainCommands, FocusStepCommitsHeldLinesOnlyWhenNoCommandWaits) {
    Teach t;
    t.held = {"a", "b"};
    t.remaining = 1;
    shell::mnuAutoFocus_Click(true, t);
    EXPECT_EQ(t.held.size(), 2u);
    // Code "999" commits the held lines although remaining is still 1, and they reach the program
    // in the order they were held. The focus and result calls run in both cases.
    t.code = "999";
    shell::mnuAutoFocus_Click(true, t);
    EXPECT_TRUE(t.held.empty());
    EXPECT_EQ(t.taught, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"focus", "result995", "focus", "result995"}));
}

TEST(MainCommands, ReplayStartIsRefusedWhileTeachingAndLeavesTheDrawingToTheChosenProgram) {
    TempHome home;
    shell::StatusBarModel bar;
    Teach t;
    bar.SetRunMode(shell::RunMode::Teaching, "teach");
    EXPECT_FALSE(shell::repeat_Click(bar, t));
    bar.SetRunMode(shell::RunMode::Replaying, "replay");
    EXPECT_FALSE(shell::repeat_Click(bar, t));
    EXPECT_TRUE(t.calls.empty());
    // At load and after a replay: both normal, whatever their texts.
    bar.SetRunMode(shell::RunMode::Loaded, "load");
    EXPECT_TRUE(shell::repeat_Click(bar, t));
    t.calls.clear();
    bar.SetRunMode(shell::RunMode::Ended, "idle");
    EXPECT_TRUE(shell::repeat_Click(bar, t));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"clear", "OpenRepeat"}));
    // The same two calls follow with this key at 1: the setting adds no drawing step to the start.
    platform::profile::WritePrivateProfileString("SYSTEM", "ProgStartClear", "1", "Tav25D.INI");
    t.calls.clear();
    shell::repeat_Click(bar, t);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"clear", "OpenRepeat"}));
}
