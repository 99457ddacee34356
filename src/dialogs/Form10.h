#pragma once
// The number keypad, modal. NoInputMode 1 sets the measurement number; 4
// stores the newest element in element memory under the typed number (the
// measuring window's number box mirrors the text on every change). Any other
// mode only closes on OK.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class QGroupBox;
class QLabel;

namespace platform {
class UserPrompt;
}

namespace dialogs {

struct Form10Hooks {
    std::function<std::string(int16_t)> msg;
    platform::UserPrompt* prompt = nullptr;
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
    Form10Hooks hooks_;
};

} // namespace dialogs
