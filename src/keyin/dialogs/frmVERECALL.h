#pragma once
// The element recall dialog: an element is named by its number in element
// memory or by its position on the element stack, shown in the work system
// and the display unit with its captions, and OK hands it to the armed
// command as its next input, exactly as a measured element; the stack key
// gives every remaining input the newest elements. It is also the recall's
// host: the recall reads the element it shows.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "kernel/ElementMemory.h"
#include "kernel/Recall.h"
#include "keyin/RecallDisplay.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kernel {
struct KernelState;
}

namespace keyin {

class frmVERECALL : public QDialog, public kernel::RecallHost {
    Q_OBJECT
public:
    struct Hooks {
        std::function<std::string(int16_t)> msg;
        // The row of an element number 1..1000 (nullopt: none, or the file
        // cannot be read).
        std::function<std::optional<kernel::ElemMemoRecord>(int16_t)> Lookup;
        std::function<RecallFormat()> Format;
        // The armed command's remaining inputs (the measuring window's
        // panel) and writing them (the label's change may finish it).
        std::function<int16_t()> Remaining;
        std::function<void(int16_t)> SetRemaining;
        std::function<void()> ClearProbeTouched;
        // The element selected in the 3-D view, and its redraw.
        std::function<void(int16_t)> SelectGraph;
        std::function<void()> ReDraw;
        // While teaching the stack option is not offered: a stack position
        // would be taught, and replayed, as an element number.
        std::function<bool()> Teaching;
        // The warning beep (the system's when not set).
        std::function<void()> Beep;
    };
    frmVERECALL(kernel::KernelState& ks, Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;      // the number typed
    QLineEdit* Text2 = nullptr;      // number of the element shown
    QLineEdit* Text3 = nullptr;      // its type code; empty when none shows
    std::array<QLineEdit*, 12> D{};  // stored values of the element shown (hidden)
    std::array<QLineEdit*, 12> DD{}; // the values as shown
    std::array<QLabel*, 12> TD{};    // their captions
    QLabel* ElementName = nullptr;
    std::array<QPushButton*, 13> Command3D{}; // [1]..[10] digits, [11] stack key, [12] clear
    QPushButton* Command1 = nullptr;          // OK
    QPushButton* Command2 = nullptr;          // Cancel
    QLabel* lblNoCommand = nullptr;           // shown instead of OK and Cancel
    QRadioButton* Option3D1 = nullptr;        // element memory
    QRadioButton* Option3D2 = nullptr;        // element stack
    QToolButton* Data1Prev = nullptr;         // the element table's row steps
    QToolButton* Data1Next = nullptr;
    RecallValueLabels Labels;

    // OK and Cancel shown (a command waits for elements) or not (only
    // looking: the stack key is off and a line says why).
    void SetRecallButtons(bool on);
    bool FromMemory() const;
    // Empties the number, disables OK (each showing).
    void Form_Activate();
    void Text1_Change();
    void Command1_Click();
    void Command3D11_Click();

    // --- kernel::RecallHost
    int16_t RemainingCount() override;
    void SetRemainingCount(int16_t count) override;
    void ClearProbeTouched() override;
    bool DialogFromMemory() override { return FromMemory(); }
    std::string DialogStackNoText() override;
    std::string DialogElemNoText() override;
    std::string DialogTypeText() override;
    std::array<std::string, 12> DialogValueTexts() override;
    void UnloadRecallDialog() override;
    int16_t SelectedGraphElem() override { return 0; }
    bool GraphElem(int16_t, int16_t&, std::array<float, 12>&) override { return false; }
    void ReDrawDx7() override;

protected:
    void showEvent(QShowEvent* e) override;
    // Coming back to the dialog (after teaching was switched on, or a
    // command armed or ended elsewhere) offers what now holds.
    void changeEvent(QEvent* e) override;

private:
    void Show(const std::string& number, const std::string& type,
              const std::array<float, 12>& values, RecallSource source);
    void ClearShown();
    void ApplyLabels();
    void LockDigits(bool lock);
    void OptionChanged();
    // The stack option only while no program is taught.
    void OfferStack();
    void Step(int by);

    kernel::KernelState& ks_;
    Hooks hooks_;
};

} // namespace keyin
