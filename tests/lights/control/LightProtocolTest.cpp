/*
 * Checks the light protocol without any port: the frame built for a type, channel and level, the
 * "R02" step line that stores levels, and the plan that replays such a line. SaveControlData
 * writes a mask of changed channels followed by the levels, and RepeatControlData turns that line
 * back into channel and level steps. In the mask channel n has the value 2^(n-1); among the fields
 * the mask is number 1 and channel n is number n + 1. The controller type decides which channels
 * count in both directions.
 */
#include "lights/control/LightProtocol.h"

#include "platform/basic/Basic.h"

#include <gtest/gtest.h>

using namespace lights;

TEST(LightFrames, EachTypeWritesItsBytesAsOftenAsItsProtocolSays) {
    // Types 1 and 3 write the channel as a digit and the level as a raw byte. Type 2 sends the
    // level alone, and the channel picks the port: 1 goes to port 3 and 2 to port 4. A channel or
    // type without a frame gives empty bytes and times 0.
    struct Case {
        int16_t type, channel, level;
        std::string bytes;
        int times, port;
        bool wait, readOnce;
    } cases[] = {
        {1, 3, 200, "3\xC8\r", 1, 3, true, false},
        {3, 3, 200, "3\xC8\r", 2, 3, true, false},
        {1, 5, 9, "5\x09\r", 1, 3, true, false},
        {5, 2, 100, std::string("\xF0\x02\x0F\x64", 4), 2, 3, false, true},
        {2, 2, 65, "A", 1, 4, false, false},
        {2, 1, 7, "\x07", 1, 3, false, false},
        {2, 3, 7, "", 0, 3, false, false},
        {4, 1, 7, "", 0, 3, false, false},
    };
    for (const Case& c : cases) {
        const LightFrame f = FrameFor(c.type, c.channel, c.level);
        EXPECT_EQ(f.bytes, c.bytes) << c.type << "/" << c.channel;
        EXPECT_EQ(f.times, c.times) << c.type << "/" << c.channel;
        EXPECT_EQ(f.port, c.port) << c.type;
        EXPECT_EQ(f.waitReply, c.wait) << c.type;
        EXPECT_EQ(f.readOnce, c.readOnce) << c.type;
    }
    // Both levels fall outside the one byte a frame has for them, and they throw instead of being
    // cut to fit.
    EXPECT_THROW(FrameFor(1, 1, 256), platform::basic::RuntimeError);
    EXPECT_THROW(FrameFor(5, 1, -1), platform::basic::RuntimeError);
}

TEST(LightSteps, MaskCountsTheTypesChangedChannelsAndMovesThePreviousOn) {
    // No channel has level -1, so the first save marks all four channels of type 1 even where the
    // level is 0: 1 + 2 + 4 + 8 = 15. That save copies the levels into prev, so the second one
    // gives mask 0.
    Levels prev{-1, -1, -1, -1, 0, 0};
    Levels levels{120, 0, 0, 0, 0, 0};
    EXPECT_EQ(SaveControlData(1, levels, prev), "R02 15 120 0 0 0 0 0");
    EXPECT_EQ(SaveControlData(1, levels, prev), "R02 0 120 0 0 0 0 0");
    levels[0] = 121;
    levels[2] = 85;
    levels[4] = 30; // channel 5 is no channel of type 1
    // Channels 1 and 3 changed, so the mask is 1 + 4 = 5. The 30 of channel 5 is still written as
    // a level although it adds nothing to the mask.
    EXPECT_EQ(SaveControlData(1, levels, prev), "R02 5 121 0 85 0 30 0");

    // Type 2 counts two channels: the change from 5 to 9 on channel 2 gives mask 2, and the new
    // level on channel 3 is ignored.
    Levels prev2{5, 5, 0, 0, 0, 0};
    EXPECT_EQ(SaveControlData(2, Levels{5, 9, 1, 0, 0, 0}, prev2), "R02 2 5 9 1 0 0 0");
    // Type 3 counts all six channels, so 5 and 6 give 16 + 32 = 48.
    Levels prev3{};
    EXPECT_EQ(SaveControlData(3, Levels{0, 0, 0, 0, 1, 2}, prev3), "R02 48 0 0 0 0 1 2");
    // Type 5 both counts and writes only four channels; the two 7s do not appear in the line.
    Levels prev5{-1, -1, -1, -1, 0, 0};
    EXPECT_EQ(SaveControlData(5, Levels{100, 100, 100, 100, 7, 7}, prev5),
              "R02 15 100 100 100 100");
    // Type 4 has no channels here: the mask stays 0 and prev is left as it was, though the levels
    // are written.
    Levels prev4{};
    EXPECT_EQ(SaveControlData(4, Levels{1, 2, 3, 4, 5, 6}, prev4), "R02 0 1 2 3 4 5 6");
    EXPECT_EQ(prev4, Levels{});
}

