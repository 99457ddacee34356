/*
 * Checks the padded texts that the kernel makes from numbers and angles, comparing whole strings
 * so that every blank counts. The longer tests are tables: a row pairs an input with its full
 * expected text, and a loop makes one call for it and prints the row's name on a mismatch. The
 * pattern passed in sets the decimals, and the size and sign of the value decide the blanks around
 * the digits. Angles take a settings object that chooses between degrees, minutes and seconds and
 * decimal degrees.
 */
#include "kernel/NumberText.h"

#include <gtest/gtest.h>

using namespace kernel;

namespace {
// Both patterns are 12 characters wide: 3 + 6 + 3 here and 3 + 5 + 4 in the next. One decimal less
// means one blank more at the end, and the results carry that over.
const std::string kFmt4 = "   0.0000   ";
const std::string kFmt3 = "   0.000    ";
std::string B(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}
} // namespace

// Expected texts from the worked examples of the padded number texts.
TEST(NumberText, PadNumTextBands) {
    // Positive values get 5, 4 or 3 blanks in front for one, two or three digits, so the text
    // stays 14 wide. The band comes from the unrounded value: 9.99996 is still below ten, keeps 5
    // blanks and grows to 15. A negative value loses blanks on both sides, 3 and 2 for -1.2345 but
    // 1 and 0 for -123.4567, and one blank in front is the least.
    struct Case {
        const char* name;
        std::string value;
        std::string pattern;
        std::string expected;
    } cases[] = {
        {"zero", "0", kFmt4, B(5) + "0.0000" + B(3)},
        {"no number reads 0", "abc", kFmt4, B(5) + "0.0000" + B(3)},
        {"below ten", "1.23456", kFmt4, B(5) + "1.2346" + B(3)},
        {"half rounds away from zero", "0.00005", kFmt4, B(5) + "0.0001" + B(3)},
        {"ten", "10", kFmt4, B(4) + "10.0000" + B(3)},
        {"ten and a half", "10.5", kFmt4, B(4) + "10.5000" + B(3)},
        {"band before rounding", "9.99996", kFmt4, B(5) + "10.0000" + B(3)},
        {"hundred", "100", kFmt4, B(3) + "100.0000" + B(3)},
        {"negative small", "-1.23449", kFmt4, B(3) + "-1.2345" + B(2)},
        {"negative tens", "-12.3456", kFmt4, B(2) + "-12.3456" + B(1)},
        {"negative hundreds", "-123.4567", kFmt4, B(1) + "-123.4567"},
        {"negative too long", "-123456.7", kFmt4, B(1) + "-123456.7000"},
        {"leading blanks skipped", "  2.5", kFmt3, B(5) + "2.500" + B(4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadNumText(c.value, c.pattern), c.expected) << c.name;
}

TEST(NumberText, PadNumText2Bands) {
    // Unlike PadNumText, small positive values share the 4 blanks of the tens. Negative values
    // lose two of the pattern's closing blanks whatever their length, so 3 becomes 1 with kFmt4
    // and 4 becomes 2 with kFmt3.
    struct Case {
        const char* name;
        std::string value;
        std::string pattern;
        std::string expected;
    } cases[] = {
        {"below hundred", "12.5", kFmt4, B(4) + "12.5000" + B(3)},
        {"small", "1.5", kFmt4, B(4) + "1.5000" + B(3)},
        {"hundreds", "150", kFmt4, B(3) + "150.0000" + B(3)},
        {"negative small", "-1.2345", kFmt4, B(1) + "-1.2345" + B(1)},
        {"negative tens", "-12.3456", kFmt4, "-12.3456" + B(1)},
        {"negative hundreds, no blanks to remove", "-150", kFmt4, "-150.0000" + B(1)},
        {"negative hundreds, three decimals", "-150", kFmt3, "-150.000" + B(2)},
        {"negative thousands keep sign and digits", "-12345.6", kFmt4, "-12345.6000" + B(1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadNumText2(c.value, c.pattern), c.expected) << c.name;
}

TEST(NumberText, OutputUsesSystemDecimalSeparator) {
    // Only the output takes the comma; the input text keeps its point.
    EXPECT_EQ(PadNumText("1.5", kFmt4, ','), B(5) + "1,5000" + B(3));
    EXPECT_EQ(PadNumText2("-1.5", kFmt4, ','), B(1) + "-1,5000" + B(1));
}

TEST(NumberText, DecimalPatterns) {
    EXPECT_EQ(DecimalFmtFor(2), "   0.00     ");
    EXPECT_EQ(DecimalFmtFor(3), "   0.000    ");
    EXPECT_EQ(DecimalFmtFor(4), "   0.0000   ");
    EXPECT_EQ(DecimalFmtFor(5), "   0.00000  ");
    // A count without a pattern of its own, such as 9, falls back to four decimals.
    EXPECT_EQ(DecimalFmtFor(9), "   0.0000   ");
}

TEST(NumberText, AngleInDegreesMinutesSeconds) {
    // Untouched settings mean degrees, minutes and seconds. The blanks in front are 6 less the
    // length of the degrees with their sign, but at least one: "-45" gets 3, and "123456" would
    // get none and still has 1. The sign must survive when the degrees are 0, as in -0:30:00.
    NumberTextSettings dms;
    struct Case {
        const char* name;
        float angle;
        std::string expected;
    } cases[] = {
        {"half degree", 30.5f, B(4) + "30:30:00" + B(3)},
        {"just below full circle", 359.5f, B(3) + "359:30:00" + B(3)},
        {"zero", 0.0f, B(5) + "0:00:00" + B(3)},
        {"full circle", 360.0f, B(3) + "360:00:00" + B(3)},
        {"negative below one degree", -0.5f, B(4) + "-0:30:00" + B(3)},
        {"negative", -45.25f, B(3) + "-45:15:00" + B(3)},
        {"minutes", 20.75f, B(4) + "20:45:00" + B(3)},
        // 10.0125 (45 seconds) is stored as 10.01249980...: still 45 seconds.
        {"stored just below a second", 10.0125f, B(4) + "10:00:45" + B(3)},
        {"seconds", 10.0126f, B(4) + "10:00:45" + B(3)},
        {"over half a second rounds up", 10.0f + 44.6f / 3600, B(4) + "10:00:45" + B(3)},
        {"below half a second rounds down", 10.0f + 44.4f / 3600, B(4) + "10:00:44" + B(3)},
        // B of a point on the negative second axis: 270 - 180 in 32 bits.
        {"carry into the degrees", 89.9999924f, B(4) + "90:00:00" + B(3)},
        {"carry into the minutes", 20.0f + 59.7f / 3600, B(4) + "20:01:00" + B(3)},
        {"negative carry", -89.9999924f, B(3) + "-90:00:00" + B(3)},
        {"six digit degrees get one blank", 123456.0f, B(1) + "123456:00:00" + B(3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatAngleText(c.angle, dms), c.expected) << c.name;
}

TEST(NumberText, AngleInDecimalDegrees) {
    NumberTextSettings dec;
    dec.DecimalDegrees = true;
    EXPECT_EQ(FormatAngleText(30.5f, dec), B(4) + "30.5000" + B(3));
    // Near 360 the 32-bit steps are about 0.00003, so this literal is already stored as 360.
    EXPECT_EQ(FormatAngleText(359.99999f, dec), B(3) + "360.0000" + B(3));
    EXPECT_EQ(FormatAngleText(0.0f, dec), B(5) + "0.0000" + B(3));
    // The blanks are those of PadNumText for negative tens, not the ones PadNumText2 would give.
    EXPECT_EQ(FormatAngleText(-12.5f, dec), B(2) + "-12.5000" + B(1));
    // 7 significant digits of the 32-bit value: 0.1f is written 0.1, not 0.100000001.
    dec.DecimalFmt = "   0.00000000  ";
    EXPECT_EQ(FormatAngleText(0.1f, dec), B(5) + "0.10000000" + B(2));
}
