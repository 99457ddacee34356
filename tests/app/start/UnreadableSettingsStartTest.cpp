// A settings file that cannot be read as the program's text (another
// encoding, a folder, an outsized file) at the program's start: told once as
// a whole with its name and reason, set aside, and the start goes on with
// the shipped settings as on a first start.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <filesystem>
#include <string>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "app/ProgramStart.h"
#include "counters/frmCounter.h"
#include "measuring/frmVEMM.h"
#include "platform/basic/Basic.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/messages/Messages.h"

namespace {

// A settings file in the place of the shipped one that is no text the
// program can read, and the reason the start gives for it.
struct UnreadableSettings {
    const char* name;
    void (*put)(const std::filesystem::path& file);
    int reason; // message number
};

void PutBytes(const std::filesystem::path& file, const std::string& bytes) {
    ASSERT_TRUE(platform::files::ReplaceFile(file, bytes));
}

// The shipped settings with ProbeDimeter 7 instead of 2, as an editor saves
// them in UTF-16.
void PutUtf16(const std::filesystem::path& file) {
    std::string text =
        platform::files::ReadWholeFile(std::filesystem::path(TAV_SETTINGS_DIR) / "Tav25D.INI")
            .value();
    text = platform::basic::Replace(text, "ProbeDimeter=2", "ProbeDimeter=7");
    std::string wide = "\xFF\xFE";
    for (char c : text)
        wide += std::string{c, '\0'};
    PutBytes(file, wide);
}

const UnreadableSettings kUnreadableSettings[] = {
    {"Utf16", PutUtf16, 1964},
    {"Folder",
     [](const std::filesystem::path& file) { std::filesystem::create_directories(file / "old"); },
     1962},
    // The shipped keys, then a line of 40 MB.
    {"FortyMegabyteLine",
     [](const std::filesystem::path& file) {
         PutBytes(file, "[SYSTEM]\r\nProbeDimeter=7\r\nNote=" + std::string(40 << 20, 'x'));
     },
     1963},
};

struct UnreadableSettingsStart : ProgramFixture, ::testing::WithParamInterface<UnreadableSettings> {
    std::filesystem::path aside;
    void BeforeStart() override {
        GetParam().put(home.file("Tav25D.INI"));
        aside = home.file("Tav25D.INI.unreadable");
        // The first-start step of the program: the shipped files where they
        // are missing.
        ASSERT_TRUE(app::PutShippedFiles(ui, TAV_DATA_DIR, TAV_SETTINGS_DIR,
                                         QString(TAV_DATA_DIR) + "/VEMOE.MSG"));
    }
};

} // namespace

// A settings file that cannot be read as text is told once, as a whole, with
// its name and the reason; it is set aside, and the start goes on with the
// shipped settings as on a first start: the shipped probe diameter and lens
// table, and no key listed on its own.
TEST_P(UnreadableSettingsStart, IsToldOnceAndTheShippedSettingsAreUsed) {
    ASSERT_NE(application->MainWindow(), nullptr);
    ASSERT_EQ(ui.shown.size(), 1u)
        << ::testing::PrintToString(ui.shown.size()) << (ui.shown.empty() ? "" : ui.shown[0].text);
    const std::string& box = ui.shown[0].text;
    const std::string expected = shell::GetMsgText(1961) + "\n" + home.file("Tav25D.INI").string() +
                                 ": " + shell::GetMsgText(GetParam().reason) + "; " +
                                 shell::GetMsgText(1966) + " " + aside.string();
    EXPECT_EQ(box, expected);

    // The file is kept aside as it was; the shipped one stands in its place.
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(
        platform::files::ReadWholeFile(home.file("Tav25D.INI")),
        platform::files::ReadWholeFile(std::filesystem::path(TAV_SETTINGS_DIR) / "Tav25D.INI"));
    const measuring::MeasuringSettings& m = MeasuringWindowOf(*application)->Settings();
    EXPECT_EQ(m.ProbeDimeter, 2);
    const auto& lens = application->Parts().optics.Lens;
    EXPECT_TRUE(lens.Unusable.empty()) << lens.Unusable;
    EXPECT_GT(lens.ScaleLengthX, 8);

    // Settings are stored again: a change reads back.
    counters::frmCounter* counter = application->CounterWindow();
    counter->OptCoordRAZ->click();
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(
        platform::profile::GetPrivateProfileString("SYSTEM", "CoordType", "", 10, "Tav25D.INI"),
        "2");
}

INSTANTIATE_TEST_SUITE_P(RunningProgram, UnreadableSettingsStart,
                         ::testing::ValuesIn(kUnreadableSettings),
                         [](const auto& info) { return std::string(info.param.name); });
