// The [Button] keys of the program buttons and tab names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempHome.h"
#include "platform/profile/Profile.h"
#include "quickpanel/logic/ButtonKeys.h"

using namespace quickpanel;

TEST(ButtonKeys, GroupsOfEightNameTheKeysAcrossTheTabsOfTen) {
    const std::pair<int, const char*> cases[] = {
        {0, "Title1Cmd1"},  {7, "Title1Cmd8"},  {8, "Title2Cmd1"},  {9, "Title2Cmd2"},
        {10, "Title2Cmd3"}, {15, "Title2Cmd8"}, {16, "Title3Cmd1"}, {19, "Title3Cmd4"},
        {-1, ""},           {20, ""},
    };
    for (const auto& [index, prefix] : cases)
        EXPECT_EQ(ButtonKeyPrefix(index), prefix) << index;
    EXPECT_EQ(TabNameKey(0), "Title1ItemName");
    EXPECT_EQ(TabNameKey(4), "Title5ItemName");
}

TEST(ButtonKeys, AllFourKeysAreWrittenOnOneLineAndReadBack) {
    TempHome home;
    const std::string ini = "Tav25D.INI";
    // Nothing stored: every field empty, the tab named P1.
    const ButtonKeys none = ReadButtonKeys(8, ini);
    EXPECT_TRUE(none.RepFile.empty() && none.Icon.empty() && none.ItemName.empty() &&
                none.Text.empty());
    EXPECT_EQ(TabCaption(0, ReadTabName(0, ini)), "P1");

    ASSERT_TRUE(WriteButtonKeys(8, {"C:\\parts\\a.rep", "", "bore\r\nplate", "B"}, ini));
    const ButtonKeys k = ReadButtonKeys(8, ini);
    EXPECT_EQ(k.RepFile, "C:\\parts\\a.rep");
    EXPECT_EQ(k.ItemName, "bore  plate");
    EXPECT_EQ(k.Text, "B");
    // The empty icon keeps its key, with an empty value.
    std::ifstream in(platform::profile::ResolveProfilePath(ini));
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("Title2Cmd1Icon="), std::string::npos) << all.str();
    EXPECT_EQ(ReadButtonKeys(0, ini).RepFile, ""); // its neighbour untouched

    // A tab name stored empty shows the default caption too.
    ASSERT_TRUE(WriteTabName(1, "", ini));
    EXPECT_EQ(TabCaption(1, ReadTabName(1, ini)), "P2");
    ASSERT_TRUE(WriteTabName(1, "Plates\nB", ini));
    EXPECT_EQ(TabCaption(1, ReadTabName(1, ini)), "Plates B");
}

TEST(ButtonKeys, CaptionHintNamesTheButton) {
    EXPECT_EQ(CaptionHint("Quick Panel", "bore"), "Quick Panel : bore");
    EXPECT_EQ(CaptionHint("Quick Panel", ""), "Quick Panel");
}
