#pragma once
// The editor of a stored element: opened from the 3-D view on the element
// last picked, it shows the element by its number in element memory (or a
// record of the element stack, for looking only) in the work system and the
// display unit, with the captions of its type. OK writes the edit back to
// the element table, the element's 3-D record and the stack's newest record,
// teaches it and closes; Apply writes the table and the view and stays open.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "kernel/ElementMemory.h"
#include "keyin/RecallDisplay.h"
#include "keyin/RecallEdit.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kernel {
struct KernelState;
}

namespace keyin {

class frmVERECALLedit : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<std::string(int16_t)> msg;
        // The row of an element number 1..1000 (nullopt: none, or the file
        // cannot be read).
        std::function<std::optional<kernel::ElemMemoRecord>(int16_t)> Lookup;
        // The system's decimal mark of the fields.
        std::function<char()> DecimalMark;
        // The element chosen in the 3-D view (its last pick).
        std::function<int16_t()> EditElemIdx;
        // Shows why an edit was not written (a message box).
        std::function<void(const std::string&)> Refuse;
        // The warning beep (the system's when not set).
        std::function<void()> Beep;
    };
    frmVERECALLedit(kernel::KernelState& ks, ElementEditHost& host, Hooks hooks,
                    QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr; // the number to look up
    QLineEdit* Text2 = nullptr; // number of the element shown
    QLineEdit* Text3 = nullptr; // its type code; empty when none shows
    QLabel* ElementName = nullptr;
    std::array<QLabel*, 12> TD{};             // captions
    std::array<QLineEdit*, 12> DD{};          // the shown, editable values
    std::array<QLineEdit*, 12> D{};           // the stored values (hidden)
    std::array<QPushButton*, 13> Command3D{}; // [1]..[10] digits, [11] reverse, [12] clear
    QRadioButton* Option3D1 = nullptr;        // element number
    QRadioButton* Option3D2 = nullptr;        // element stack
    QToolButton* Data1Prev = nullptr;         // the element table's row steps
    QToolButton* Data1Next = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel
    QPushButton* Command4 = nullptr; // Apply
    QLabel* lblStatus = nullptr;     // why a number looked nothing up
    RecallValueLabels Labels;

    // A digit key of the keypad was pressed since the last activation.
    bool KeypadUsed = false;
    // The search of the last lookup, "ADDRESSNO =" and the number.
    std::string SearchCondition;

    // Each opening: the element chosen in the view is looked up.
    void Form_Activate();
    void Text1_Change();
    void Text2_Change();
    void Command1_Click();
    void Command4_Click();
    void Command3D11_Click();
    // The element table's row moved: the number box follows it when the
    // keypad was used, else keeps the element chosen in the view.
    void Data1_Reposition();

private:
    bool FromStack() const;
    void ShowElement(const std::string& number, const std::string& type,
                     const std::array<float, 12>& values, RecallSource source);
    void ClearShown();
    void LockDigits(bool lock);
    void OptionChanged();
    void Step(int by);
    void SetStatus(int16_t msgNo);
    // OK and Apply: the fields converted and written; true when written.
    bool WriteBack(EditButton button);
    std::string Msg(int16_t n) const;

    kernel::KernelState& ks_;
    ElementEditHost& host_;
    Hooks hooks_;
};

} // namespace keyin
