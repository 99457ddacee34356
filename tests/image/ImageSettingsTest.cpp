#include "image/ImageSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TempHome.h"
#include "platform/profile/CheckedSettings.h"

using image::ImageSettings;

namespace {

struct SettingsFixture : ::testing::Test {
    TempHome home;
    ImageSettings Load(const std::string& ini, char mark = '.') {
        std::ofstream(home.file("Tav25D.INI")) << ini;
        ImageSettings s;
        image::LoadImageSettings(s, "Tav25D.INI", mark);
        return s;
    }
};

} // namespace

TEST_F(SettingsFixture, EmptyFileGivesTheDefaults) {
    const ImageSettings s = Load("");
    EXPECT_EQ(s.GrabCard, 1);
    EXPECT_EQ(s.Cal_Scalemode, 5);
    EXPECT_EQ(s.EdgeNum, 10);
    EXPECT_FLOAT_EQ(s.Point_para_mod_ave, 0.25f);
    for (double v : {s.LI_para_mod_ave, s.RT_para_mod_ave, s.CI_para_mod_ave, s.AR_para_mod_ave})
        EXPECT_DOUBLE_EQ(v, 0.75);
    for (double v : {s.RT_SP_num, s.CI_SP_num, s.AR_SP_num})
        EXPECT_EQ(v, 20);
    for (double v : {s.RT_Trim_mod_ave, s.CI_Trim_mod_ave, s.AR_Trim_mod_ave})
        EXPECT_DOUBLE_EQ(v, 0.33);
    for (int16_t v : {s.RT_Result, s.CI_Result, s.AR_Result})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(s.RT_Gray, 1);
    EXPECT_EQ(s.CI_Gray, 1);
    EXPECT_EQ(s.AR_Gray, 0);
    EXPECT_FLOAT_EQ(s.Text_line_lenMin, 60); // not the preset 150
    EXPECT_FLOAT_EQ(s.Text_scan_rel, 0.5f);
    EXPECT_FLOAT_EQ(s.minAveDiffAP, 15);
    // The system's scale is in use, and the file has lost it: no made-up
    // scale of one pixel per millimetre, the key named.
    EXPECT_EQ(s.ScaleNo, 0);
    EXPECT_EQ(s.ScaleLength, 0);
    EXPECT_EQ(s.ScaleLengthX, 0);
    EXPECT_EQ(s.ScaleLengthY, 0);
    EXPECT_NE(s.ScaleUnusable.find("[SYSTEM] ScaleLength = \"(empty)\""), std::string::npos)
        << s.ScaleUnusable;
    EXPECT_FALSE(s.HasScaleName);
    EXPECT_EQ(s.FocusX1, 270);
    EXPECT_EQ(s.FocusY1, 190);
    EXPECT_EQ(s.FocusX2, 370);
    EXPECT_EQ(s.FocusY2, 290);
    EXPECT_FLOAT_EQ(s.AutoFocusDist, 1);
    EXPECT_FLOAT_EQ(s.AutoFocusDistFinesearch, 0.2f);
    EXPECT_EQ(s.ImgWidth, 9600);
    EXPECT_EQ(s.ImgHeight, 7200);
    EXPECT_EQ(s.RepeatMode, 1);
    EXPECT_EQ(s.CroseHairType, 1);
}

