// Number settings through the checked way in: a value beyond its range reads
// as the key's default and is noted once, naming the file, section, key,
// the value found and the value used.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "TempHome.h"
#include "platform/files/Files.h"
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
// the whole-number part or the exponent is refused and the whole text is
// quoted, while a cut that only drops digits after the point, or blanks or
// words after the number, reads as it always has.
TEST_F(CheckedSettings, ValueLongerThanItsBufferIsTakenOnlyWhenTheCutKeepsItsNumber) {
    const struct {
        const char* text;
        double read;   // by the leading-number readers; 7 is the default
        double marked; // by the marked-number reader (the whole text a number)
    } cases[] = {
        {"200000", 7, 7},            // read as 20000 before
        {"-1E999", 7, 7},            // read as -1E99 before
        {"1.5E3", 1500, 1500},       // fits the 5 characters
        {"1.5E30", 7, 7},            // read as 1.5E3 before
        {"12 mm here", 12, 7},       // words after the number
        {"\"3       \"", 3, 3},      // quoted blanks after the number
        {"0.1234567", 0.123, 0.123}, // digits after the point dropped
        {"0.0001234", 7, 7},         // cut to 0.000: none of its digits left
        {"-12.375", -12.3, -12.3},   // the same below 0
        {"12.375E2", 7, 7},          // the exponent would be lost as well
        {"123456.5", 7, 7},          // cut through the whole-number part
        {"00000000000", 0, 0},       // every cut of it is 0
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
            // The whole-number reader rounds what it takes.
            const bool whole16 = std::string(name) == "int16";
            EXPECT_DOUBLE_EQ(read(), whole16 && !refused ? std::nearbyint(c.read) : c.read)
                << c.text << " " << name;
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

namespace {

struct UnreadableFile {
    const char* name;
    void (*put)(const std::filesystem::path& file);
    pp::SettingsFileFault fault;
};

void PutBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

const std::string kKeys = "[SYSTEM]\r\nScaleTimes=5\r\n";

const UnreadableFile kUnreadable[] = {
    {"Utf16", [](const std::filesystem::path& f) { PutBytes(f, Utf16(kKeys)); },
     pp::SettingsFileFault::NotText},
    // A UTF-16 text of no ASCII at all holds no zero byte: its mark tells it.
    {"Utf16BigEndianMarkOnly",
     [](const std::filesystem::path& f) { PutBytes(f, "\xFE\xFF\x4E\x2D"); },
     pp::SettingsFileFault::NotText},
    {"Binary",
     [](const std::filesystem::path& f) {
         PutBytes(f, kKeys + std::string("\x7F"
                                         "ELF\0\0\x01",
                                         7));
     },
     pp::SettingsFileFault::NotText},
    {"Folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
     pp::SettingsFileFault::NotAFile},
    {"JustPastTheSize",
     [](const std::filesystem::path& f) {
         PutBytes(f, kKeys + std::string(pp::kMaxSettingsFileBytes - kKeys.size() + 1, ';'));
     },
     pp::SettingsFileFault::TooLarge},
};

} // namespace

// A settings file that cannot be read as the program's text is told once as
// a whole, with its fault; every key reads its default, as without the file,
// no key is listed on its own, and no write touches it.
TEST_F(CheckedSettings, FileThatIsNoTextIsToldOnceAndReadsAsMissing) {
    for (const UnreadableFile& c : kUnreadable) {
        pp::ResetReplacedSettings();
        const auto file = home.file("Tav25D.INI");
        std::filesystem::remove_all(file);
        c.put(file);
        ASSERT_TRUE(pp::SettingsFileProblemOf(file)) << c.name;
        EXPECT_EQ(pp::SettingsFileProblemOf(file)->fault, c.fault) << c.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "ScaleTimes", "2", 6, "Tav25D.INI"), 2)
                << c.name;
            EXPECT_EQ(pp::GetPrivateProfileString("SYSTEM", "Name", "d", 256, "Tav25D.INI"), "d");
        }
        const auto noted = pp::TakeReplacedSettings();
        ASSERT_EQ(noted.size(), 1u) << c.name;
        EXPECT_EQ(noted[0].file, file.string());
        ASSERT_TRUE(noted[0].wholeFile) << c.name;
        EXPECT_EQ(noted[0].wholeFile->fault, c.fault) << c.name;
        EXPECT_TRUE(noted[0].key.empty());

        std::vector<std::string> told;
        const auto before = pp::SetWriteFailureReporter(
            [&told](const std::filesystem::path&, const std::string& why) { told.push_back(why); });
        const bool folder = std::filesystem::is_directory(file);
        const auto bytes = folder ? std::string() : platform::files::ReadWholeFile(file).value();
        EXPECT_FALSE(pp::WritePrivateProfileString("SYSTEM", "ScaleTimes", "3", "Tav25D.INI"));
        pp::SetWriteFailureReporter(before);
        ASSERT_EQ(told.size(), 1u) << c.name;
        EXPECT_EQ(told[0], pp::DescribeSettingsFileProblem(*noted[0].wholeFile));
        if (!folder) {
            EXPECT_EQ(platform::files::ReadWholeFile(file).value(), bytes) << c.name;
        }
    }
    // At the size bound, the file is read as any other.
    pp::ResetReplacedSettings();
    const auto file = home.file("Tav25D.INI");
    std::filesystem::remove_all(file);
    PutBytes(file, kKeys + std::string(pp::kMaxSettingsFileBytes - kKeys.size(), ';'));
    EXPECT_FALSE(pp::SettingsFileProblemOf(file));
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "ScaleTimes", "2", 6, "Tav25D.INI"), 5);
    EXPECT_TRUE(pp::TakeReplacedSettings().empty());
    // A UTF-8 byte-order mark is the program's own text.
    PutBytes(file, "\xEF\xBB\xBF" + kKeys);
    EXPECT_EQ(pp::GetCheckedInt16("SYSTEM", "ScaleTimes", "2", 6, "Tav25D.INI"), 5);
    EXPECT_TRUE(pp::TakeReplacedSettings().empty());
}
