#include "optics/VideoFreeze.h"

#include <gtest/gtest.h>

using namespace optics;

TEST(VideoFreeze, StepsBySourceAndState) {
    struct Case {
        int16_t grabCard, linked;
        bool frozen;
        FreezeStep step;
    } cases[] = {
        {1, 0, false, FreezeStep::Freeze},  {1, 0, true, FreezeStep::GoLive},
        {1, -1, false, FreezeStep::Freeze}, {0, -1, false, FreezeStep::BringSensor},
        {0, 0, false, FreezeStep::None},    {2, 0, false, FreezeStep::None},
        {-1, 0, true, FreezeStep::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFreezeStep(c.grabCard, c.linked, c.frozen), c.step)
            << c.grabCard << " " << c.linked << " " << c.frozen;
}

TEST(VideoFreeze, TitleCarriesTheSuffixOnceWhileFrozen) {
    const std::string suffix = FrozenTitleSuffix("&Freeze Video");
    EXPECT_EQ(suffix, "reeze Video");
    EXPECT_EQ(FrozenTitleSuffix("&F"), "");
    struct Case {
        const char* title;
        bool frozen;
        const char* result;
    } cases[] = {
        {"Tav", true, "Tavreeze Video"},  {"Tavreeze Video", true, "Tavreeze Video"},
        {"Tavreeze Video", false, "Tav"}, {"Tav", false, "Tav"},
        {"", true, "reeze Video"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleFor(c.title, suffix, c.frozen), c.result) << c.title;
    EXPECT_EQ(TitleFor("Tav", "", true), "Tav");
}

TEST(VideoFreeze, FollowersHearEveryChange) {
    VideoFreeze f;
    std::vector<bool> heard;
    f.Follow([&](bool frozen) { heard.push_back(frozen); });
    f.Set(true);
    f.Set(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.Frozen());
}