// The system's scale (step 0) as the file holds it: present values as
// before (a stored 0, not calibrated, as 1), one that is missing refused.
// Without any settings file the built-in scale of 1 stands.
TEST_F(SettingsFixture, SystemScaleIsTakenOnlyFromTheFile) {
    const struct {
        std::string ini;
        double length, lengthX, lengthY;
        const char* unusable;
    } cases[] = {
        {"[SYSTEM]\nScaleLength=8\nScaleLengthX=8.01\nScaleLengthY=-7.99\n", 8, 8.01, -7.99, ""},
        {"[SYSTEM]\nScaleLength=0\nScaleLengthX=0\nScaleLengthY=0\n", 1, 1, 1, ""},
        {"[SYSTEM]\nScaleLength=8\nScaleLengthX=8\n", 0, 0, 0,
         "[SYSTEM] ScaleLengthY = \"(empty)\""},
        // Cut short in the middle of the section header that follows.
        {"[SYSTEM]\nLinearCard=B\n\n[SCALE", 0, 0, 0, "[SYSTEM] ScaleLength = \"(empty)\""},
        {"[SCALE]\nScaleNo=0\nScaleLength0=8\n", 0, 0, 0, "[SYSTEM] ScaleLength = \"(empty)\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const ImageSettings s = Load(c.ini);
        EXPECT_DOUBLE_EQ(s.ScaleLength, c.length);
        EXPECT_DOUBLE_EQ(s.ScaleLengthX, c.lengthX);
        EXPECT_DOUBLE_EQ(s.ScaleLengthY, c.lengthY);
        if (*c.unusable == '\0')
            EXPECT_EQ(s.ScaleUnusable, "");
        else
            EXPECT_NE(s.ScaleUnusable.find(c.unusable), std::string::npos) << s.ScaleUnusable;
    }
    std::filesystem::remove(home.file("Tav25D.INI"));
    ImageSettings s;
    image::LoadImageSettings(s, "Tav25D.INI", '.');
    EXPECT_EQ(s.ScaleLength, 1);
    EXPECT_EQ(s.ScaleLengthX, 1);
    EXPECT_EQ(s.ScaleLengthY, 1);
    EXPECT_EQ(s.ScaleUnusable, "");
    platform::profile::ResetReplacedSettings();
}

TEST_F(SettingsFixture, RangeChecksAndCuts) {
    struct Case {
        const char* ini;
        std::function<void(const ImageSettings&)> check;
    } cases[] = {
        {"[SYSTEM]\nEdge_Num=0\n", [](auto& s) { EXPECT_EQ(s.EdgeNum, 20); }},
        {"[SYSTEM]\nEdge_Num=500\n", [](auto& s) { EXPECT_EQ(s.EdgeNum, 20); }},
        {"[SYSTEM]\nEdge_Num=100\n", [](auto& s) { EXPECT_EQ(s.EdgeNum, 100); }},
        {"[SYSTEM]\nScalemode=0\n", [](auto& s) { EXPECT_EQ(s.Cal_Scalemode, 5); }},
        {"[SYSTEM]\nScalemode=9\n", [](auto& s) { EXPECT_EQ(s.Cal_Scalemode, 5); }},
        {"[PointStruct]\npoint_para_mod_ave=1.5\n",
         [](auto& s) { EXPECT_FLOAT_EQ(s.Point_para_mod_ave, 0.25f); }},
        {"[PointStruct]\npoint_para_mod_ave=0.05\n",
         [](auto& s) { EXPECT_FLOAT_EQ(s.Point_para_mod_ave, 0.25f); }},
        {"[PointStruct]\npoint_para_mod_ave=1\n",
         [](auto& s) { EXPECT_FLOAT_EQ(s.Point_para_mod_ave, 1); }},
        {"[RectangStruct]\nPoint=5\n", [](auto& s) { EXPECT_EQ(s.RT_SP_num, 20); }},
        {"[RectangStruct]\nPoint=360\n", [](auto& s) { EXPECT_EQ(s.RT_SP_num, 360); }},
        {"[ArcStruct]\nGray=3\n", [](auto& s) { EXPECT_EQ(s.AR_Gray, 1); }},
        {"[CircleStruct]\nResult=3\nDef=abc\n",
         [](auto& s) {
             EXPECT_EQ(s.CI_Result, 0);
             EXPECT_DOUBLE_EQ(s.CI_para_mod_ave, 0.75); // no number: the check's value
         }},
        {"[SYSTEM]\nGrabCard=7\n",
         [](auto& s) {
             EXPECT_EQ(s.GrabCard, 1);
             EXPECT_EQ(s.FocusGrabCard, 7);
         }},
        {"[SYSTEM]\nGrabCard=3\n", [](auto& s) { EXPECT_EQ(s.GrabCard, 3); }},
        // Beyond a 16-bit integer: the key's default.
        {"[SYSTEM]\nGrabCard=99999\n", [](auto& s) { EXPECT_EQ(s.GrabCard, 1); }},
        {"[SYSTEM]\nImgHeight=1E39\nFocusY2=1E999\n",
         [](auto& s) {
             EXPECT_EQ(s.ImgHeight, 7200);
             EXPECT_EQ(s.FocusY2, 290);
         }},
        {"[SYSTEM]\nToolSearchType=2\n", [](auto& s) { EXPECT_EQ(s.ToolSearchType, 0); }},
        // A magnification whose scales the file lacks is not calibrated:
        // no made-up scale of one pixel per millimetre, the key named.
        {"[SCALE]\nScaleNo=2\n",
         [](auto& s) {
             EXPECT_EQ(s.ScaleLength, 0);
             EXPECT_EQ(s.ScaleLengthX, 0);
             EXPECT_EQ(s.ScaleLengthY, 0);
             EXPECT_NE(s.ScaleUnusable.find("[SCALE] ScaleLength2 = \"(empty)\""),
                       std::string::npos)
                 << s.ScaleUnusable;
             EXPECT_EQ(s.ScaleAngle, 0);
             EXPECT_EQ(s.ScaleName, "1x");
         }},
        {"[SCALE]\nScaleNo=1\nScaleLength1=8.5\nScaleLengthY1=-8\nScaleLengthX1=0\nScaleAngle1=0."
         "01\n"
         "ScaleName1=2.5X\nSaveROx=12.5\n[SYSTEM]\nScaleLength=99\n",
         [](auto& s) {
             EXPECT_EQ(s.ScaleLength, 8.5);
             EXPECT_EQ(s.ScaleLengthX, 1); // 0 becomes 1
             EXPECT_EQ(s.ScaleLengthY, -8);
             EXPECT_DOUBLE_EQ(s.ScaleAngle, 0.01);
             EXPECT_EQ(s.ScaleName, "2.5X");
             EXPECT_FLOAT_EQ(s.SaveROx, 12.5f);
         }},
        {"[SYSTEM]\nRepeatMode=0,5\n",
         [](auto& s) {
             EXPECT_EQ(s.RepeatMode, 0); // the number ends at the comma
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        c.check(Load(c.ini));
    }
}

TEST_F(SettingsFixture, PointsInTheFileReadWhateverTheDecimalMark) {
    const ImageSettings s =
        Load("[LineStruct]\nDef=0.5\n[CNC]\nAutoFocusDist=2.25\n[IMAGE]\nscan_rel=0.25\n", ',');
    EXPECT_DOUBLE_EQ(s.LI_para_mod_ave, 0.5);
    EXPECT_FLOAT_EQ(s.AutoFocusDist, 2.25f);
    EXPECT_FLOAT_EQ(s.Text_scan_rel, 0.25f);
}

// Keys of each conversion holding values no setting can have: a value beyond
// its place (float, 16-bit integer, a coordinate, a lens scale) reads as the
// key's default, then the key's own check applies; a text without a leading
// number reads 0 where the leading number is taken, the default where the
// whole text must be a number. A lens scale that cannot be used leaves the
// lens uncalibrated (0) with the setting named, rather than a made-up scale.
TEST_F(SettingsFixture, ValuesNoSettingCanHaveReadAsTheDefaults) {
    const struct {
        std::string value;
        float imgHeight;
        int grabCard;
        double edgeNum, ciDef, scaleX;
        float saveROx, focusX1, autoFocusDist, lineLenMin;
    } cases[] = {
        {"no number", 0, 0, 20, 0.75, 0, 0, 0, 1, 60},
        {"1E999", 7200, 1, 10, 0.75, 0, 0, 270, 1, 60},
        // Cut to 255 characters (four for line_lenMin) the number would be
        // another: every key reads its default.
        {std::string(400, '9'), 7200, 1, 10, 0.75, 0, 0, 270, 1, 60},
        {"-1E300", 7200, 1, 20, 0.75, 0, 0, 270, 1, 60}, // not "-1E3"
        {"3.5E38", 7200, 1, 20, 0.75, 0, 0, 270, 1, 60},
        {"1E-300", 0, 0, 20, 0.75, 0, 0, 0, 0, 60}, // not "1E-3"
        {"nan", 0, 0, 20, 0.75, 0, 0, 0, 1, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 12));
        const std::string v = c.value + "\n";
        const ImageSettings s =
            Load("[SYSTEM]\nImgHeight=" + v + "GrabCard=" + v + "Edge_Num=" + v + "FocusX1=" + v +
                 "ScaleLengthX=" + v + "SaveROx=" + v + "[CircleStruct]\nDef=" + v +
                 "[CNC]\nAutoFocusDist=" + v + "[IMAGE]\nline_lenMin=" + v);
        EXPECT_FLOAT_EQ(s.ImgHeight, c.imgHeight);
        EXPECT_EQ(s.GrabCard, c.grabCard);
        EXPECT_DOUBLE_EQ(s.EdgeNum, c.edgeNum);
        EXPECT_DOUBLE_EQ(s.CI_para_mod_ave, c.ciDef);
        EXPECT_DOUBLE_EQ(s.ScaleLengthX, c.scaleX);
        EXPECT_EQ(s.ScaleUnusable.empty(), c.scaleX != 0) << s.ScaleUnusable;
        EXPECT_FLOAT_EQ(s.SaveROx, c.saveROx);
        EXPECT_FLOAT_EQ(s.FocusX1, c.focusX1);
        EXPECT_FLOAT_EQ(s.AutoFocusDist, c.autoFocusDist);
        EXPECT_FLOAT_EQ(s.Text_line_lenMin, c.lineLenMin);
    }
}

// A value longer than its key's buffer: taken when the cut only drops blanks
// or words after the number (or a zero that changes nothing), or digits
// after its point while one of its digits is kept, else the key's default
// with the whole text noted, never the number of the cut.
TEST_F(SettingsFixture, ValueLongerThanItsBufferIsTakenOnlyWhenTheCutKeepsItsNumber) {
    namespace pp = platform::profile;
    const std::string zeros(300, '0');
    const struct {
        std::string ini;
        std::function<float(const ImageSettings&)> read;
        float expected;
        const char* key; // noted as replaced, with the whole value; "" none
        std::string found;
    } cases[] = {
        {"[IMAGE]\nline_lenMin=100000\n", [](auto& s) { return s.Text_line_lenMin; }, 60,
         "line_lenMin", "100000"},
        {"[IMAGE]\nmin_ave_diffAP=-1E999\n", [](auto& s) { return s.minAveDiffAP; }, 15,
         "min_ave_diffAP", "-1E999"},
        {"[SYSTEM]\nCroseHairType=12345\n",
         [](auto& s) { return static_cast<float>(s.CroseHairType); }, 1, "CroseHairType", "12345"},
        // The cut keeps the number: read as before, nothing noted.
        {"[IMAGE]\nline_lenMin=90   ; shorter edges are dropped\n",
         [](auto& s) { return s.Text_line_lenMin; }, 90, "", ""},
        {"[IMAGE]\nangle_denom=4.500\n", [](auto& s) { return s.Text_angle_denom; }, 4.5f, "", ""},
        {"[SYSTEM]\nCroseHairType=2  dotted\n",
         [](auto& s) { return static_cast<float>(s.CroseHairType); }, 2, "", ""},
        {"[IMAGE]\nscan_rel=0.25\n", [](auto& s) { return s.Text_scan_rel; }, 0.25f, "", ""},
        // Only digits after the point dropped: read as the four characters
        // say, nothing noted.
        {"[IMAGE]\ntest_length=12.75\n", [](auto& s) { return s.Text_test_length; }, 12.7f, "", ""},
        {"[IMAGE]\npara_mod_ave=0.755\n", [](auto& s) { return s.Text_para_mod_ave; }, 0.75f, "",
         ""},
        {"[IMAGE]\nscan_rel=0.0005\n", [](auto& s) { return s.Text_scan_rel; }, 0.5f, "scan_rel",
         "0.0005"}, // cut to 0: no digit of the number is left
        // A lens scale whose cut would read 0 (not calibrated, taken as one
        // pixel per millimetre): the lens is unusable instead.
        {"[SCALE]\nScaleNo=1\nScaleLength1=8\nScaleLengthX1=0." + zeros + "8\nScaleLengthY1=8\n",
         [](auto& s) { return static_cast<float>(s.ScaleLengthX); }, 0, "ScaleLengthX1",
         "0." + zeros + "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini.substr(0, 60));
        pp::ResetReplacedSettings();
        const ImageSettings s = Load(c.ini);
        EXPECT_FLOAT_EQ(c.read(s), c.expected);
        std::vector<pp::ReplacedSetting> noted = pp::TakeReplacedSettings();
        // The files here hold no system scale, which is noted as lost.
        std::erase_if(noted, [](const pp::ReplacedSetting& r) {
            return r.section == "SYSTEM" && r.key.rfind("ScaleLength", 0) == 0;
        });
        if (*c.key == '\0') {
            EXPECT_TRUE(noted.empty()) << noted.front().key;
            continue;
        }
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_EQ(noted[0].key, c.key);
        EXPECT_EQ(noted[0].found, c.found);
    }
    pp::ResetReplacedSettings();
}
