/*
 * Supplies the small dialogs with texts, message boxes and shared controls; the hooks may be left
 * empty, so a dialog can still be built without a catalogue or a prompt.
 */
#include "dialogs/DialogParts.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"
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

// Calls msg directly for both texts, so it needs the catalogue as well as the prompt; calling an
// empty std::function would throw.
void DialogHooks::Refuse(int16_t n) const {
    if (prompt && msg) prompt->MsgBox(msg(n), platform::vbExclamation, msg(kMsgErrorTitle));
}

// Goes through Msg, so without a catalogue the box still appears, with an empty text.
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
    // Constructing the layout on the frame installs it there, so rows a caller adds later also
    // appear inside the frame.
    e.rows = new QVBoxLayout(e.frame);
    e.caption = platform::forms::Named<QLabel>("Label2", caption, e.frame);
    e.text = platform::forms::Named<QLineEdit>("Text1", e.frame);
    e.rows->addWidget(e.caption);
    e.rows->addWidget(e.text);
    layout->addWidget(e.frame);
    return e;
}

} // namespace dialogs
