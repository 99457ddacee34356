/*
 * Exercises the steps of the program's start: copying shipped files, setting unreadable settings
 * aside and reporting them, offering the index search, and the toolbar texts. The file tests lay
 * out a shipped and a target folder in a temporary home with Write, run the step and look at the
 * result with Read. Setting aside has to come before copying, because the copy fills only names
 * that are missing. The search test scripts the operator's answer in a RecordingPrompt and reads
 * the resulting order of actions from Steps.
 */
#include <gtest/gtest.h>

#include <QString>
#include <fstream>

#include "Fakes.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/LoadTables.h"
#include "shell/SettingsReport.h"
#include "shell/StartUp.h"

namespace {
// An ofstream does not create folders, so the parents are made first; this is what lets a test
// write straight into "logos".
void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// A file that cannot be read gives a marker text, so a failed comparison shows the absence in its
// output.
std::string Read(const std::filesystem::path& p) {
    return platform::files::ReadWholeFile(p).value_or("<missing>");
}

// Logs each step by name, so the test can check both that the steps ran and in which order.
class Steps : public shell::IndexSearchSteps {
public:
    std::vector<std::string> log;
    void RunHomeSearch() override { log.push_back("cmdGo_Click"); }
    void EnableMeasuringTimers() override { log.push_back("Timer1 Timer2 on"); }
    void WaitForHome() override { log.push_back("WaitForHome"); }
};
} // namespace

TEST(StartUp, ShippedFilesAreCopiedOnlyWhenMissing) {
    TempHome home;
    const auto source = home.path() / "shipped";
    const auto target = home.path() / "program";
    Write(source / "VEMOE.MSG", "new english");
    Write(source / "COMP.SET", "shipped table");
    Write(source / "logos" / "logo.bmp", "BM");
    // The operator's own table (in another case) and catalogue stay as they are.
    Write(target / "comp.set", "operator table");
    Write(target / "VEMOE.MSG", "edited english");

    std::vector<std::string> errors;
    auto copied = shell::CopyShippedFiles(QString::fromStdString(source.string()), target, &errors);
    EXPECT_TRUE(errors.empty());
    // Copied files are named relative to the source folder with a forward slash. Only the logo was
    // absent from the target.
    EXPECT_EQ(copied, (std::vector<std::string>{"logos/logo.bmp"}));
    EXPECT_EQ(Read(target / "comp.set"), "operator table");
    // Where file names are case sensitive, a plain existence check would miss comp.set and put a
    // second table beside it.
    EXPECT_FALSE(std::filesystem::exists(target / "COMP.SET"));
    EXPECT_EQ(Read(target / "VEMOE.MSG"), "edited english");
    EXPECT_EQ(Read(target / "logos" / "logo.bmp"), "BM");

    // A second start copies nothing.
    EXPECT_TRUE(shell::CopyShippedFiles(QString::fromStdString(source.string()), target).empty());
}

