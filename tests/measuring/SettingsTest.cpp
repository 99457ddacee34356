// The [SYSTEM] keys of the measuring window's load: defaults, read lengths
// and conversions.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "TempHome.h"
#include "lights/control/LightLevels.h"
#include "measuring/MeasuringSettings.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace {

struct SettingsFixture : ::testing::Test {
    TempHome home;
    void Ini(const char* key, const char* value, const char* section = "SYSTEM") {
        platform::profile::WritePrivateProfileString(section, key, value, "Tav25D.INI");
    }
    // The settings read; `replaced` receives the keys noted as replaced.
    measuring::MeasuringSettings Read(std::vector<std::string>* replaced = nullptr,
                                      char mark = '.') {
        platform::profile::ResetReplacedSettings();
        measuring::MeasuringSettings s;
        measuring::ReadMeasuringSettings("Tav25D.INI", mark, s);
        for (const auto& r : platform::profile::TakeReplacedSettings())
            if (replaced) replaced->push_back(r.key);
        return s;
    }
};

} // namespace

TEST_F(SettingsFixture, DefaultsWithoutAFile) {
    std::vector<std::string> errors;
    const auto s = Read(&errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.XAxisAddress, 0x287);
    EXPECT_EQ(s.ZAxisAddress, 0x2A7);
    EXPECT_EQ(s.N_Type_ADDRESS, 768);
    EXPECT_TRUE(s.AutoDummy);
    EXPECT_FALSE(s.DispLinearErr);
    EXPECT_EQ(s.AdMEMO, 1);
    EXPECT_TRUE(s.SetABS);
    EXPECT_EQ(s.VEMOSIZE, 10);
    EXPECT_FLOAT_EQ(s.Dev_dist, 0.03f);
    EXPECT_EQ(s.LinearCard, "B");
    EXPECT_EQ(s.HelpFile, "tav25d-help-eg.chm");
    // Without the key the probe diameter is the shipped one, a tip's.
    EXPECT_FLOAT_EQ(s.ProbeDimeter, 2);
}

TEST_F(SettingsFixture, CutsAndConversions) {
    Ini("XAxisAddress", "3A0FFF"); // three characters arrive
    Ini("HelpFile", "a-help-file-name-longer-than-nineteen.chm");
    Ini("AdMEMO", "OFFX");
    Ini("SetABS", "TrueBlue");
    Ini("ProbeDimeter", "12.3456");
    Ini("NumAxis", "-4");
    Ini("ScaleTimes", "-1");
    Ini("CurveType", "3");
    Ini("VEMOSIZE", "20");
    Ini("Decimals", "7");
    Ini("UseLightControl", "2");
    Ini("AutoDummy", "true");
    const auto s = Read();
    EXPECT_EQ(s.XAxisAddress, 0x3A0);
    EXPECT_EQ(s.HelpFile, "a-help-file-name-lo");
    EXPECT_EQ(s.AdMEMO, 0);
    EXPECT_TRUE(s.SetABS);
    EXPECT_FLOAT_EQ(s.ProbeDimeter, 12.34f); // five characters: digits after the point dropped
    EXPECT_EQ(s.NumAxis, 3);
    EXPECT_EQ(s.ScaleTimes, 2);
    EXPECT_EQ(s.CurveType, 1);
    EXPECT_EQ(s.VEMOSIZE, 12);
    EXPECT_EQ(s.Decimals, 7);
    EXPECT_EQ(s.UseLightControl, 0);
    EXPECT_FALSE(s.AutoDummy);
    Ini("CurveType", "4");
    Ini("VEMOSIZE", "x");
    Ini("AdMEMO", "on");
    Ini("SetABS", "true");
    const auto t = Read();
    EXPECT_EQ(t.CurveType, 0);
    EXPECT_EQ(t.VEMOSIZE, 6);
    EXPECT_EQ(t.AdMEMO, 1);
    EXPECT_FALSE(t.SetABS);
}

TEST_F(SettingsFixture, FailedConversionKeepsTheValueAndIsReported) {
    Ini("Xoffset", "abc");
    Ini("WaitGoToOK", "99999");
    Ini("Dev_dist", "0,05");
    std::vector<std::string> errors;
    const auto s = Read(&errors, ',');
    EXPECT_FLOAT_EQ(s.Xoffset, 1);
    EXPECT_EQ(s.WaitGoToOK, 1);         // out of the 16-bit range
    EXPECT_FLOAT_EQ(s.Dev_dist, 0.05f); // the user's decimal mark
    EXPECT_EQ(errors, (std::vector<std::string>{"WaitGoToOK", "Xoffset"}));
    // A point is taken for the user's mark before the conversion.
    Ini("Yoffset", "0.5");
    EXPECT_FLOAT_EQ(Read(nullptr, ',').Yoffset, 0.5f);
}

