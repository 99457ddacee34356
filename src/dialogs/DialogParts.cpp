#include "dialogs/DialogParts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/forms/CatalogueFont.h"
#include "platform/prompt/UserPrompt.h"

namespace dialogs {

namespace {
constexpr int16_t kMsgErrorTitle = 362; // "Error"
} // namespace

std::string DialogHooks::Msg(int16_t n) const {
    return msg ? msg(n) : std::string();
}

QString DialogHooks::Text(int16_t n) const {
    return Q(Msg(n));
}

void DialogHooks::Refuse(int16_t n) const {
    if (prompt && msg) prompt->MsgBox(msg(n), platform::vbExclamation, msg(kMsgErrorTitle));
}

void DialogHooks::Tell(int16_t n, int style, const std::string& title) const {
    if (prompt) prompt->MsgBox(Msg(n), style, title);
}

void UseCatalogueFont(QWidget* dialog, const MessageText& msg) {
    QFont f = dialog->font();
    platform::forms::SetCatalogueFamily(f, Q(msg ? msg(2) : std::string()));
    dialog->setFont(f);
}

QLabel* SunkenPanel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

EntryFrame AddEntryFrame(QWidget* dialog, QBoxLayout* layout, const QString& title,
                         const QString& caption) {
    EntryFrame e{new QGroupBox(title, dialog), nullptr, nullptr, nullptr};
    e.frame->setObjectName("Frame7");
    e.rows = new QVBoxLayout(e.frame);
    e.caption = new QLabel(caption, e.frame);
    e.caption->setObjectName("Label2");
    e.text = new QLineEdit(e.frame);
    e.text->setObjectName("Text1");
    e.rows->addWidget(e.caption);
    e.rows->addWidget(e.text);
    layout->addWidget(e.frame);
    return e;
}

} // namespace dialogs
