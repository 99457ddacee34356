#pragma once
// Small shared procedures of the shell: the common error report box and the
// linking of a spreadsheet for result output.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/ShellServices.h"

namespace platform {
class UserPrompt;
}

namespace shell {

struct ShellState;

// CR LF, the line break of message texts.
inline constexpr char kCrLf[] = "\r\n";

// The error report box: message 363, CR LF, message 362 and the description
// of the run-time error, information icon, OK, titled `appTitle`; one beep
// after the box is closed. The error number is not shown.
void ShowErrReport(int16_t errorNumber, const std::string& description, platform::UserPrompt& ui,
                   const MessageText& msg, const std::string& appTitle);

// The spreadsheet application reached for result output. Every operation
// reports failure instead of raising; OpenExcelBook skips failed steps.
class SpreadsheetAutomation {
public:
    virtual ~SpreadsheetAutomation() = default;
    virtual void Release() = 0;       // drop the application and workbook references
    virtual bool AttachRunning() = 0; // the running application, if any
    virtual bool TakeActiveSheet() = 0;
    virtual bool StartNew() = 0; // false: the application cannot be started
    virtual bool SetVisible(bool visible) = 0;
    // The application's own open-file dialog; nullopt when cancelled.
    virtual std::optional<std::string> GetOpenFilename() = 0;
    virtual bool OpenWorkbook(const std::string& path) = 0;
    virtual bool AddWorkbook() = 0;
    virtual bool ShowFirstWindow() = 0;
};

// Links a spreadsheet for result output: the running application and its
// active sheet when there is one, otherwise a new application with a chosen
// workbook (a new empty one when the file dialog is cancelled). True when an
// application is linked. `automation` null means no spreadsheet application
// is available. The name argument of the old procedure was never used.
bool OpenExcelBook(ShellState& state, SpreadsheetAutomation* automation);

} // namespace shell
