#pragma once
// The message boxes, input boxes and beep of platform::UserPrompt on Qt
// widgets. A box without a title of its own carries the program title; the
// button set, icon and preselected button come from the style flags
// (vbYesNo + vbQuestion + vbDefaultButton2 ...), and the answer is the
// runtime's (vbYes, vbNo ...). Texts are shown as plain text, line ends
// CR LF or LF alike.
#include <QInputDialog>
#include <QMessageBox>
#include <memory>
#include <string>

#include "platform/prompt/UserPrompt.h"

namespace platform::forms {

class QtUserPrompt : public UserPrompt {
public:
    explicit QtUserPrompt(std::string programTitle = "Tav25D", QWidget* parent = nullptr);

    int MsgBox(const std::string& text, int style = vbOKOnly,
               const std::string& title = {}) override;
    std::string InputBox(const std::string& prompt, const std::string& title = {},
                         const std::string& defaultText = {}) override;
    std::string InputBoxMasked(const std::string& prompt, const std::string& title = {},
                               const std::string& defaultText = {}) override;
    void Beep() override;

    void SetParent(QWidget* parent) { parent_ = parent; }

    // The boxes as MsgBox and InputBox show them, built but not shown.
    std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& text, int style,
                                                 const std::string& title) const;
    std::unique_ptr<QInputDialog> BuildInputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) const;
    // The runtime's answer for the button that closed `box`; a box closed
    // without a button answers as its Cancel (or No, or only) button would.
    static int AnswerOf(const QMessageBox& box);

private:
    QString titleOr(const std::string& title) const;

    std::string programTitle_;
    QWidget* parent_;
};

} // namespace platform::forms
