#pragma once
// The store and recall dialogs of the work system: an address number typed
// on their keypad or the keyboard, OK stores (or recalls) it through the
// coordinate-system table.
#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "coordsys/Alignment.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace coordsys {

class CoordAddressDialog : public QDialog {
public:
    enum class Mode { Store, Recall };
    // `ok` runs the store or the recall for the typed text; true when done.
    // `shown` gives the system the boxes show: the store's the work system
    // at activation, the recall's the row of the number being typed (none
    // when the number has no row).
    using Shown = std::function<std::optional<Frame>(const std::string& typed)>;
    CoordAddressDialog(Mode mode, std::function<std::string(int16_t)> msg,
                       std::function<bool(const std::string&)> ok, Shown shown,
                       QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;    // OK
    QPushButton* Command2 = nullptr;    // Cancel
    QPushButton* Command3D12 = nullptr; // Clear
    QPushButton* Digit[10] = {};        // Command3D1 .. Command3D10
    // Text3..Text5 origin X, Y, Z; Text6..Text8 Z axis; Text9..Text11 X axis.
    std::array<QLineEdit*, 9> Values{};

    // The unit the origin boxes show, named beside them ("mm", "inch").
    void SetLengthUnit(const std::string& unit);
    // Empty number box, keys usable: each time the dialog comes up.
    void Form_Activate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Text1_Change();
    void EnableKeys(bool on);
    void ShowFrame(const std::optional<Frame>& f);
    void Command1_Click();
    Mode mode_;
    std::function<bool(const std::string&)> ok_;
    Shown shown_;
    QLabel* origin_ = nullptr;
};

} // namespace coordsys
