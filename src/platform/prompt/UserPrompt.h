#pragma once
// The message boxes, input boxes and beeps that domain code shows, behind an
// interface free of widgets: the application installs the Qt implementation
// (platform/forms), tests install a RecordingPrompt and script the answers.
#include <deque>
#include <string>
#include <vector>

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

// Test double: records every box and answers from a queue (the default answer
// of the box's style when the queue is empty: OK, or the preselected button).
class RecordingPrompt : public UserPrompt {
public:
    struct Shown {
        std::string text;
        int style;
        std::string title;
    };
    std::vector<Shown> shown;
    std::deque<int> answers;
    std::deque<std::string> inputs;
    int beeps = 0;

    int MsgBox(const std::string& text, int style, const std::string& title) override {
        shown.push_back({text, style, title});
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        return DefaultAnswer(style);
    }
    // Input boxes are recorded with the style kInputBox, masked ones with
    // kMaskedInputBox.
    static constexpr int kInputBox = -1, kMaskedInputBox = -2;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override {
        return Input(prompt, title, kInputBox);
    }
    std::string InputBoxMasked(const std::string& prompt, const std::string& title,
                               const std::string& defaultText) override {
        return Input(prompt, title, kMaskedInputBox);
    }
    void Beep() override { ++beeps; }

    // The answer a user gets by pressing Enter in a box of that style.
    static int DefaultAnswer(int style) {
        int buttons = style & 7;
        int def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
        static const int sets[6][3] = {{vbOK, vbOK, vbOK},           {vbOK, vbCancel, vbCancel},
                                       {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
                                       {vbYes, vbNo, vbNo},          {vbRetry, vbCancel, vbCancel}};
        return buttons < 6 ? sets[buttons][def] : vbOK;
    }

private:
    std::string Input(const std::string& prompt, const std::string& title, int kind) {
        shown.push_back({prompt, kind, title});
        if (inputs.empty()) return {};
        std::string s = inputs.front();
        inputs.pop_front();
        return s;
    }
};

} // namespace platform
