#pragma once
// The prompt the tests install: records every box and answers from a queue.
#include <deque>
#include <string>
#include <vector>

#include "platform/prompt/UserPrompt.h"

namespace platform {

// Answers from the queue, or when it is empty with the default answer of the
// box's style: OK, or the preselected button.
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
