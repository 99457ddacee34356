// The motion dialog's typed positions ("," reads as the point) and the
// part-program line it teaches.
#include "motion/serialbox/frmOcardSet.h"

#include <gtest/gtest.h>

TEST(MotionDialogText, TypedValuesAndTheTaughtLine) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"12,5", true, 12.5f}, {"-3.25", true, -3.25f}, {"100", true, 100},
        {"1,2,3", false, 0},   {"12;XQ#AAA", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases) {
        float v = 0;
        EXPECT_EQ(motion::TypedValue(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    float x = 0;
    ASSERT_TRUE(motion::TypedValue("12,5", x));
    EXPECT_EQ(motion::TeachMoveLine(x, -3.25f, 100), "G01 X0012.500 Y-0003.250 Z0100.000");
}
