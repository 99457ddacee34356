#pragma once
// Message boxes, input boxes and the beep on the screen, titled with the
// program title when the caller names none.
#include <QWidget>
#include <string>

#include "platform/prompt/UserPrompt.h"

namespace app {

class AppPrompt : public platform::UserPrompt {
public:
    explicit AppPrompt(std::string defaultTitle) : title_(std::move(defaultTitle)) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    int MsgBox(const std::string& text, int style, const std::string& title) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    void Beep() override;

private:
    std::string title_;
    QWidget* parent_ = nullptr;
};

} // namespace app
