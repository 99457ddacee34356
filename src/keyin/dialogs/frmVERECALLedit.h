#pragma once
// The editor of a stored element: opened from the 3-D view on the element
// last picked, it shows the element by its number in element memory (or a
// record of the element stack, for looking only) in the work system and the
// display unit, with the captions of its type. OK writes the edit back to
// the element table, the element's 3-D record and the stack's newest record,
// teaches it and closes; Apply writes the table and the view and stays open.
#include "keyin/RecallEdit.h"
#include "keyin/dialogs/RecallWindow.h"

namespace kernel {
struct KernelState;
}

namespace keyin {

class frmVERECALLedit : public RecallWindow {
    Q_OBJECT
public:
    struct Hooks : RecallHooks {
        // The system's decimal mark of the fields.
        std::function<char()> DecimalMark;
        // The element chosen in the 3-D view (its last pick).
        std::function<int16_t()> EditElemIdx;
        // Shows why an edit was not written (a message box).
        std::function<void(const std::string&)> Refuse;
    };
    frmVERECALLedit(kernel::KernelState& ks, ElementEditHost& host, Hooks hooks,
                    QWidget* parent = nullptr);

    // The shown values DD are typed over; Command3D[11] reverses a direction.
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel
    QPushButton* Command4 = nullptr; // Apply
    QLabel* lblStatus = nullptr;     // why a number looked nothing up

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
