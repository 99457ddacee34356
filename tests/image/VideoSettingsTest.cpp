/*
 * Runs the video settings reader and writer against real INI files in a temporary home and
 * compares the resulting fields with tables of expected numbers. A test writes Tav25D.INI, and a
 * demo file where needed, before it calls ReadVideoSettings with the bare file name. The readDemo
 * argument picks the source of the levels, and the civ4inifile key in [SYSTEM] leads to the demo
 * file. The write test goes the other way: it stores a filled structure, looks at the raw text and
 * reads it back into a second structure.
 */
#include "image/VideoSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempHome.h"

using namespace image;

namespace {

struct VideoSettingsFile : ::testing::Test {
    TempHome home;
    // Opening the stream truncates the file, so no key of an earlier case survives. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the code under
    // test opens it.
    void Ini(const std::string& text) { std::ofstream(home.file("Tav25D.INI")) << text; }
    std::string IniText() {
        std::ifstream in(home.file("Tav25D.INI"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The tables fill this by position, so the member order must match Of() and each braced row.
// vcrBox holds DefaultVCRMode; VCRMode, ChannelSetting and TVStandardSetting are compared
// separately.
struct Levels {
    int brightness, contrast, hue, saturation, channel, vcrBox, pal;
};

Levels Of(const Iv4VideoSettings& v) {
    return {v.VideoBrightness, v.VideoContrast,  v.VideoHue,     v.VideoSaturation,
            v.VideoChannel,    v.DefaultVCRMode, v.TVStandardPAL};
}

// EXPECT rather than ASSERT lets one run report all the fields that differ. Failures point at this
// helper, so a caller that loops needs SCOPED_TRACE to name its case.
void ExpectLevels(const Iv4VideoSettings& v, const Levels& e) {
    const Levels a = Of(v);
    EXPECT_EQ(a.brightness, e.brightness);
    EXPECT_EQ(a.contrast, e.contrast);
    EXPECT_EQ(a.hue, e.hue);
    EXPECT_EQ(a.saturation, e.saturation);
    EXPECT_EQ(a.channel, e.channel);
    EXPECT_EQ(a.vcrBox, e.vcrBox);
    EXPECT_EQ(a.pal, e.pal);
}

} // namespace

TEST_F(VideoSettingsFile, ReadsSystemOrTheDemoFileByReadDemo) {
    const std::string demo = home.file("civ4demo.ini").string();
    std::ofstream(demo) << "[IV-400-DEMO]\nDefaultBrightness=90\nDefaultContrast=40\n"
                           "DefaultHue=12\nDefaultSaturation=30\nDefaultChannel=2\n"
                           "DefaultVCRMode=1\nDefaultTVStandard= PAL-B\n";
    // The levels differ from the demo file's, so a result shows which source was read: brightness
    // 200.6 rounds to 201 here, against 90 there. VCRMode, Channel and TVStandard are stored here
    // alone and are still expected as 0, 3 and 1 when the levels come from the demo file.
    const std::string system = "[SYSTEM]\nVCRMode=0\nChannel=3\nTVStandard=1\n"
                               "DefaultBrightness=200.6\nDefaultContrast=100\nDefaultHue=7\n"
                               "DefaultSaturation=50\nDefaultChannel=1\nDefaultVCRMode=0\n"
                               "DefaultTVStandard=1\nciv4inifile=" +
                               demo + "\n";
    struct Case {
        const char* name;
        std::string ini;
        int16_t readDemo;
        // Tells the source, not success: an empty [SYSTEM] read still gives true, and a demo file
        // that was found and read gives false.
        bool result;
        Levels levels;
        int16_t vcr, channelSetting, standardSetting;
    } cases[] = {
        {"system", system, 0, true, {201, 100, 7, 50, 1, 0, 1}, 0, 3, 1},
        // Any value but 1 reads [SYSTEM].
        {"readdemo 2", system, 2, true, {201, 100, 7, 50, 1, 0, 1}, 0, 3, 1},
        {"demo file", system, 1, false, {90, 40, 12, 30, 2, 1, 1}, 0, 3, 1},
        // Nothing stored: the defaults, VCR mode on.
        {"empty, system", "", 0, true, {128, 63, 0, 63, 0, 0, 0}, -1, 0, 0},
        {"empty, no demo file", "", 1, false, {128, 63, 0, 63, 0, 0, 0}, -1, 0, 0},
        {"[SYSTEM] standard 2 is NTSC, 5 is not a flag",
         "[SYSTEM]\nDefaultTVStandard=2\n"
         "TVStandard=5\nVCRMode=5\n",
         0,
         true,
         {128, 63, 0, 63, 0, 0, 0},
         -1,
         0,
         0},
        {"demo standard in small letters is NTSC",
         "[SYSTEM]\nciv4inifile=" + home.file("lower.ini").string() + "\n",
         1,
         false,
         {128, 63, 0, 63, 0, 0, 0},
         -1,
         0,
         0},
        // A value beyond a setting's range reads as the key's default.
        {"out of range",
         "[SYSTEM]\nDefaultBrightness=999\nDefaultHue=-4\nDefaultContrast=128\n"
         "DefaultChannel=4\n",
         0,
         true,
         {128, 63, 0, 63, 0, 0, 0},
         -1,
         0,
         0},
    };
    std::ofstream(home.file("lower.ini")) << "[IV-400-DEMO]\nDefaultTVStandard=pal\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ini(c.ini);
        // A fresh structure per case keeps values of the previous row from satisfying this one.
        Iv4VideoSettings v;
        EXPECT_EQ(ReadVideoSettings(v, c.readDemo, "Tav25D.INI"), c.result);
        ExpectLevels(v, c.levels);
        EXPECT_EQ(v.VCRMode, c.vcr);
        EXPECT_EQ(v.ChannelSetting, c.channelSetting);
        EXPECT_EQ(v.TVStandardSetting, c.standardSetting);
    }
}

// Every key, in [SYSTEM] and in the demo file, holding a value no setting can
// have reads as its default; a text without a number reads 0, as the leading
// number of any text does.
TEST_F(VideoSettingsFile, ValuesNoSettingCanHaveReadAsTheDefaults) {
    const char* keys[] = {"VCRMode",           "Channel",         "TVStandard",
                          "DefaultBrightness", "DefaultContrast", "DefaultHue",
                          "DefaultSaturation", "DefaultChannel",  "DefaultVCRMode",
                          "DefaultTVStandard"};
    // Hue, channel, vcrBox and pal are 0 in both sets, so brightness, contrast, saturation and
    // VCRMode are what tell a default from a read 0.
    const Levels defaults{128, 63, 0, 63, 0, 0, 0};
    const Levels zeros{0, 0, 0, 0, 0, 0, 0};
    // The values probe the limits of number parsing: 1E999 and 400 nines overflow a double, 3.5E38
    // fits a double but exceeds the largest float (about 3.4E38), and 1E-300 is too small for a
    // float and reads as 0. The text nan counts as no number.
    const struct {
        std::string value;
        bool readsDefault; // else reads 0
    } cases[] = {
        {"no number", false}, {"1E999", true},  {std::string(400, '9'), true},
        {"-1E300", true},     {"3.5E38", true}, {"1E-300", false},
        {"nan", false},
    };
    const std::string demo = home.file("civ4demo.ini").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 12));
        // The demo path has to be stored too, or the pass with readDemo 1 would find no file and
        // give defaults where zeros are expected.
        std::string system = "[SYSTEM]\nciv4inifile=" + demo + "\n";
        std::string demoText = "[IV-400-DEMO]\n";
        for (const char* key : keys) {
            system += std::string(key) + "=" + c.value + "\n";
            demoText += std::string(key) + "=" + c.value + "\n";
        }
        Ini(system);
        std::ofstream(demo) << demoText;
        for (int16_t readDemo : {0, 1}) {
            SCOPED_TRACE(readDemo);
            Iv4VideoSettings v;
            ReadVideoSettings(v, readDemo, "Tav25D.INI");
            ExpectLevels(v, c.readsDefault ? defaults : zeros);
            // The flag's default is on; a stored 0 is off.
            EXPECT_EQ(v.VCRMode, c.readsDefault ? -1 : 0);
            EXPECT_EQ(v.ChannelSetting, 0);
            EXPECT_EQ(v.TVStandardSetting, 0);
        }
    }
}

