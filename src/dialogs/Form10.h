#pragma once
// The number keypad, modal. NoInputMode 1 sets the measurement number (0 to
// 2000); 4 stores the newest element in element memory under the typed
// number (1 to 1000; the measuring window's number box mirrors the text on
// every change). A number out of range is refused and the dialog stays open.
// Any other mode only closes on OK.
#include "dialogs/DialogParts.h"

class QGroupBox;

namespace dialogs {

struct Form10Hooks : DialogHooks {
    std::function<void(int32_t)> SetMeasuNo;            // mode 1
    std::function<void(const std::string&)> SetMNoText; // mode 4: the element-number box
    std::function<bool()> SaveElemToMemo;               // mode 4: stores record 1 (warns itself)
    std::function<void(int16_t)> SetPrevSelGraphIdx;    // mode 4: the stored element's number
};

class Form10 : public QDialog {
    Q_OBJECT
public:
    Form10(int16_t noInputMode, Form10Hooks hooks, QWidget* parent = nullptr);
    const int16_t NoInputMode;
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 12> cm3DNum{}; // 0..9 digits, 10 ".", 11 clear
    QPushButton* Command1 = nullptr;        // OK
    QPushButton* Command2 = nullptr;        // Cancel

    void cm3DNum_Click(int index);
    // OK: applies the number and closes, or empties the entry and stays open.
    void Command1_Click();

private:
    void Text1_Change();
    void Refuse(int16_t message);
    Form10Hooks hooks_;
};

// A whole number 1 to 1000 (blanks around it allowed).
bool IsMemoryNumber(const std::string& text);

// The element-memory keypad, modeless: stores the newest element under the
// typed number at every OK and stays open; Cancel hides it. The text is
// emptied each time it becomes active; past 1000 the digit keys stay dead
// until the clear key.
class Form15 : public QDialog {
    Q_OBJECT
public:
    explicit Form15(Form10Hooks hooks, QWidget* parent = nullptr);
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 13> Command3D{}; // digit keys 1..10, clear 12
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Cancel
    void Command1_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Form10Hooks hooks_;
};

} // namespace dialogs
