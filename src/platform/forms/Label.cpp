/*
 * Turns caption writes into change events; the text views end in the QString overload, where the
 * comparison and the signal are.
 */
#include "platform/forms/Label.h"

#include "platform/basic/Basic.h"

namespace platform::forms {

Label::Label(QWidget* parent) : QLabel(parent) {}
Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

std::string Label::Caption() const {
    return text().toStdString();
}

void Label::SetCaption(std::string_view caption) {
    SetCaption(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void Label::SetCaption(const QString& caption) {
    if (caption == text()) return;
    // The text is stored first, so a handler that reads Caption() sees the new value.
    setText(caption);
    emit Change();
}

} // namespace platform::forms
