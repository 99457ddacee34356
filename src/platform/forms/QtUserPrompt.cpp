/*
 * Translates style flags into Qt message boxes and the closing button back into a runtime answer.
 * Each button carries its answer as a property, set when the box is built and read by AnswerOf
 * after it closes, so the two must agree on the property name. Input boxes share one builder and
 * differ only in how the typed text is echoed.
 */
#include "platform/forms/QtUserPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <vector>

namespace platform::forms {
namespace {

const char* const kAnswer = "vbAnswer";

struct ButtonSpec {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonSpec> buttonsOf(int style) {
    using B = QMessageBox;
    // The low three bits hold the button set, so icon and default button flags do not disturb the
    // choice. A value not listed gets a lone OK button.
    switch (style & 7) {
    case vbOKCancel:
        return {{B::Ok, vbOK}, {B::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}};
    case vbYesNo:
        return {{B::Yes, vbYes}, {B::No, vbNo}};
    case vbRetryCancel:
        return {{B::Retry, vbRetry}, {B::Cancel, vbCancel}};
    default:
        return {{B::Ok, vbOK}};
    }
}

QMessageBox::Icon iconOf(int style) {
    // These bits hold one icon value, not separate flags, so they are compared as a whole.
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Texts built with CR LF line ends show one line break each.
QString plainLines(const std::string& text) {
    QString s = QString::fromStdString(text);
    // The pair goes first: were single CRs replaced before it, "a\r\nb" would become "a\n\nb" and
    // show an empty line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace

QtUserPrompt::QtUserPrompt(std::string programTitle, QWidget* parent)
    : programTitle_(std::move(programTitle)), parent_(parent) {}

QString QtUserPrompt::titleOr(const std::string& title) const {
    return QString::fromStdString(title.empty() ? programTitle_ : title);
}

std::unique_ptr<QMessageBox> QtUserPrompt::BuildMessageBox(const std::string& text, int style,
                                                           const std::string& title) const {
    auto box = std::make_unique<QMessageBox>(parent_);
    box->setWindowTitle(titleOr(title));
    // Plain text: a message that quotes a file name or a typed text must not
    // be taken for markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(plainLines(text));
    box->setIcon(iconOf(style));
    std::vector<QPushButton*> buttons;
    QPushButton* escape = nullptr;
    for (const ButtonSpec& choice : buttonsOf(style)) {
        QPushButton* b = box->addButton(choice.button);
        b->setProperty(kAnswer, choice.answer);
        buttons.push_back(b);
        // Cancel takes the escape role even after No has had it, as with vbYesNoCancel; No keeps
        // it with vbYesNo. Abort, Retry and Ignore leave it null.
        if (choice.answer == vbCancel || (choice.answer == vbNo && !escape)) escape = b;
    }
    // With a single button, closing the box can only mean that button.
    if (buttons.size() == 1) escape = buttons.front();
    // The preselected button; a flag past the last button selects the last.
    size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    // vbOKCancel with vbDefaultButton3 gives index 2 for two buttons, which becomes 1, the Cancel
    // button.
    if (def >= buttons.size()) def = buttons.size() - 1;
    box->setDefaultButton(buttons[def]);
    if (escape) box->setEscapeButton(escape);
    return box;
}

// Expects a box from BuildMessageBox, since the answers are read from the property set there.
int QtUserPrompt::AnswerOf(const QMessageBox& box) {
    if (QAbstractButton* clicked = box.clickedButton()) {
        QVariant a = clicked->property(kAnswer);
        if (a.isValid()) return a.toInt();
    }
    // No button was clicked, so the escape button's answer stands in; a box without one answers
    // vbCancel.
    if (QAbstractButton* esc = box.escapeButton()) return esc->property(kAnswer).toInt();
    return vbCancel;
}

int QtUserPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
    auto box = BuildMessageBox(text, style, title);
    box->exec();
    // The box must still exist here, because its buttons hold the answer.
    return AnswerOf(*box);
}

std::unique_ptr<QInputDialog> QtUserPrompt::BuildInputBox(const std::string& prompt,
                                                          const std::string& title,
                                                          const std::string& defaultText) const {
    auto dlg = std::make_unique<QInputDialog>(parent_);
    dlg->setInputMode(QInputDialog::TextInput);
    dlg->setWindowTitle(titleOr(title));
    dlg->setLabelText(plainLines(prompt));
    dlg->setTextValue(QString::fromStdString(defaultText));
    return dlg;
}

std::string QtUserPrompt::InputBox(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
    auto dlg = BuildInputBox(prompt, title, defaultText);
    // Cancel gives an empty string, the same as OK on an emptied field, so a caller cannot tell
    // the two apart.
    if (dlg->exec() != QDialog::Accepted) return {};
    return dlg->textValue().toStdString();
}

std::string QtUserPrompt::InputBoxMasked(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
    auto dlg = BuildInputBox(prompt, title, defaultText);
    // Only the display is masked; the default text and the result are handled as in InputBox.
    dlg->setTextEchoMode(QLineEdit::Password);
    if (dlg->exec() != QDialog::Accepted) return {};
    return dlg->textValue().toStdString();
}

void QtUserPrompt::Beep() {
    QApplication::beep();
}

} // namespace platform::forms
