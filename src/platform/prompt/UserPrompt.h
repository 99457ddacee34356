#pragma once
// The message boxes, input boxes and beeps that domain code shows, behind an
// interface free of widgets: the application installs the Qt implementation
// (platform/forms), tests install one that scripts the answers.
#include <string>

namespace platform {

// Button sets, icons and default-button flags, combined by addition as the
// old runtime did; answers as it returned them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // Shows `text` in a modal box; `title` empty means the program title.
    virtual int MsgBox(const std::string& text, int style = vbOKOnly,
                       const std::string& title = {}) = 0;
    // Asks for one line of text; Cancel returns the empty text.
    virtual std::string InputBox(const std::string& prompt, const std::string& title = {},
                                 const std::string& defaultText = {}) = 0;
    // The same with the typed characters masked (an access code).
    virtual std::string InputBoxMasked(const std::string& prompt, const std::string& title = {},
                                       const std::string& defaultText = {}) = 0;
    virtual void Beep() = 0;
};

} // namespace platform
