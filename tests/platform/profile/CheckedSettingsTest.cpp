// Number settings through the checked way in: a value beyond its range reads
// as the key's default and is noted once, naming the file, section, key,
// the value found and the value used.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "TempHome.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace pp = platform::profile;

namespace {
struct CheckedSettings : ::testing::Test {
    TempHome home;
    void SetUp() override { pp::ResetReplacedSettings(); }
    void TearDown() override { pp::ResetReplacedSettings(); }
    void Ini(const char* key, const std::string& value) {
        ASSERT_TRUE(pp::WritePrivateProfileString("SYSTEM", key, value, "Tav25D.INI"));
    }
};
} // namespace

TEST_F(CheckedSettings, ValueOutsideItsRangeReadsAsTheDefaultAndIsNotedOnce) {
    Ini("ScaleTimes", "1E999");
    Ini("NumAxis", "-5");
    Ini("WaitGoToOK", "7");
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "ScaleTimes", "2", 6, "Tav25D.INI"), 2);
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "ScaleTimes", "2", 6, "Tav25D.INI"), 2);
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "NumAxis", "3", 10, "Tav25D.INI", {0, 32767}), 3);
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "WaitGoToOK", "1", 6, "Tav25D.INI", {0, 32767}), 7);
    EXPECT_FLOAT_EQ(pp::GetCheckedFloat("SYSTEM", "Missing", "0.5", 6, "Tav25D.INI"), 0.5f);
    const auto noted = pp::TakeReplacedSettings();
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].file, home.file("Tav25D.INI").string());
    EXPECT_EQ(noted[0].section, "SYSTEM");
    EXPECT_EQ(noted[0].key, "ScaleTimes");
    EXPECT_EQ(noted[0].found, "1E999");
    EXPECT_EQ(noted[0].used, "2");
    EXPECT_EQ(noted[1].key, "NumAxis");
    EXPECT_EQ(noted[1].found, "-5");
    // A key told once is not told again until the notes are reset.
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "NumAxis", "3", 10, "Tav25D.INI", {0, 32767}), 3);
    EXPECT_TRUE(pp::TakeReplacedSettings().empty());
}

TEST_F(CheckedSettings, ReporterTellsEachReplacementAsItComesAndAGatheredReadAtItsEnd) {
    std::vector<std::vector<std::string>> told;
    pp::SetReplacedSettingReporter([&told](const std::vector<pp::ReplacedSetting>& r) {
        told.emplace_back();
        for (const auto& s : r)
            told.back().push_back(s.key);
    });
    Ini("CompSetCols", "1E999");
    EXPECT_EQ(pp::GetProfileNumber("SYSTEM", "CompSetCols", "7", 256, "Tav25D.INI"), 7);
    EXPECT_EQ(pp::GetProfileNumber("SYSTEM", "CompSetCols", "7", 256, "Tav25D.INI"), 7);
    EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"CompSetCols"}}));
    Ini("HomeSpeedX", "-5");
    Ini("HomeSpeedY", "nan");
    {
        pp::GatheredReplacements together;
        {
            pp::GatheredReplacements inner;
            EXPECT_EQ(
                pp::GetCheckedInt32("SYSTEM", "HomeSpeedX", "1500", 256, "Tav25D.INI", {0, 1e9}),
                1500);
        }
        EXPECT_EQ(told.size(), 1u); // the outermost gathers
        EXPECT_EQ(pp::GetCheckedInt32("SYSTEM", "HomeSpeedY", "1500", 256, "Tav25D.INI", {1, 1e9}),
                  1500);
    }
    pp::SetReplacedSettingReporter({});
    EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"CompSetCols"},
                                                           {"HomeSpeedX", "HomeSpeedY"}}));
    EXPECT_TRUE(pp::TakeReplacedSettings().empty());
}

TEST(ShownSettingValue, CutsLongValuesAndMarksBytesThatAreNoText) {
    EXPECT_EQ(pp::ShownSettingValue(""), "(empty)");
    EXPECT_EQ(pp::ShownSettingValue("1E999"), "1E999");
    EXPECT_EQ(pp::ShownSettingValue(std::string(5000, '7')), std::string(40, '7') + "...");
    EXPECT_EQ(pp::ShownSettingValue("\xff\xfe"
                                    "a\x01\xc3\xa9"),
              "??a?\xc3\xa9");
}