TEST(LightSteps, ReplayGoesFromTheHighestChannelDown) {
    // Only channels in the mask are sent: 5 is 4 + 1, so channel 3 goes first and then 1. Type 5
    // disregards the mask, sends its four channels even for 0 and marks them for the sliders. In
    // "R02 9 120 0" channel 4 comes first and has no field, so channel 1 is not reached either.
    struct Case {
        int16_t type;
        std::string line;
        std::vector<std::pair<int16_t, int16_t>> sent; // channel, level
        bool shortLine;
        bool viaSlider;
    } cases[] = {
        {1, "R02 5 120 0 85 0 0 0", {{3, 85}, {1, 120}}, false, false},
        {1, "R02 15 1 2 3 4 0 0", {{4, 4}, {3, 3}, {2, 2}, {1, 1}}, false, false},
        {1, "R02 0 1 2 3 4 0 0", {}, false, false},
        {2, "R02 2 5 9 0 0 0 0", {{2, 9}}, false, false},
        {3, "R02 48 1 2 3 4", {}, true, false},
        {3, "R02 63 1 2 3 4 5 6", {{6, 6}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}, false, false},
        {5, "R02 0 10 20 30 40", {{4, 40}, {3, 30}, {2, 20}, {1, 10}}, false, true},
        {1, "R02 5 120 0", {}, true, false},
        {1, "R02 9 120 0", {}, true, false},
        {1, "R02 3 120", {}, true, false},
        {4, "R02 15 1 2 3 4 5 6", {}, false, false},
    };
    for (const Case& c : cases) {
        const ReplayPlan p = RepeatControlData(c.type, c.line);
        std::vector<std::pair<int16_t, int16_t>> sent;
        for (const ReplayStep& s : p.steps) {
            sent.emplace_back(s.channel, s.level);
            EXPECT_EQ(s.viaSlider, c.viaSlider) << c.line;
        }
        EXPECT_EQ(sent, c.sent) << c.type << " " << c.line;
        EXPECT_EQ(p.shortLine, c.shortLine) << c.line;
    }
    // A short line fails at its first missing field after the channels above
    // it were taken.
    const ReplayPlan partial = RepeatControlData(1, "R02 3 120");
    // Mask 3 starts with channel 2, whose level would be field 3, while the line ends at field 2.
    EXPECT_EQ(partial.missingField, 3);
    EXPECT_FALSE(partial.syncSliders);
    const ReplayPlan six = RepeatControlData(3, "R02 48 1 2 3 4");
    // Channel 6 is the first one tried for mask 48, and its level would be field 7.
    EXPECT_EQ(six.missingField, 7);
    EXPECT_TRUE(RepeatControlData(1, "R02 5 120 0 85 0 0 0").syncSliders);
    // A level no frame can carry, or a mask beyond the six channels, refuses
    // the whole line: no channel is taken, not even those above it.
    const struct {
        // The field number points at the bad value: in "R02 5 120 0 256 0 0 0" channel 3 is field
        // 4. Mask 64 lies just above 63, the sum of all six channels, so field 1 is reported.
        int16_t type;
        const char* line;
        int field;
    } refused[] = {{1, "R02 1 999 0 0 0 0 0", 2}, {1, "R02 5 120 0 256 0 0 0", 4},
                   {3, "R02 3 -1 0 0 0 0 0", 2},  {2, "R02 1 1E999 0 0 0 0 0", 2},
                   {5, "R02 0 10 20 30 4000", 5}, {1, "R02 1E999 1 2 3 4 0 0", 1},
                   {1, "R02 64 1 2 3 4 0 0", 1}};
    for (const auto& r : refused) {
        const ReplayPlan p = RepeatControlData(r.type, r.line);
        EXPECT_TRUE(p.steps.empty()) << r.line;
        EXPECT_EQ(p.badField, r.field) << r.line;
        // A line refused for a bad value is not also reported as short, so the two failures can be
        // told apart.
        EXPECT_FALSE(p.shortLine) << r.line;
    }
}
