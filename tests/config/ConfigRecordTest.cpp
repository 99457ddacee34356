// The configuration record: its lists, what an empty settings file shows,
// the rows each interface letter shows, the conversions that must all pass
// before anything is written, and the decision to set the interface up
// again.
#include <gtest/gtest.h>

#include <algorithm>

#include "TempHome.h"
#include "config/ConfigRecord.h"
#include "platform/profile/Profile.h"

namespace {

constexpr const char* kIni = "Tav25D.INI";

void Set(const char* key, const char* value) {
    platform::profile::WritePrivateProfileString("SYSTEM", key, value, kIni);
}
std::string Get(const char* key) {
    return platform::profile::GetPrivateProfileString("SYSTEM", key, "<none>", 256, kIni);
}

// Builds a record that converts without a failure: the defaults of an empty settings file, then a
// serial letter with a port from the list. The temporary home is needed only while reading, as the
// conversion takes the texts alone.
config::ConfigTexts Valid() {
    TempHome home;
    config::ConfigTexts t;
    config::ReadConfig(t, kIni, '.');
    t.linearCard = "D";
    t.port = "COM2";
    return t;
}

} // namespace

TEST(ConfigLists, OrderAndContents) {
    const auto& cards = config::CardAddressItems();
    ASSERT_EQ(cards.size(), 64u);
    EXPECT_EQ(cards.front(), "3FE");
    // The addresses fall in steps of 8: 3FE down to 306 fills indexes 0 to 31. 300 is inserted out
    // of step, then 2FE down to 206 would be 32 more, but 21E is left out, which makes 64 in all.
    EXPECT_EQ(cards[31], "306");
    EXPECT_EQ(cards[32], "300");
    EXPECT_EQ(cards[33], "2FE");
    EXPECT_EQ(cards.back(), "206");
    EXPECT_EQ(std::count(cards.begin(), cards.end(), "21E"), 0);
    EXPECT_EQ(std::count(cards.begin(), cards.end(), "216"), 1);
    const auto& letters = config::LinearCardLetters();
    ASSERT_EQ(letters.size(), 19u);
    // The letters are not in plain alphabetical order: S follows O and Q closes the list, so an
    // index cannot be worked out from the letter.
    EXPECT_EQ(letters[14], "O");
    EXPECT_EQ(letters[15], "S");
    EXPECT_EQ(letters.back(), "Q");
    for (const char* absent : {"P", "R", "T"})
        EXPECT_EQ(std::count(letters.begin(), letters.end(), absent), 0) << absent;
    EXPECT_EQ(config::AxisAddressItems().size(), 11u);
    EXPECT_EQ(config::BaudRateItems().back(), "19200");
}

TEST(ConfigRead, EmptySectionShowsTheDefaults) {
    TempHome home;
    config::ConfigTexts t;
    t.port = "COM3"; // what the box showed before
    // The last argument is the decimal mark that the factors are shown with.
    const config::ReadState s = config::ReadConfig(t, kIni, '.');
    EXPECT_EQ(t.xAddress, "287");
    EXPECT_EQ(t.yAddress, "297");
    EXPECT_EQ(t.zAddress, "2A7");
    EXPECT_EQ(t.xOffset, "1");
    EXPECT_EQ(t.crossX, "320");
    EXPECT_EQ(t.crossY, "240");
    EXPECT_EQ(t.probeDiameter, "25");
    EXPECT_EQ(t.autoDummy, "True");
    EXPECT_EQ(t.linearCard, "A");
    EXPECT_EQ(t.cardAddress, "287");
    EXPECT_EQ(t.imgHeight, "7200");
    EXPECT_EQ(t.imgWidth, "9600");
    EXPECT_EQ(t.baudRate, "9600");
    // The default port is in the list, so it replaces the COM3 set above. Only a stored port
    // outside the list leaves the box alone.
    EXPECT_EQ(t.port, "COM2");
    EXPECT_EQ(t.coordType, "1. CARTES"); // the default cut to the read's room
    EXPECT_EQ(s.compType, '1');
    EXPECT_EQ(s.adMemo, 1);
    EXPECT_EQ(t.setAbs, "True");
    EXPECT_EQ(t.lineTypeIndex, 0);
    EXPECT_EQ(t.curveType, "None");
    // Letter A shows the address rows, which is the state with all four flags off.
    EXPECT_EQ(config::RowsForStoredLetter(t.linearCard), config::LetterRows{});
}