// A settings file that is no text goes aside (under a free name: an older
// one set aside stays) so that the shipped one is copied in its place; a
// readable one stays. The start's message names each with its reason and
// where it went, before any key replaced.
TEST(StartUp, UnreadableSettingsAreSetAsideAndNamedInTheStartsMessage) {
    TempHome home;
    // The notes are kept outside the test, so any left from before would upset the count of two
    // below.
    platform::profile::ResetReplacedSettings();
    const auto source = home.path() / "shipped";
    const auto target = home.path() / "system";
    Write(source / "Tav25D.INI", "[SYSTEM]\r\nProbeDimeter=2\r\n");
    Write(source / "Good.INI", "[A]\r\nx=1\r\n");
    // The length is given because the bytes contain zeros: without it the string would end after
    // three bytes instead of six.
    Write(target / "tav25d.ini", std::string("\xFF\xFE[\0S\0", 6));
    // This takes the first name for a file set aside, which forces the new one to "tav25d.ini
    // (2).unreadable".
    Write(target / "tav25d.ini.unreadable", "older");
    Write(target / "Good.INI", "[A]\r\nx=2\r\n");

    const auto aside =
        shell::SetAsideUnreadableSettings(QString::fromStdString(source.string()), target);
    const auto expectedAside = target / "tav25d.ini (2).unreadable";
    EXPECT_EQ(aside, std::vector<std::filesystem::path>{expectedAside});
    EXPECT_EQ(Read(expectedAside), std::string("\xFF\xFE[\0S\0", 6));
    EXPECT_EQ(Read(target / "tav25d.ini.unreadable"), "older");
    EXPECT_EQ(Read(target / "Good.INI"), "[A]\r\nx=2\r\n");
    // With the old file moved away, its name counts as missing in any case, and the shipped file
    // arrives under its own spelling.
    shell::CopyShippedFiles(QString::fromStdString(source.string()), target);
    EXPECT_EQ(Read(target / "Tav25D.INI"), "[SYSTEM]\r\nProbeDimeter=2\r\n");

    // Adds a key note after the note that setting the file aside has left; both are taken together
    // below.
    platform::profile::NoteReplacedSetting("Good.INI", "A", "x", "1E999", "1");
    const auto notes = platform::profile::TakeReplacedSettings();
    ASSERT_EQ(notes.size(), 2u);
    // Messages read as "#" and their number, so the expected text shows which message stands where
    // without a catalogue.
    const auto msg = [](int16_t n) { return "#" + std::to_string(n); };
    EXPECT_EQ(shell::ReplacedSettingsText(notes, msg),
              "#1961\n" + (target / "tav25d.ini").string() + ": #1964; #1966 " +
                  expectedAside.string() + "\n\n#1956\n" +
                  platform::profile::ResolveProfilePath("Good.INI").string() +
                  " [A] x = \"1E999\" #1957 1");
}

TEST(StartUp, IndexSearchOnlyOnTheMotionController) {
    // The offer needs card "O", in upper case, together with both flags at 1. Each refused case
    // breaks just one of these.
    const struct {
        const char* card;
        int16_t goHome, galil;
        bool offered;
    } cases[] = {{"O", 1, 1, true},
                 {"O", 1, 0, false},
                 {"O", 0, 1, false},
                 {"B", 1, 1, false},
                 {"o", 1, 1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(shell::IndexSearchOffered(c.card, c.goHome, c.galil), c.offered)
            << c.card << c.goHome << c.galil;
        Steps steps;
        platform::RecordingPrompt ui;
        // The answer is queued for refused cases too; there, the empty list of shown boxes proves
        // that nothing was asked.
        ui.answers.push_back(platform::vbYes);
        EXPECT_EQ(shell::OfferIndexSearch(c.card, c.goHome, c.galil, steps, ui,
                                          shelltest::FakeTexts(), "T"),
                  c.offered);
        EXPECT_EQ(ui.shown.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(ui.shown[0].text, "M1456");
            // The low three bits of the style hold the button set, so the mask leaves icon and
            // default button out of the comparison.
            EXPECT_EQ(ui.shown[0].style & 7, platform::vbYesNo);
            EXPECT_EQ(steps.log,
                      (std::vector<std::string>{"cmdGo_Click", "Timer1 Timer2 on", "WaitForHome"}));
        }
    }
    Steps steps;
    platform::RecordingPrompt ui;
    ui.answers.push_back(platform::vbNo);
    EXPECT_FALSE(shell::OfferIndexSearch("O", 1, 1, steps, ui, shelltest::FakeTexts(), "T"));
    EXPECT_TRUE(steps.log.empty());
}

TEST(StartUp, ToolbarTipsCompareKeysExactly) {
    auto msg = shelltest::FakeTexts();
    EXPECT_EQ(shell::ToolbarTip("Point", msg), "M461");
    EXPECT_EQ(shell::ToolbarTip("Repeat", msg), "M32");
    // This tip is a fixed text, while the two above come from the catalogue by number.
    EXPECT_EQ(shell::ToolbarTip("auto", msg), "AUTO");
    EXPECT_EQ(shell::ToolbarTip("point", msg), std::nullopt);
    EXPECT_EQ(shell::ToolbarTip("AUTO", msg), std::nullopt);
    EXPECT_EQ(shell::ToolbarTip("Light", msg), std::nullopt);
    EXPECT_EQ(shell::ClearAllCaption(msg), "&E M64");
}
