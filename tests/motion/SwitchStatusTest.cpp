// The switch status decode of the home window's tick.
#include "motion/windows/SwitchStatus.h"

#include <gtest/gtest.h>

namespace {

// One controller reply and the state its decoding must leave. The value columns count only where
// used is true.
struct Case {
    const char* name;
    const char* reply;
    bool used;
    std::array<int16_t, 4> forward, reverse;
    std::array<int16_t, 3> moving;
    int16_t wHome, wLimit;
};

} // namespace

TEST(SwitchStatus, DecodeTable) {
    // In the mixed row bits 2 and 3 are set in 44, 12 and 140 but clear in 2, hence 1, 1, 1, 0 for
    // both limits; bit 7 is set only in 140, so just the third axis moves.
    const Case cases[] = {
        // 44 = 00101100, 12 = 00001100, 140 = 10001100, 2 = 00000010.
        {"mixed", "44,12,140,2\r\n", true, {1, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 1}, 0, 1},
        {"zeros", "0,0,0,0\r\n", true, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}, 0, 0},
        {"all set", " 255, 255, 255, 255\r\n:", true, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1}, 1, 1},
        {"CR first", "\r44,12,140,2\r\n", false, {}, {}, {}, 0, 0},
        {"no CR", "44,12,140,2", false, {}, {}, {}, 0, 0},
        {"two commas", "44,12,140\r\n", false, {}, {}, {}, 0, 0},
        {"above 255", "256,12,140,2\r\n", false, {}, {}, {}, 0, 0},
        {"negative", "-4,12,140,2\r\n", false, {}, {}, {}, 0, 0},
        {"fraction", "4.5,12,140,2\r\n", false, {}, {}, {}, 0, 0},
        {"error reply", "?\r\n", false, {}, {}, {}, 0, 0},
        {"a field without digits", "44,,140,2\r\n", false, {}, {}, {}, 0, 0},
        {"garbled", "44,x,140,2\r\n", false, {}, {}, {}, 0, 0},
        {"beyond a double", "44,12,1E999,2\r\n", false, {}, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each row and filled with 7, which no row expects, so a kept value cannot pass
        // for a decoded one.
        motion::MotionState ms;
        // States from an earlier reply: an unusable reply keeps them.
        ms.ForwardLimit = {7, 7, 7, 7}, ms.ReverseLimit = {7, 7, 7, 7};
        ms.AxisInMotion = {7, 7, 7};
        ms.WHomeSwitch = ms.WLimitSwitch = 7;
        EXPECT_EQ(motion::DecodeSwitchStatus(c.reply, ms), c.used) << c.name;
        // In "44,12,1E999,2" the good first field would set ForwardLimit[0] to 1; the 7 shows
        // nothing is stored before a later field fails.
        if (!c.used) {
            EXPECT_EQ(ms.ForwardLimit[0], 7) << c.name;
            EXPECT_EQ(ms.WHomeSwitch, 7) << c.name;
            continue;
        }
        EXPECT_EQ(ms.ForwardLimit, c.forward) << c.name;
        EXPECT_EQ(ms.ReverseLimit, c.reverse) << c.name;
        EXPECT_EQ(ms.AxisInMotion, c.moving) << c.name;
        // Only the mixed row expects these two to differ, so it alone catches a swap.
        EXPECT_EQ(ms.WHomeSwitch, c.wHome) << c.name;
        EXPECT_EQ(ms.WLimitSwitch, c.wLimit) << c.name;
    }
}