TEST_F(SettingsFixture, ConditionalKeys) {
    Ini("AutoDummyLength", "2");
    Ini("CH1", "7", "LIGHT");
    Ini("CH3", "9", "LIGHT");
    EXPECT_FLOAT_EQ(Read().AutoDummyLength, 0.5f); // only for the lsi3113 card
    Ini("BCardType", "1");
    EXPECT_FLOAT_EQ(Read().AutoDummyLength, 2);
    EXPECT_EQ(Read().LightCh[1], 0);
    Ini("UseLightControl", "1");
    Ini("LC_ControlType", "2");
    auto s = Read();
    EXPECT_EQ(s.LightCh[1], 7);
    EXPECT_EQ(s.LightCh[3], 0); // two channels on type 2
    Ini("SaveGouberFile", "1");
    EXPECT_EQ(Read().SaveGerberFile, 1);
    Ini("SaveGouberFile", "3");
    EXPECT_EQ(Read().SaveGerberFile, 0);
}

// Values no setting can have read as the key's default, and each key so
// replaced is noted for the operator.
TEST_F(SettingsFixture, ValuesNoSettingCanHaveReadAsTheDefaults) {
    const struct {
        std::string value;
        float xoffset, orgProbe, crossX, top;
        int16_t bAddress, lcType;
        size_t replaced;
    } cases[] = {
        // An address is hexadecimal digits alone within 16 bits, or its
        // default ("-1E300" is no address 0, "1E-300" no address 1E).
        {"no number", 1, 25, 0, 0, 0x287, 0, 3},
        {"1E999", 1, 25, 320, 6090, 0x287, 1, 6}, // &H1E999 beyond 16 bits
        {std::string(400, '9'), 1, 25, 320, 6090, 0x287, 1, 6},
        {"-1E300", 1, 25, 320, 6090, 0x287, 1, 6},
        {"3.5E38", 1, 25, 320, 6090, 0x287, 1, 6},
        // No sphere has a size of 1E-300 mm: the reference diameter is listed.
        {"1E-300", 0, 25, 0, 0, 0x287, 0, 2},
        {"nan", 1, 25, 0, 0, 0x287, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 12));
        for (const char* key : {"Xoffset", "OrgProbeDimeter", "CroseLineXPosi", "VEMOPosiTop",
                                "B_Type_ADDRESS", "LC_ControlType"})
            Ini(key, c.value.c_str());
        std::vector<std::string> replaced;
        const auto s = Read(&replaced);
        EXPECT_FLOAT_EQ(s.Xoffset, c.xoffset);
        EXPECT_FLOAT_EQ(s.OrgProbeDimeter, c.orgProbe);
        EXPECT_FLOAT_EQ(s.CroseLineXPosi, c.crossX);
        EXPECT_FLOAT_EQ(s.VEMOPosiTop, c.top);
        EXPECT_EQ(s.B_Type_ADDRESS, c.bAddress);
        EXPECT_EQ(s.LC_ControlType, c.lcType);
        EXPECT_EQ(replaced.size(), c.replaced) << ::testing::PrintToString(replaced);
    }
}