TEST(ConfigRead, StoredValuesAndTheirRules) {
    TempHome home;
    Set("LinearCard", "N");
    Set("PortNo", "7");
    Set("AdMEMO", "OFF");
    // The switch is compared with its exact spelling, so lower-case "true" reads as False.
    Set("SetABS", "true");
    Set("CompType", "25");
    Set("Xoffset", "0.5");
    Set("CroseHairType", "0");
    Set("CurveType", "7");
    config::ConfigTexts t;
    t.port = "COM4";
    const config::ReadState s = config::ReadConfig(t, kIni, ',');
    EXPECT_EQ(t.cardAddress, "300"); // N's own address key
    EXPECT_EQ(t.port, "COM4");       // a port beyond the list keeps the box
    EXPECT_EQ(s.adMemo, 0);
    EXPECT_EQ(t.setAbs, "False");
    EXPECT_FALSE(s.setAbs);
    // Only the first character of the stored "25" counts.
    EXPECT_EQ(s.compType, '2');
    // The file keeps a point whatever the locale, and the read swaps it for the decimal mark
    // passed in.
    EXPECT_EQ(t.xOffset, "0,5");
    // The stored line type counts from 1 and the list index from 0, so a stored 0 becomes -1, no
    // selection.
    EXPECT_EQ(t.lineTypeIndex, -1);
    EXPECT_EQ(t.curveType, "Second-order");
}

TEST(ConfigRows, StoredAndPickedLetterTables) {
    using R = config::LetterRows;
    const R addresses{}, card{false, true, false, false}, serial{false, false, true, false},
        layout{false, false, true, true};
    // The stored and the picked tables differ for C and E only: a stored C shows the layout row
    // too, a picked C just the serial row; a stored E shows the addresses, a picked E the serial
    // row. The two functions therefore cannot be merged.
    struct Case {
        const char* letter;
        R stored, picked;
    };
    const Case cases[] = {
        {"A", addresses, addresses}, {"B", card, card},           {"N", card, card},
        {"C", layout, serial},       {"D", layout, layout},       {"V", layout, layout},
        {"E", addresses, serial},    {"O", serial, serial},       {"Q", serial, serial},
        {"U", serial, serial},       {"X", addresses, addresses},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config::RowsForStoredLetter(c.letter), c.stored) << c.letter;
        EXPECT_EQ(config::RowsForPickedLetter(c.letter), c.picked) << c.letter;
    }
}

TEST(ConfigConvert, HexAddressesKeepToSixteenBits) {
    EXPECT_EQ(config::HexAddress("287"), 0x287);
    // Reading stops at the first character that is no hex digit, and text without any gives 0
    // rather than a failure.
    EXPECT_EQ(config::HexAddress("2A7xyz"), 0x2A7);
    EXPECT_EQ(config::HexAddress("xyz"), 0);
    // The result is a signed 16-bit number, so FFFF is accepted and comes out as -1. 10000 needs a
    // 17th bit and has no value.
    EXPECT_EQ(config::HexAddress("FFFF"), -1);
    EXPECT_EQ(config::HexAddress("10000"), std::nullopt);
    EXPECT_EQ(config::HexAddress("FFFFFFFFF"), std::nullopt);
}

