// Element menus and toolbar keys: the point-count rule, the cleared image
// tools, the panel argument of the start, and the reticle rule.
#include <gtest/gtest.h>

#include "TempHome.h"
#include "platform/profile/Profile.h"
#include "shell/CommandMenus.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace {

// The suffix is read from FixedPointCount at the moment StartCommand runs, so "121/0 open" proves
// the flag was set before the start, not after it. state has no default target and must be set
// before the first start; MenuFixture does that in its constructor.
struct Starts : shell::CommandStarts {
    std::vector<std::string> calls;
    shell::ShellState* state = nullptr;
    bool StartCommand(const std::string& code, int16_t hide) override {
        calls.push_back(code + "/" + std::to_string(hide) +
                        (state->FixedPointCount ? " fixed" : " open"));
        return true;
    }
    void ClearAutoTools() override { calls.push_back("clear"); }
    void ClearfrmVELNTempList() override { calls.push_back("clearList"); }
    void ChangeToPick() override { calls.push_back("pick"); }
};

struct MenuFixture : ::testing::Test {
    TempHome home;
    shell::ShellState state;
    shell::StatusBarModel bar;
    Starts starts;
    MenuFixture() { starts.state = &state; }
    void LimitPoint(const char* v) {
        platform::profile::WritePrivateProfileString("SYSTEM", "LimitPoint", v, "Tav25D.INI");
    }
    // Runs the table entry whose name matches exactly and leaves at that match. A name that is not
    // in the table marks the test as failed but lets it carry on.
    void Menu(const std::string& item) {
        for (const auto& m : shell::ElementMenuCommands())
            if (m.item == item) return shell::RunMenuCommand(m, state, starts);
        ADD_FAILURE() << item;
    }
};

} // namespace

TEST_F(MenuFixture, MenuRulesForThePointCount) {
    LimitPoint("1");
    Menu("mPRG121");
    Menu("mPRG123");
    Menu("mPRG181"); // keeps what the step line left
    state.FixedPointCount = false;
    Menu("mPRG181");
    Menu("mPRG112");
    Menu("mPRG111");
    // With LimitPoint 1, 121 and 112 open the count while 123 and 111 fix it. 112 is the one start
    // in this run without a "clear" in front of it.
    EXPECT_EQ(starts.calls, (std::vector<std::string>{"clear", "121/0 open", "clear", "123/0 fixed",
                                                      "clear", "181/0 fixed", "clear", "181/0 open",
                                                      "112/0 open", "clear", "111/0 fixed"}));
    LimitPoint("0");
    starts.calls.clear();
    Menu("mPRG122");
    EXPECT_EQ(starts.calls, (std::vector<std::string>{"clear", "122/0 fixed"}));
}

TEST_F(MenuFixture, EveryMenuItemCarriesItsCode) {
    for (const auto& m : shell::ElementMenuCommands()) {
        const std::string item = m.item;
        // rfind with position 0 is a starts-with test. Items with other prefixes carry no code in
        // their name and are skipped.
        if (item.rfind("mPRG", 0) == 0 || item.rfind("mPrg", 0) == 0 ||
            item.rfind("mnuPrg", 0) == 0 || item.rfind("mnuPRG", 0) == 0) {
            EXPECT_NE(item.find(m.code), std::string::npos) << item;
        }
    }
}

TEST_F(MenuFixture, ToolbarKeysArmWithoutThePanelAndFollowTheReticle) {
    LimitPoint("1");
    EXPECT_TRUE(shell::RunToolbarCommand("Point", state, bar, starts));
    EXPECT_TRUE(shell::RunToolbarCommand("Line", state, bar, starts));
    // The toolbar passes 1 as the hide argument where the menu passes 0, and "clearList", "clear"
    // and "pick" must all come before the start.
    EXPECT_EQ(starts.calls, (std::vector<std::string>{"clearList", "clear", "pick", "111/1 fixed",
                                                      "clearList", "clear", "pick", "121/1 open"}));
    EXPECT_EQ(state.AutoToolKind, 0);
    // Curve with the panel at "Circle-1" gives kind 15; Circle with the panel at "Circle" gives 0
    // again.
    bar.Set_StatusBar("Cross_L", "Circle-1");
    shell::RunToolbarCommand("Curve", state, bar, starts);
    EXPECT_EQ(state.AutoToolKind, 15);
    EXPECT_FALSE(state.FixedPointCount);
    bar.Set_StatusBar("Cross_L", "Circle");
    shell::RunToolbarCommand("Circle", state, bar, starts);
    EXPECT_EQ(state.AutoToolKind, 0);
    // An unknown key and a key in the wrong case are both refused, so key names are
    // case-sensitive.
    EXPECT_FALSE(shell::RunToolbarCommand("XYZ", state, bar, starts));
    EXPECT_FALSE(shell::RunToolbarCommand("point", state, bar, starts));
}