// The probe diameter: a tip's diameter, more than 0; anything else reads as
// the shipped diameter, 2, and is listed. The light levels: the steps of the
// controller.
TEST_F(SettingsFixture, ProbeDiameterAndLightLevelsWithinTheirRanges) {
    const struct {
        const char* value;
        float diameter;
        bool listed;
    } diameters[] = {
        {"2", 2, false},
        {"20", 20, false},
        {"0.5", 0.5f, false},
        {"20.01", 2, true},
        {"5000", 2, true},
        {"1E300", 2, true},
        {"1E30", 2, true},
        {"1E-300", 2, true},
        {"-1", 2, true},
        {"inf", 2, true},
        {"0", 2, true},
        {"0.0000", 2, true},
        // The smallest tip and below; a cut value is read cut and told.
        {"0.01", 0.01f, false},
        {"0.009", 2, true},
        {"1E-30", 2, true},
        {"12.3456", 12.34f, true},
        {"0.0123", 0.012f, true},
        {"12.340", 12.34f, false},
    };
    for (const auto& c : diameters) {
        SCOPED_TRACE(c.value);
        Ini("ProbeDimeter", c.value);
        std::vector<std::string> replaced;
        EXPECT_FLOAT_EQ(Read(&replaced).ProbeDimeter, c.diameter);
        EXPECT_EQ(replaced == std::vector<std::string>{"ProbeDimeter"}, c.listed)
            << ::testing::PrintToString(replaced);
        platform::profile::ResetReplacedSettings();
        EXPECT_FLOAT_EQ(measuring::ReadProbeDimeter("Tav25D.INI"), c.diameter);
    }
    Ini("ProbeDimeter", "2");
    Ini("UseLightControl", "1");
    // Type 2's boxes have no level 0: a level that is none of their steps
    // reads as their lowest, 1, which their start sends.
    const struct {
        const char* type;
        const char* level;
        int16_t read;
        bool listed;
    } levels[] = {
        {"2", "63", 63, false}, {"2", "1", 1, false},     {"2", "64", 1, true},
        {"2", "2000", 1, true}, {"2", "0", 1, true},      {"2", "-1", 1, true},
        {"2", "1E30", 1, true}, {"1", "254", 254, false}, {"1", "255", 0, true},
        {"1", "0", 0, false},   {"5", "255", 255, false}, {"5", "256", 0, true},
    };
    for (const auto& c : levels) {
        SCOPED_TRACE(std::string(c.type) + " " + c.level);
        Ini("LC_ControlType", c.type);
        Ini("CH1", c.level, "LIGHT");
        std::vector<std::string> replaced;
        const measuring::MeasuringSettings s = Read(&replaced);
        EXPECT_EQ(s.LightCh[1], c.read);
        // CH2 is missing: its default, not listed.
        EXPECT_EQ(s.LightCh[2], c.type[0] == '2' ? 1 : 0);
        EXPECT_EQ(replaced == std::vector<std::string>{"CH1"}, c.listed)
            << ::testing::PrintToString(replaced);
        platform::profile::ResetReplacedSettings();
        EXPECT_EQ(lights::ReadLightLevel("Tav25D.INI", static_cast<int16_t>(c.type[0] - '0'), 1),
                  c.read);
    }
}

// A ball's diameter typed in the keypad's unit: the bounds as the unit shows
// them are taken, the figure a keypad shows for a held float is taken back
// (as the bound itself when it is one), anything beyond is refused; the
// range is told in that unit with figures that are taken.
TEST(BallDiameter, TypedInTheUnitShownAndToldInIt) {
    using measuring::kProbeDiameterRange;
    using measuring::kSphereDiameterRangeMm;
    const struct {
        double typed;
        bool inch;
        platform::basic::NumberRange range;
        std::optional<double> mm;
    } cases[] = {
        {0.01, false, kProbeDiameterRange, 0.01},
        {double(0.01f), false, kProbeDiameterRange, double(0.01f)},
        {0.0099, false, kProbeDiameterRange, std::nullopt},
        {0, false, kProbeDiameterRange, std::nullopt},
        {-1, false, kProbeDiameterRange, std::nullopt},
        {20, false, kProbeDiameterRange, 20},
        {20.001, false, kProbeDiameterRange, std::nullopt},
        {0.0004, true, kProbeDiameterRange, 0.0004 * 25.4},
        {0.0003, true, kProbeDiameterRange, std::nullopt},
        {double(float(20 / 25.4)), true, kProbeDiameterRange, 20},
        {0.7875, true, kProbeDiameterRange, std::nullopt},
        {double(float(1000 / 25.4)), true, kSphereDiameterRangeMm, 1000},
        {39.371, true, kSphereDiameterRangeMm, std::nullopt},
        {std::numeric_limits<double>::infinity(), false, kSphereDiameterRangeMm, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.typed) + (c.inch ? " inch" : " mm"));
        const auto mm = measuring::TypedBallDiameterMm(c.typed, c.inch, c.range);
        ASSERT_EQ(mm.has_value(), c.mm.has_value());
        if (mm) {
            EXPECT_NEAR(*mm, *c.mm, 1e-6);
            EXPECT_TRUE(c.range.Holds(*mm));
        }
    }
    EXPECT_EQ(measuring::WithBallRange("[%1, %2]", kProbeDiameterRange, false),
              "[0.010 mm, 20.000 mm]");
    EXPECT_EQ(measuring::WithBallRange("[%1, %2]", kProbeDiameterRange, true),
              "[0.0004 inch, 0.7874 inch]");
    EXPECT_EQ(measuring::WithBallRange("[%1, %2]", kSphereDiameterRangeMm, true),
              "[0.0004 inch, 39.3700 inch]");
    // Each figure told is taken.
    for (const bool inch : {false, true})
        for (const auto& range : {kProbeDiameterRange, kSphereDiameterRangeMm}) {
            const std::string told = measuring::WithBallRange("%1 %2", range, inch);
            const double lo = std::stod(told),
                         hi = std::stod(told.substr(told.find(' ', told.find(' ') + 1)));
            EXPECT_TRUE(measuring::TypedBallDiameterMm(lo, inch, range)) << told;
            EXPECT_TRUE(measuring::TypedBallDiameterMm(hi, inch, range)) << told;
        }
}
