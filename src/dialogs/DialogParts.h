#pragma once
// What the small measuring dialogs share: the hooks the program around them
// hands every one (the message catalogue's texts by number and the prompt
// that shows a refusal), the controls their headers name, and the sunken
// caption panel their grids are built of.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace platform {
class UserPrompt;
}

namespace dialogs {

// Message text by number (the catalogue's GetMsgText).
using MessageText = std::function<std::string(int16_t)>;

struct DialogHooks {
    MessageText msg;
    platform::UserPrompt* prompt = nullptr;

    // Message n; empty without a catalogue.
    std::string Msg(int16_t n) const;
    // The same as a caption.
    QString Text(int16_t n) const;
    // Message n in an exclamation box titled "Error"; nothing without a
    // prompt and a catalogue.
    void Refuse(int16_t n) const;
    // Message n in a box of `style` under `title`; nothing without a prompt.
    void Tell(int16_t n, int style, const std::string& title) const;
};

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The catalogue's font family (message 2) on `dialog`'s font.
void UseCatalogueFont(QWidget* dialog, const MessageText& msg);

// A caption on a sunken panel, named `name` (none when null).
QLabel* SunkenPanel(QWidget* parent, const char* name, const QString& text);

// The number box of the keypad dialogs: the frame "Frame7" with the caption
// "Label2" over the box "Text1" (`rows` takes more below them), below
// `layout`'s content.
struct EntryFrame {
    QGroupBox* frame;
    QLabel* caption;
    QLineEdit* text;
    QVBoxLayout* rows;
};
EntryFrame AddEntryFrame(QWidget* dialog, QBoxLayout* layout, const QString& title,
                         const QString& caption);

} // namespace dialogs
