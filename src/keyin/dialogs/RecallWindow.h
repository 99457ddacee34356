#pragma once
// What the element recall dialog and the element editor have in common: the
// number typed (by keyboard or keypad, for element memory or the element
// stack), the element on view with its number, type and name, its twelve
// values with their captions by type, and the stored values behind them.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/DialogParts.h"
#include "kernel/ElementMemory.h"
#include "keyin/RecallDisplay.h"

class QGridLayout;
class QRadioButton;
class QToolButton;

namespace keyin {

// What both windows are handed.
struct RecallHooks {
    dialogs::MessageText msg;
    // The row of an element number 1..1000 (nullopt: none, or the file
    // cannot be read).
    std::function<std::optional<kernel::ElemMemoRecord>(int16_t)> Lookup;
    // The warning beep (the system's when not set).
    std::function<void()> Beep;
};

class RecallWindow : public QDialog {
    Q_OBJECT
public:
    QLineEdit* Text1 = nullptr; // the number typed
    QLineEdit* Text2 = nullptr; // number of the element shown
    QLineEdit* Text3 = nullptr; // its type code; empty when none shows
    QLabel* ElementName = nullptr;
    std::array<QLabel*, 12> TD{};             // captions
    std::array<QLineEdit*, 12> DD{};          // the values as shown
    std::array<QLineEdit*, 12> D{};           // stored values of the element shown (hidden)
    std::array<QPushButton*, 13> Command3D{}; // [1]..[10] digits, [11] the window's own key,
                                              // [12] clear
    QRadioButton* Option3D1 = nullptr;        // element memory
    QRadioButton* Option3D2 = nullptr;        // element stack
    QToolButton* Data1Prev = nullptr;         // the element table's row steps
    QToolButton* Data1Next = nullptr;
    RecallValueLabels Labels;

protected:
    explicit RecallWindow(QWidget* parent) : QDialog(parent) {}

    // How the values are offered: for reading, or for typing over (the
    // captions then stand on raised panels).
    enum class Values { ReadOnly, Editable };
    // The twelve value fields into `grid`, `perColumn` of them a column.
    void AddValueFields(QGridLayout* grid, int perColumn, Values kind);
    // The two options (element memory checked) on `parent`.
    void AddSourceOptions(QWidget* parent, const QString& memory, const QString& stack);
    // The captions and the name for `type`, the unused fields hidden.
    void ShowCaptions(const std::string& type, const dialogs::MessageText& msg);
    // The captions of Labels on the fields, the unused ones hidden.
    void ApplyLabels();
    // The stored values, and the shown ones as `texts` gives them; when the
    // work axes cannot be turned the shown values stay empty.
    void ShowValues(const std::array<float, 12>& stored,
                    const std::function<std::array<std::string, 12>()>& texts);
    // The ten digit keys off (a number beyond the range) or on again.
    void LockDigits(bool lock);
};

} // namespace keyin
