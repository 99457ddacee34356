// Number settings through the checked way in: a value beyond its range reads
// as the key's default and is noted once, naming the file, section, key,
// the value found and the value used.
#include <gtest/gtest.h>

#include <string>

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

TEST_F(CheckedSettings, ReporterTellsEachReplacementAsItComes) {
    std::vector<std::string> told;
    pp::SetReplacedSettingReporter(
        [&told](const pp::ReplacedSetting& r) { told.push_back(r.key); });
    Ini("CompSetCols", "1E999");
    EXPECT_EQ(pp::GetProfileNumber("SYSTEM", "CompSetCols", "7", 256, "Tav25D.INI"), 7);
    EXPECT_EQ(pp::GetProfileNumber("SYSTEM", "CompSetCols", "7", 256, "Tav25D.INI"), 7);
    pp::SetReplacedSettingReporter({});
    EXPECT_EQ(told, std::vector<std::string>{"CompSetCols"});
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
