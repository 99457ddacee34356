#pragma once
// The circle recall dialog of the image-origin command: the element numbers
// of one circle measured with the touch probe and the same circle measured
// in the camera image, each looked up as it is typed and shown with its
// centre in work coordinates and its diameter in the display unit. OK takes
// the two numbers; the command recalls the elements itself.
#include <optional>

#include "dialogs/DialogParts.h"
#include "kernel/ElementMemory.h"
#include "keyin/RecallDisplay.h"

namespace kernel {
struct KernelState;
}

namespace keyin {

class frmRecallCircle : public QDialog {
    Q_OBJECT
public:
    struct Hooks : dialogs::DialogHooks {
        std::string appTitle;
        std::function<std::optional<kernel::ElemMemoRecord>(int16_t)> Lookup;
        std::function<RecallFormat()> Format;
    };
    frmRecallCircle(kernel::KernelState& ks, Hooks hooks, QWidget* parent = nullptr);

    // Index 0 the probe circle, 1 the image circle.
    std::array<QLineEdit*, 2> txtNo{}, txtX{}, txtY{}, txtZ{}, txtD{};
    QPushButton* scmdOK = nullptr;
    QPushButton* scmdCancel = nullptr;
    // True after an OK with both numbers in range; false after Cancel.
    bool OkCancel = false;

    void txtNo_Change(int i);
    void scmdOK_Click();
    void reject() override;

private:
    void Empty(int i);
    kernel::KernelState& ks_;
    Hooks hooks_;
};

} // namespace keyin
