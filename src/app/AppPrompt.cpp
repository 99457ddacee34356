/*
 * Turns the program's prompt calls into modal Qt dialogs, converting texts between UTF-8
 * std::string and QString at the border. A message box reads icon, button set and default button
 * out of one style number and hands back the result code paired with the clicked button. Both
 * dialogs block until answered, and both use the stored title when the caller's is empty.
 */
#include "app/AppPrompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace app {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}

int AppPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
    QMessageBox box(parent_);
    box.setWindowTitle(Q(title.empty() ? title_ : title).trimmed());
    // CR LF in message texts: one line break.
    box.setText(Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The icon sits in bits 4 to 6 of the style; with none of the four values the box shows no
    // icon.
    switch (style & 0x70) {
    case platform::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case platform::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case platform::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case platform::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int result;
    };
    // Indexed by the style's low three bits. The order within a set matters: default buttons are
    // picked by position, and the last entry answers for a closed box.
    static const std::vector<Button> kSets[6] = {
        {{QMessageBox::Ok, platform::vbOK}},
        {{QMessageBox::Ok, platform::vbOK}, {QMessageBox::Cancel, platform::vbCancel}},
        {{QMessageBox::Abort, platform::vbAbort}, {QMessageBox::Retry, platform::vbRetry},
         {QMessageBox::Ignore, platform::vbIgnore}},
        {{QMessageBox::Yes, platform::vbYes}, {QMessageBox::No, platform::vbNo},
         {QMessageBox::Cancel, platform::vbCancel}},
        {{QMessageBox::Yes, platform::vbYes}, {QMessageBox::No, platform::vbNo}},
        {{QMessageBox::Retry, platform::vbRetry}, {QMessageBox::Cancel, platform::vbCancel}},
    };
    // Values 6 and 7 have no set and fall back to OK alone, which keeps the index in range.
    const int set = (style & 7) < 6 ? (style & 7) : 0;
    const std::vector<Button>& buttons = kSets[set];
    for (const Button& b : buttons) box.addButton(b.button);
    // Position counted from 0: style 292 (4 + 32 + 256) gives Yes/No, the question icon and
    // position 1, so No is the default.
    const size_t def = (style & platform::vbDefaultButton3) ? 2 : (style & platform::vbDefaultButton2) ? 1 : 0;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Button& b : buttons) {
        if (b.button == clicked) return b.result;
    }
    // Closed with Escape or the close box: the last button's answer (Cancel/No).
    return buttons.back().result;
}

std::string AppPrompt::InputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
    bool ok = false;
    QString s = QInputDialog::getText(parent_, Q(title.empty() ? title_ : title).trimmed(), Q(prompt),
                                      QLineEdit::Normal, Q(defaultText), &ok);
    // Cancel gives an empty string, so callers can't tell it from an empty entry confirmed with
    // OK.
    return ok ? s.toStdString() : std::string();
}

void AppPrompt::Beep() { QApplication::beep(); }

} // namespace app
