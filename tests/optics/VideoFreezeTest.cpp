/*
 * Checks the freeze logic on plain values, with no window or card: which step a request leads to,
 * how a title gains and loses its suffix, and how followers hear of changes.
 */
#include "optics/VideoFreeze.h"

#include <gtest/gtest.h>

using namespace optics;

// With grabCard 1, frozen picks the step, even if linked is -1; linked counts at grabCard 0, and 2
// or -1 give None.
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

TEST(VideoFreeze, TitleCarriesTheCaptionOnceWhileFrozen) {
    // A single & is dropped, && leaves one, outer blanks are trimmed; three blanks lead unless
    // nothing remains.
    struct Caption {
        const char* live;
        const char* suffix;
    } captions[] = {
        {"&Freeze Video", "   Freeze Video"},
        {"Save && F&reeze", "   Save & Freeze"},
        {" &Freeze ", "   Freeze"},
        {"&", ""},
        {"", ""},
    };
    for (const Caption& c : captions)
        EXPECT_EQ(FrozenTitleSuffix(c.live), c.suffix) << c.live;

    // Freeze, live and freeze again, with a use that finds the title already
    // as asked between them.
    const std::string title = "Tav25D 3-Axis   Version 01.00";
    const std::string suffix = FrozenTitleSuffix("&Freeze Video");
    const std::string frozen = title + "   Freeze Video";
    struct Step {
        bool frozen;
        std::string result;
    } steps[] = {
        {true, frozen}, {true, frozen}, {false, title},
        {false, title}, {true, frozen}, {false, title},
    };
    std::string now = title;
    // Each result feeds the next call, so a repeated state must neither double the suffix nor cut
    // the title.
    for (const Step& s : steps) {
        now = TitleFor(now, suffix, s.frozen);
        EXPECT_EQ(now, s.result) << s.frozen;
    }
    EXPECT_EQ(TitleFor("", suffix, true), suffix);
    EXPECT_EQ(TitleFor(title, "", true), title);
}

TEST(VideoFreeze, FollowersHearEveryChange) {
    VideoFreeze f;
    std::vector<bool> heard;
    f.Follow([&](bool frozen) { heard.push_back(frozen); });
    f.Set(true);
    f.Set(false);
    // Two entries for two Set calls: Follow itself reports no initial state.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.Frozen());
}
