// The focus indicator window on a scripted picture whose focus value is a
// function of Z: the operator's hand is a sequence of Z steps with a run of
// samples at each.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TempHome.h"
#include "optics/frmFocus.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace {

struct FocusWindow : ::testing::Test {
    TempHome home;
    double z = 0;
    double peakValue = 20;
    std::vector<std::string> told;
    optics::frmFocus* w = nullptr;

    void Open(const std::string& stable) {
        optics::FocusWindowSource src;
        // A peak at Z 0 falling 40 a mm on either side.
        src.FocusValue = [this](int, int, int, int) {
            return static_cast<float>(peakValue - 40 * std::fabs(z));
        };
        src.ZText = [this] {
            char t[32];
            std::snprintf(t, sizeof t, "%.4f", z);
            return std::string(t);
        };
        src.Msg = [](int n) { return "message " + std::to_string(n); };
        src.Tell = [this](const std::string& t) { told.push_back(t); };
        src.iniFile = home.file("Tav25D.INI").string();
        w = new optics::frmFocus(std::move(src));
        w->txtStable->setText(QString::fromStdString(stable));
        w->cmdStartClick(270, 190, 370, 290);
    }
    void TearDown() override { delete w; }
    void Samples(int n) {
        for (int i = 0; i < n; ++i)
            w->Timer1_Timer();
    }
};

} // namespace

// Walked up through focus and on past it, a run of samples at each step:
// BV is the peak's value and BZ the peak's Z. The smoothed value still
// matches the best for a sample or two after the step past the peak; the
// Z of that match is the one its samples were taken at, not the next.
TEST_F(FocusWindow, BestZIsWhereTheBestSamplesWereTaken) {
    z = -0.3;
    Open("10");
    for (int k = -3; k <= 3; ++k) {
        z = 0.1 * k;
        Samples(15);
    }
    EXPECT_EQ(w->lblBV->text().toStdString(), "20.00");
    EXPECT_EQ(w->lblBZ->text().toStdString(), "0.0000");
    EXPECT_LT(w->NowValue, 10);
}

// A best above 327.67 cannot be shown to hundredths: the sampling stops
// with the message, at the start and on a later tick.
TEST_F(FocusWindow, BestTooLargeToShowStopsTheSampling) {
    struct Case {
        double startValue, laterValue;
    } cases[] = {{400, 400}, {20, 400}};
    for (const Case& c : cases) {
        told.clear();
        peakValue = c.startValue;
        z = 0;
        Open("1");
        peakValue = c.laterValue;
        Samples(3);
        EXPECT_EQ(w->SampleNo, 0) << c.startValue;
        ASSERT_EQ(told.size(), 1u) << c.startValue;
        EXPECT_EQ(told[0], "message 1804");
        delete w;
        w = nullptr;
    }
}

// Stored settings no count or decimals can be open the window on the keys'
// defaults, and both keys are noted for the operator.
TEST_F(FocusWindow, DamagedSettingsOpenOnTheDefaultsAndAreNoted) {
    platform::profile::ResetReplacedSettings();
    for (auto [key, value] : {std::pair{"stable", "1E999"}, {"decimal", "-5"}})
        ASSERT_TRUE(
            platform::profile::WritePrivateProfileString("AUTOFOCUS", key, value, "Tav25D.INI"));
    optics::FocusWindowSource src;
    src.iniFile = home.file("Tav25D.INI").string();
    w = new optics::frmFocus(std::move(src));
    EXPECT_EQ(w->txtStable->text(), "30");
    EXPECT_EQ(w->NumFormat, "###.00");
    std::vector<std::string> keys;
    for (const auto& r : platform::profile::TakeReplacedSettings())
        keys.push_back(r.key + "=" + r.found + "->" + r.used);
    EXPECT_EQ(keys, (std::vector<std::string>{"stable=1E999->30", "decimal=-5->2"}));
}
