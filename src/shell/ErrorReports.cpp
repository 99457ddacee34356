/*
 * Shows run-time errors in a message box and links a spreadsheet application for result output.
 * OpenExcelBook prefers a running application and falls back to starting one; the other step
 * results are not checked, so true means an application is linked, not that a workbook is open.
 */
#include "shell/ErrorReports.h"

#include "platform/prompt/UserPrompt.h"
#include "shell/ShellState.h"

namespace shell {

namespace {
constexpr int16_t kMsgErrorHead = 363;
constexpr int16_t kMsgErrorCause = 362;
} // namespace

void ShowErrReport(int16_t /*errorNumber*/, const std::string& description,
                   platform::UserPrompt& ui, const MessageText& msg, const std::string& appTitle) {
    const std::string head = msg(kMsgErrorHead);
    const std::string cause = msg(kMsgErrorCause);
    ui.MsgBox(head + kCrLf + cause + description, platform::vbInformation | platform::vbOKOnly,
              appTitle);
    ui.Beep();
}

bool OpenExcelBook(ShellState& state, SpreadsheetAutomation* automation) {
    if (!automation) return false;
    // Earlier references go first, so a failed start below leaves no old link.
    automation->Release();
    if (automation->AttachRunning()) {
        state.ExcelLinkOn = true;
        automation->TakeActiveSheet();
        automation->SetVisible(true);
        return true;
    }
    if (!automation->StartNew()) return false;
    automation->SetVisible(true);
    if (std::optional<std::string> file = automation->GetOpenFilename()) {
        if (automation->OpenWorkbook(*file)) {
            automation->SetVisible(true);
            automation->ShowFirstWindow();
        }
    } else {
        // Only a cancelled dialog adds a workbook; a chosen file that fails to open does not.
        automation->AddWorkbook();
    }
    automation->SetVisible(true);
    return true;
}

} // namespace shell
