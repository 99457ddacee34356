#pragma once
// The element recall dialog: an element is named by its number in element
// memory or by its position on the element stack, shown in the work system
// and the display unit with its captions, and OK hands it to the armed
// command as its next input, exactly as a measured element; the stack key
// gives every remaining input the newest elements. It is also the recall's
// host: the recall reads the element it shows.
#include "kernel/Recall.h"
#include "keyin/dialogs/RecallWindow.h"

namespace kernel {
struct KernelState;
}

namespace keyin {

class frmVERECALL : public RecallWindow, public kernel::RecallHost {
    Q_OBJECT
public:
    struct Hooks : RecallHooks {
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
        // The stack key met an empty stack record: tells the operator.
        std::function<void()> StackEmpty;
        // What the armed command waits for and what the element stack
        // holds, in words.
        std::function<std::string()> Words;
    };
    frmVERECALL(kernel::KernelState& ks, Hooks hooks, QWidget* parent = nullptr);

    // Command3D[11] is the stack key.
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel
    // What the armed command waits for (or that none waits) and what the
    // element stack holds.
    QLabel* lblWaiting = nullptr;

    // OK and Cancel shown (a command waits for elements) or not (only
    // looking: the stack key is off); the words said anew either way.
    void SetRecallButtons(bool on);
    // The buttons and the words as the armed command and the stack now stand.
    void Refresh();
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
    void OptionChanged();
    // The stack option only while no program is taught.
    void OfferStack();
    void Step(int by);

    kernel::KernelState& ks_;
    Hooks hooks_;
};

} // namespace keyin
