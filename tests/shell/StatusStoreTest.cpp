/*
 * Checks the model behind the status bar: sixteen panels found by key, each with a text and a tool
 * tip. Writing to a known key stores the text and tells the change handler the panel's index; an
 * unknown key is dropped in silence.
 */
#include <gtest/gtest.h>

#include "shell/StatusStore.h"

TEST(StatusStore, EveryPanelKeyStoresItsMode) {
    // The keys stand in panel order, since the loop uses one index for both. A new panel needs its
    // key at the same place here, or the loop would read past the array.
    const char* keys[] = {"MeasuNo", "MeasuNo_V", "RefPL",    "RefPL_V", "Angle", "Angle_V",
                          "TOL",     "TOL_V",     "RUN",      "RUN_V",   "Mag",   "Mag_V",
                          "Tip",     "Tip_V",     "Select_P", "Cross_L"};
    shell::StatusBarModel bar;
    for (int i = 0; i < shell::StatusBarModel::kPanelCount; ++i) {
        EXPECT_EQ(bar.Panel(i).key, keys[i]) << "panel order";
        const std::string value = std::string("value of ") + keys[i];
        bar.Set_StatusBar(keys[i], value);
        EXPECT_EQ(bar.Get_StatusBar(keys[i]), value);
        EXPECT_EQ(bar.Panel(i).text, value);
    }
}

TEST(StatusStore, DesignedValuesAtStart) {
    shell::StatusBarModel bar;
    const std::pair<const char*, const char*> cases[] = {
        {"MeasuNo_V", "1"},   {"RefPL_V", "X-Y"}, {"TOL_V", "OFF"}, {"RUN", ""},
        {"Mag_V", ""},        {"Tip", "Tip"},     {"Tip_V", "1"},   {"Select_P", "Sel"},
        {"Cross_L", "Cross"}, {"Mag", "Mag"},
    };
    for (auto [key, text] : cases)
        EXPECT_EQ(bar.Get_StatusBar(key), text) << key;
    // The designed text is the tool tip; an empty panel has none.
    EXPECT_EQ(bar.Panel(bar.IndexOf("Cross_L")).toolTip, "Cross");
    EXPECT_EQ(bar.Panel(bar.IndexOf("RUN")).toolTip, "");
}

TEST(StatusStore, UnknownKeysAreLostAndReadEmpty) {
    shell::StatusBarModel bar;
    int changes = 0;
    bar.SetChangeHandler([&](int) { ++changes; });
    // "SP_V" is written and read by motion commands but names no panel.
    for (const char* key : {"SP_V", "run_v", "RUN_V ", "", "Cross_l"}) {
        // Keys must match exactly: "run_v" and "RUN_V " differ only in case or a trailing blank,
        // and the unchanged "Stop" below proves that neither reached RUN_V.
        bar.Set_StatusBar(key, "x");
        EXPECT_EQ(bar.Get_StatusBar(key), "") << key;
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bar.Get_StatusBar("RUN_V"), "Stop");
    EXPECT_EQ(bar.Get_StatusBar("Cross_L"), "Cross");
}

TEST(StatusStore, ChangeHandlerSeesTheWrittenPanel) {
    shell::StatusBarModel bar;
    std::vector<int> changed;
    bar.SetChangeHandler([&](int i) { changed.push_back(i); });
    bar.Set_StatusBar("TOL_V", "ON");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(bar.Panel(changed[0]).key, "TOL_V");
}
