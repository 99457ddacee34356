#include <gtest/gtest.h>

#include <QString>
#include <fstream>

#include "Fakes.h"
#include "TempHome.h"
#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/LoadTables.h"
#include "shell/StartUp.h"

namespace {
void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
std::string Read(const std::filesystem::path& p) {
    return platform::files::ReadWholeFile(p).value_or("<missing>");
}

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
    EXPECT_EQ(copied, (std::vector<std::string>{"logos/logo.bmp"}));
    EXPECT_EQ(Read(target / "comp.set"), "operator table");
    EXPECT_FALSE(std::filesystem::exists(target / "COMP.SET"));
    EXPECT_EQ(Read(target / "VEMOE.MSG"), "edited english");
    EXPECT_EQ(Read(target / "logos" / "logo.bmp"), "BM");

    // A second start copies nothing.
    EXPECT_TRUE(shell::CopyShippedFiles(QString::fromStdString(source.string()), target).empty());
}

TEST(StartUp, IndexSearchOnlyOnTheMotionController) {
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
        ui.answers.push_back(platform::vbYes);
        EXPECT_EQ(shell::OfferIndexSearch(c.card, c.goHome, c.galil, steps, ui,
                                          shelltest::FakeTexts(), "T"),
                  c.offered);
        EXPECT_EQ(ui.shown.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(ui.shown[0].text, "M1456");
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
    EXPECT_EQ(shell::ToolbarTip("auto", msg), "AUTO");
    EXPECT_EQ(shell::ToolbarTip("point", msg), std::nullopt);
    EXPECT_EQ(shell::ToolbarTip("AUTO", msg), std::nullopt);
    EXPECT_EQ(shell::ToolbarTip("Light", msg), std::nullopt);
    EXPECT_EQ(shell::ClearAllCaption(msg), "&E M64");
}
