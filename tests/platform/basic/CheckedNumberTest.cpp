// The checked way in for numbers from outside: a value is had only when it is
// finite, fits its type and lies in its own range; a setting otherwise reads
// its default.
#include "platform/basic/CheckedNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace platform::basic;

TEST(CheckedNumber, TextsFromOutside) {
    const NumberRange mm = kCoordinateRange;
    struct Case {
        const char* text;
        std::optional<double> any, coordinate;
    } cases[] = {
        {"12.5", 12.5, 12.5},
        {"  -3 4", -34, -34},
        {"abc", 0, 0}, // no leading number reads 0, as the settings readers read it
        {"999999", 999999, 999999},
        {"1000000", 1e6, std::nullopt},
        {"-999999.5", -999999.5, std::nullopt},
        {"1E300", 1e300, std::nullopt},
        {"1E999", std::nullopt, std::nullopt},
        {"-1E999", std::nullopt, std::nullopt},
        {"&HFFFFFFFFF", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValChecked(c.text), c.any) << c.text;
        EXPECT_EQ(ValChecked(c.text, mm), c.coordinate) << c.text;
    }
    // The whole text as a number: anything else is none.
    EXPECT_EQ(NumberChecked("1,5", ','), 1.5);
    EXPECT_EQ(NumberChecked("1.5x"), std::nullopt);
    EXPECT_EQ(NumberChecked("1E999"), std::nullopt);
    EXPECT_EQ(NumberChecked("2", '.', {3, 4}), std::nullopt);
}

TEST(CheckedNumber, NarrowingOnlyWhereTheValueFits) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double fmax = std::numeric_limits<float>::max();
    EXPECT_EQ(CheckedFloat(1.5), 1.5f);
    EXPECT_EQ(CheckedFloat(fmax), float(fmax));
    for (double v : {1e39, -1e39, inf, nan})
        EXPECT_EQ(CheckedFloat(v), std::nullopt) << v;
    EXPECT_EQ(CheckedFloat(1e6, kCoordinateRange), std::nullopt);
    EXPECT_EQ(ValCheckedFloat("1E38"), 1e38f);
    EXPECT_EQ(ValCheckedFloat("1E39"), std::nullopt);
    EXPECT_EQ(ValCheckedFloat(std::string(400, '9')), std::nullopt);
    EXPECT_EQ(ValCheckedFloat("1000000", kCoordinateRange), std::nullopt);

    // Halves to even, as CInt and CLng; beyond the type nothing.
    EXPECT_EQ(CheckedInt16(2.5), int16_t(2));
    EXPECT_EQ(CheckedInt16(32767.4), int16_t(32767));
    EXPECT_EQ(CheckedInt16(32767.5), std::nullopt);
    EXPECT_EQ(CheckedInt16(-32768.5), int16_t(-32768));
    EXPECT_EQ(CheckedInt16(nan), std::nullopt);
    EXPECT_EQ(CheckedInt32(2147483647.0), int32_t(2147483647));
    EXPECT_EQ(CheckedInt32(2147483647.5), std::nullopt);
    EXPECT_EQ(CheckedInt32(1e300), std::nullopt);
    EXPECT_EQ(CheckedInt16(7, {1, 5}), std::nullopt);

    EXPECT_EQ(ClampToInt(1e300, -10, 10), 10);
    EXPECT_EQ(ClampToInt(-inf, -10, 10), -10);
    EXPECT_EQ(ClampToInt(nan, -10, 10), -10);
    EXPECT_EQ(ClampToInt(2.5, -10, 10), 2);
}

TEST(CheckedNumber, SettingsFallBackToTheirDefault) {
    EXPECT_EQ(ValOr("1E999", 15.0), 15.0);
    EXPECT_EQ(ValOr("1E300", 15.0, kCoordinateRange), 15.0);
    EXPECT_EQ(ValOr("7", 15.0), 7.0);
    EXPECT_EQ(ValOrFloat("1E39", 2.5f), 2.5f);
    EXPECT_EQ(ValOrFloat("1E38", 2.5f), 1e38f);
    EXPECT_EQ(ValOrInt16("40000", 3), 3);
    EXPECT_EQ(ValOrInt16("-7", 3), -7);
    EXPECT_EQ(ValOrInt16("9", 3, {0, 5}), 3);
    EXPECT_EQ(ValOrInt32("1E10", 100), 100);
    EXPECT_EQ(ValOrInt32("1E9", 100), 1000000000);
}

// A card or port address: hexadecimal digits alone, within 16 bits.
TEST(CheckedNumber, HexAddressIsDigitsAlone) {
    using platform::basic::HexChecked16;
    EXPECT_EQ(HexChecked16("287"), int16_t{0x287});
    EXPECT_EQ(HexChecked16(" 2a7 "), int16_t{0x2A7});
    EXPECT_EQ(HexChecked16("0000300"), int16_t{0x300});
    for (const char* bad :
         {"", "  ", "-1E999", "1E999", "-1E300", "1E-300", "3.5", "+287", "287 h", "nan", "12345"})
        EXPECT_EQ(HexChecked16(bad), std::nullopt) << bad;
}