TEST(ConfigConvert, EveryFailingBoxIsNamedAndNothingConverts) {
    config::ConfigTexts t = Valid();
    std::vector<int16_t> failed;
    ASSERT_TRUE(config::ConvertConfig(t, '.', failed));
    EXPECT_TRUE(failed.empty());
    t.linearCard = "A";
    t.xAddress = "10000";
    t.yOffset = "abc";
    t.probeDiameter = "";
    const auto v = config::ConvertConfig(t, '.', failed);
    EXPECT_FALSE(v);
    // The list names each failing box, in this order, rather than stopping at the first one, while
    // the conversion as a whole returns nothing.
    EXPECT_EQ(failed, (std::vector<int16_t>{config::box::XAddress, config::box::YOffset,
                                            config::box::ProbeDiameter}));
    // The reference sphere's diameter is a sphere's, as its keypad takes it.
    for (const char* d : {"0", "-25", "40000", "1E30"}) {
        t = Valid();
        t.probeDiameter = d;
        // The same list is passed on every turn and still ends up with one entry, so each
        // conversion starts it afresh.
        EXPECT_FALSE(config::ConvertConfig(t, '.', failed)) << d;
        EXPECT_EQ(failed, std::vector<int16_t>{config::box::ProbeDiameter}) << d;
    }
    // A serial letter needs a port of the list; the motorised stage none.
    t = Valid();
    t.port = "COM9";
    EXPECT_FALSE(config::ConvertConfig(t, '.', failed));
    EXPECT_EQ(failed, std::vector<int16_t>{config::box::Port});
    // The port is still COM9 here; only the letter changes, and that alone lets the record pass.
    t.linearCard = "O";
    EXPECT_TRUE(config::ConvertConfig(t, '.', failed));
}

TEST(ConfigConvert, FactorsTakeTheDecimalMarkAndSwitchesTheirTexts) {
    config::ConfigTexts t = Valid();
    t.xOffset = "0,5";
    t.memoAD = "on";
    t.curveType = "Spline";
    std::vector<int16_t> failed;
    auto v = config::ConvertConfig(t, ',', failed);
    // A switch or curve text that is not recognised leaves its value unset but does not fail the
    // conversion.
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(v->xOffset, 0.5f);
    EXPECT_EQ(v->adMemo, std::nullopt); // "on" is neither "ON" nor "OFF"
    EXPECT_EQ(v->curveType, std::nullopt);
    t.memoAD = " OFF ";
    t.curveType = "Bezier";
    v = config::ConvertConfig(t, ',', failed);
    // Blanks around the text are dropped before the comparison; upper and lower case are not
    // treated alike.
    EXPECT_EQ(v->adMemo, 0);
    EXPECT_EQ(v->curveType, 1);
}

TEST(ConfigWrite, KeysAsTheirReadersExpect) {
    TempHome home;
    config::ConfigTexts t;
    config::ReadConfig(t, kIni, '.');
    t.linearCard = "O";
    // No selection is written as 0, the reverse of the read, where a stored 0 gives index -1.
    t.lineTypeIndex = -1;
    std::vector<int16_t> failed;
    const auto v = config::ConvertConfig(t, '.', failed);
    ASSERT_TRUE(v);
    ASSERT_TRUE(config::WriteConfig(t, *v, '3', 0, kIni));
    EXPECT_EQ(Get("CurveType"), "0"); // " 0": the read drops the blank
    EXPECT_EQ(Get("CroseHairType"), "0");
    EXPECT_EQ(Get("CompType"), "3");
    EXPECT_EQ(Get("BaudRate"), "<none>"); // not for the motorised stage
    EXPECT_EQ(Get("PortNo"), "<none>");
    EXPECT_EQ(Get("B_Type_ADDRESS"), "<none>");
    // The read had already cut this text to nine characters, and the write stores the record's
    // text as it stands.
    EXPECT_EQ(Get("CoordType"), "1. CARTES");
}

TEST(ConfigReSetup, LetterLineAndTheMotorisedStage) {
    struct Case {
        const char *inUse, *chosen, *baud;
        int port;
        bool expected;
    };
    const Case cases[] = {
        {"D", "D", "9600", 2, false}, {"D", "D", "19200", 2, true}, {"D", "D", "9600", 3, true},
        {"D", "O", "9600", 2, true},  {"O", "D", "9600", 2, true},  {"O", "O", "300", 4, false},
    };
    // The line in use is 9600 baud on port 2. A change of letter, baud rate or port asks for a new
    // setup, except from O to O: the motorised stage does not use those line settings, so 300 baud
    // and port 4 make no difference.
    for (const Case& c : cases)
        EXPECT_EQ(config::NeedsReSetup(c.inUse, c.chosen, "9600", "2", c.baud, c.port), c.expected)
            << c.inUse << " " << c.chosen << " " << c.baud << " " << c.port;
}
