/*
 * Checks how an error box is put together and which steps OpenExcelBook takes to reach a usable
 * sheet. The box is read back from a RecordingPrompt, the spreadsheet steps from the log of a
 * scripted FakeSpreadsheet. Each case sets the fake's flags first, then compares the return value,
 * the log and ExcelLinkOn.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Fakes.h"
#include "RecordingPrompt.h"
#include "shell/ErrorReports.h"
#include "shell/ShellState.h"

TEST(ErrorReports, ReportBoxJoinsMessagesAndDescriptionThenBeeps) {
    platform::RecordingPrompt ui;
    shell::ShowErrReport(11, "Division by zero", ui, shelltest::FakeTexts(), "Tav25D    ");
    ASSERT_EQ(ui.shown.size(), 1u);
    // The description follows M362 with no separator, and the error number 11 does not appear in
    // the text.
    EXPECT_EQ(ui.shown[0].text, "M363\r\nM362Division by zero");
    EXPECT_EQ(ui.shown[0].style, platform::vbInformation);
    EXPECT_EQ(ui.shown[0].title, "Tav25D    ");
    EXPECT_EQ(ui.beeps, 1);
}

namespace {
// Logs the steps whose order matters. AttachRunning, SetVisible and ShowFirstWindow leave no
// entry, so expected lists must not name them.
class FakeSpreadsheet : public shell::SpreadsheetAutomation {
public:
    bool running = false;
    bool startable = true;
    // An empty optional stands for a cancelled file dialog.
    std::optional<std::string> chosen;
    std::vector<std::string> log;
    void Release() override { log.push_back("release"); }
    bool AttachRunning() override { return running; }
    bool TakeActiveSheet() override {
        log.push_back("active sheet");
        return true;
    }
    bool StartNew() override {
        log.push_back("start");
        return startable;
    }
    bool SetVisible(bool) override { return true; }
    std::optional<std::string> GetOpenFilename() override {
        log.push_back("file dialog");
        return chosen;
    }
    bool OpenWorkbook(const std::string& p) override {
        log.push_back("open " + p);
        return true;
    }
    bool AddWorkbook() override {
        log.push_back("new workbook");
        return true;
    }
    bool ShowFirstWindow() override { return true; }
};
} // namespace

TEST(ErrorReports, OpenExcelBook) {
    { // Running application: its active sheet, no file dialog.
        FakeSpreadsheet s;
        s.running = true;
        shell::ShellState st;
        EXPECT_TRUE(shell::OpenExcelBook(st, &s));
        EXPECT_TRUE(st.ExcelLinkOn);
        // The exact list also proves that no "start" happened; "release" comes first in both
        // complete lists.
        EXPECT_EQ(s.log, (std::vector<std::string>{"release", "active sheet"}));
    }
    { // New application, dialog cancelled: a new empty workbook.
        FakeSpreadsheet s;
        shell::ShellState st;
        EXPECT_TRUE(shell::OpenExcelBook(st, &s));
        EXPECT_EQ(s.log,
                  (std::vector<std::string>{"release", "start", "file dialog", "new workbook"}));
    }
    { // New application, a file chosen.
        FakeSpreadsheet s;
        s.chosen = "/data/results.xlsx";
        shell::ShellState st;
        EXPECT_TRUE(shell::OpenExcelBook(st, &s));
        EXPECT_EQ(s.log.back(), "open /data/results.xlsx");
    }
    { // No application can be started, or none installed at all.
        FakeSpreadsheet s;
        s.startable = false;
        shell::ShellState st;
        EXPECT_FALSE(shell::OpenExcelBook(st, &s));
        EXPECT_FALSE(st.ExcelLinkOn);
        // A null pointer is how a machine without the spreadsheet program is presented, and it
        // must give false like a failed start.
        EXPECT_FALSE(shell::OpenExcelBook(st, nullptr));
    }
}
