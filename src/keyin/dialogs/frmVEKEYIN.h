#pragma once
// The key-in dialog: X, Y, Z and up to eight value fields of an element typed
// by its values, an on-screen keypad that writes into the current field, OK
// and Cancel. Laid out per element kind before it is shown; its OK hands the
// texts to the key-in command, which tests them and keeps the dialog open
// while a needed field holds no number.
#include <QLabel>

#include "dialogs/DialogParts.h"
#include "keyin/Keyin.h"

namespace keyin {

// A caption panel of a field: a click selects and clears its field; drawn
// flat while the mouse button is held on it.
class CaptionPanel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionPanel(const QString& text, QWidget* parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmVEKEYIN : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        dialogs::MessageText msg;
        // The decimal mark of the settings ([SYSTEM] DecimalMark).
        std::function<char()> decimalMark;
        // OK with the eleven texts (X, Y, Z, txt8..txt15): true when the
        // key-in took them and the dialog may close.
        std::function<bool(const std::array<std::string, kFieldCount>& texts)> ok;
        // Cancel (also closing the window by its frame or Escape).
        std::function<void()> cancel;
    };
    frmVEKEYIN(KeyinState& state, Hooks hooks, QWidget* parent = nullptr);

    // Value fields and their caption panels for KeyinElemType.
    void LayoutKeyinDialog();
    // Empties the fields, makes X current, sets the captions, the prompt and
    // the tool tips for the command code.
    void Form_Activate(const std::string& code);
    // Appends to the current value field (fields 4..11 only).
    void textDisp(const std::string& text);

    QLineEdit* txtXaxisValue = nullptr;
    QLineEdit* txtYaxisValue = nullptr;
    QLineEdit* txtZaxisValue = nullptr;
    // All eleven fields in order, and their caption panels (Panel3D3,
    // Panel3D5, Panel3D7, Panel3D8..Panel3D15).
    std::array<QLineEdit*, kFieldCount> Fields{};
    std::array<CaptionPanel*, kFieldCount> Captions{};
    QLabel* Panel3D4 = nullptr;               // the prompt
    std::array<QPushButton*, 15> Command3D{}; // keypad, [1]..[14]
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Cancel
    int16_t KeyinCurField = 1;                // 1..11

    void Command1_Click();
    void Command2_Click();
    void reject() override;
    // Field `n` (1..11) becomes the current one, its text kept.
    void FocusField(int n) { SelectField(n, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Key(const std::string& ch);
    void SelectField(int n, bool clear);

    KeyinState& s_;
    Hooks hooks_;
};

} // namespace keyin
