#pragma once
// The element recall dialog: an element number typed into Text1 is looked
// up in element memory (its number, type and twelve values shown), or with
// the stack option a position of the element stack is named; OK recalls it
// into the armed command, "newest" takes the newest element, "all newest"
// fills every remaining input from the newest elements.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace partprogram {

struct RecallDialogHooks {
    std::function<std::string(int16_t)> msg;
    // The element memory row of a number 1..1000: its type and D1..D12 in
    // millimetres; nullopt when the number has no row.
    struct Row {
        std::string type;
        std::array<float, 12> d{};
    };
    std::function<std::optional<Row>(int16_t)> Lookup;
    // Recall with the mode (1 the element shown, 2 newest, 3 all newest).
    std::function<void(int16_t mode)> Recall;
    // Remaining inputs of the armed command and its count.
    std::function<int32_t()> Remaining;
    std::function<int32_t()> Count;
};

class frmVERECALL : public QDialog {
    Q_OBJECT
public:
    explicit frmVERECALL(RecallDialogHooks hooks, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;         // element number, or stack position
    QLabel* Text2 = nullptr;            // element number found
    QLabel* Text3 = nullptr;            // its type
    std::array<QLabel*, 12> D{};        // D1..D12 of the element found
    QRadioButton* optElem = nullptr;    // element memory
    QRadioButton* optStack = nullptr;   // element stack
    QPushButton* Command1 = nullptr;    // OK: recall the element shown
    QPushButton* Command2 = nullptr;    // cancel
    QPushButton* Command3 = nullptr;    // the newest element
    QPushButton* Command3D11 = nullptr; // every remaining input from the newest elements

    // With the buttons that take an element, or only to look elements up.
    void SetRecallButtons(bool on);
    bool FromMemory() const;
    // Looks up the number in Text1 (its change event).
    void Text1_Change();
    void Command1_Click();

private:
    RecallDialogHooks hooks_;
};

} // namespace partprogram