TEST_F(VideoSettingsFile, WrittenSettingsReadBackTheSameAndDemoModeWritesOnlyReadDemo) {
    Ini("[SYSTEM]\nDefaultBrightness=77\nOther=keep\n");
    Iv4VideoSettings v;
    // Each value differs from what a missing key reads as, for example contrast 20 against 63, so
    // a key that was not written would show up in the comparison. Hue 255 and saturation 127 must
    // also pass the reader's range check.
    v.VCRMode = 0;
    v.DefaultVCRMode = 1;
    v.ChannelSetting = v.VideoChannel = 2;
    v.TVStandardSetting = 1;
    v.TVStandardPAL = 1;
    v.VideoBrightness = 180;
    v.VideoContrast = 20;
    v.VideoHue = 255;
    v.VideoSaturation = 127;

    // Demo mode: only the flag; the levels stay as they were.
    ASSERT_TRUE(WriteVideoSettings(v, 1, "Tav25D.INI"));
    EXPECT_NE(IniText().find("ReadDemo=1"), std::string::npos);
    EXPECT_NE(IniText().find("DefaultBrightness=77"), std::string::npos);

    ASSERT_TRUE(WriteVideoSettings(v, 0, "Tav25D.INI"));
    EXPECT_NE(IniText().find("ReadDemo=0"), std::string::npos);
    EXPECT_NE(IniText().find("Other=keep"), std::string::npos);
    Iv4VideoSettings back;
    EXPECT_TRUE(ReadVideoSettings(back, 0, "Tav25D.INI"));
    ExpectLevels(back, Of(v));
    // The flag comes back in the sense it was written.
    EXPECT_EQ(back.VCRMode, 0);
    EXPECT_EQ(back.ChannelSetting, 2);
    EXPECT_EQ(back.TVStandardSetting, 1);
    // back still holds 0 from the read before, so -1 shows that this read assigned the flag.
    v.VCRMode = -1;
    ASSERT_TRUE(WriteVideoSettings(v, 0, "Tav25D.INI"));
    ReadVideoSettings(back, 0, "Tav25D.INI");
    EXPECT_EQ(back.VCRMode, -1);
}

// Contrast and saturation are 64 here but 63 for a missing key, and DefaultVCRMode is 1 instead of
// 0. Merging the two sets of defaults would break one of the tests.
TEST(VideoSettingsDefaults, DefaultButtonValuesDifferFromMissingKeys) {
    const Iv4VideoSettings d = DefaultVideoSettings();
    ExpectLevels(d, {128, 64, 0, 64, 0, 1, 0});
    EXPECT_EQ(d.VCRMode, -1);
}