// A setting written in the operator's number format (a comma as its point)
// or with a point reads the same; a text that is no number as a whole, or one
// beyond its range, is the default, noted.
TEST_F(CheckedSettings, MarkedNumberTakesEitherPointAndRefusesWhatItsRangeCannotHold) {
    const struct {
        const char* text;
        double read;
        bool noted;
    } cases[] = {{"0,075", 0.075, false}, {" -0.05 ", -0.05, false}, {"1E999", 0.5, true},
                 {"nan", 0.5, true},      {"2000000", 0.5, true},    {"0.1x", 0.5, true},
                 {"", 0.5, true}};
    for (const auto& c : cases) {
        pp::ResetReplacedSettings();
        Ini("GaugeConcircleOffsetX1", c.text);
        EXPECT_DOUBLE_EQ(pp::GetCheckedMarkedNumber("SYSTEM", "GaugeConcircleOffsetX1", "0.5", 256,
                                                    "Tav25D.INI", ',', {-1e6, 1e6}),
                         c.read)
            << c.text;
        EXPECT_EQ(pp::TakeReplacedSettings().size(), c.noted ? 1u : 0u) << c.text;
    }
}

// A value longer than its reader's buffer: read whole, so that a cut through
// the number itself is refused and the whole text is quoted, while a cut
// that only drops blanks or words after the number reads as it always has.
TEST_F(CheckedSettings, ValueLongerThanItsBufferIsTakenOnlyWhenTheCutKeepsItsNumber) {
    const struct {
        const char* text;
        double read;   // by the leading-number readers; 7 is the default
        double marked; // by the marked-number reader (the whole text a number)
    } cases[] = {
        {"200000", 7, 7},       // read as 20000 before
        {"-1E999", 7, 7},       // read as -1E99 before
        {"1.5E3", 1500, 1500},  // fits the 5 characters
        {"1.5E30", 7, 7},       // read as 1.5E3 before
        {"12 mm here", 12, 7},  // words after the number
        {"\"3       \"", 3, 3}, // quoted blanks after the number
        {"0.1234567", 7, 7},    // read as 0.123 before
        {"00000000000", 0, 0},  // every cut of it is 0
    };
    for (const auto& c : cases) {
        Ini("ScaleTimes", c.text);
        std::string whole = c.text;
        if (whole.front() == '"') whole = whole.substr(1, whole.size() - 2);
        const bool refused = c.read == 7;
        using Read = std::function<double()>;
        const std::pair<const char*, Read> readers[] = {
            {"number",
             [] { return pp::GetCheckedNumber("SYSTEM", "ScaleTimes", "7", 6, "Tav25D.INI"); }},
            {"int16",
             [] {
                 return double(pp::GetCheckedInt16("SYSTEM", "ScaleTimes", "7", 6, "Tav25D.INI"));
             }},
            {"profile",
             [] { return pp::GetProfileNumber("SYSTEM", "ScaleTimes", "7", 6, "Tav25D.INI"); }},
        };
        for (const auto& [name, read] : readers) {
            pp::ResetReplacedSettings();
            EXPECT_DOUBLE_EQ(read(), c.read) << c.text << " " << name;
            const auto noted = pp::TakeReplacedSettings();
            ASSERT_EQ(noted.size(), refused ? 1u : 0u) << c.text << " " << name;
            if (refused) {
                EXPECT_EQ(noted[0].found, whole) << name;
                EXPECT_EQ(noted[0].used, "7") << name;
            }
        }
        pp::ResetReplacedSettings();
        EXPECT_DOUBLE_EQ(
            pp::GetCheckedMarkedNumber("SYSTEM", "ScaleTimes", "7", 6, "Tav25D.INI", ','), c.marked)
            << c.text;
        const auto noted = pp::TakeReplacedSettings();
        ASSERT_EQ(noted.size(), c.marked == 7 ? 1u : 0u) << c.text;
        if (!noted.empty()) {
            EXPECT_EQ(noted[0].found, whole);
        }
    }
    // A key the file lacks reads its default as the reader always cut it.
    pp::ResetReplacedSettings();
    EXPECT_DOUBLE_EQ(pp::GetCheckedNumber("SYSTEM", "Missing", "0.75", 4, "Tav25D.INI"), 0.7);
    EXPECT_TRUE(pp::TakeReplacedSettings().empty());
}
