#pragma once
// The probe-tip number dialog: the number of the tip to work with, typed or
// keyed on its pad; OK makes that tip current. With a motorised probe head
// only tip 30 is taken.
#include "dialogs/DialogParts.h"

namespace keyin {

class frmVEPBNO : public QDialog {
    Q_OBJECT
public:
    struct Hooks : dialogs::DialogHooks {
        std::string appTitle;
        // [Probe] ProbeType: 1 with a motorised probe head.
        std::function<int16_t()> ProbeType;
        // Makes the tip current (offsets, diameter, the measuring window's
        // tip panel and the status bar); false, with its message shown, when
        // the tip cannot be loaded.
        std::function<bool(const std::string& tipText)> LoadTip;
    };
    explicit frmVEPBNO(Hooks hooks, QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 13> SSCommand{}; // [1]..[9] digits, [10] "0", [12] "AC"
    QPushButton* scmdOK = nullptr;
    QPushButton* scmdCancel = nullptr;

    void scmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Text1_Change();
    Hooks hooks_;
};

// The text a tip number must have: a whole number 1..32767.
bool IsTipNumberText(const std::string& text);

} // namespace keyin
