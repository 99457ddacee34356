#pragma once
// The output-item panel: for the armed command, the point count and the
// result items the report prints. The 49 item boxes mirror the command
// cycle's MeasuPanelState (a tick is written at once, so the report of the
// running command reads what the operator ticked); a box is enabled only
// when the armed command offers its item. OK takes the count into the
// command and stores the choice under the command's key of [SETMEASU]; OK
// and save also drops the copy that the main window's toolbar would write
// back.
#include <QWidget>
#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QFrame;

namespace measuring {
class CommandCycle;
}

namespace dialogs {

class frmVEMEASU : public QWidget {
    Q_OBJECT
public:
    explicit frmVEMEASU(measuring::CommandCycle& cycle, QWidget* parent = nullptr);
    ~frmVEMEASU() override;

    // Box captions by box number (1..49).
    static const char* Caption(int box);
    // The controls take the cycle's state: ticks, enabled items, value
    // fields, option and count. Runs after every change of the cycle.
    void Load();
    // Runs each time the panel becomes the active window: the shown count is
    // the command's, the count row follows the fixed-count mode, and the
    // stored choice is kept in PendingMeasuSet for the toolbar's restore.
    void Form_Activate();
    // OK and OK and save.
    void Command35_Click();
    void Command1_Click();

    // The [SETMEASU] key of the armed command ("146" for the arc's circle
    // variant).
    std::string SettingsKey() const;

    // The application's help file (the help-file setting); HELP and F1 on an
    // item open it in the program's help viewer, at the contents or at the
    // item's caption.
    void SetHelpFile(std::string name);
    void ShowItemHelp(const std::string& keyword);
    QPushButton* Command2 = nullptr; // HELP

    QCheckBox* Check3D(int box) const { return boxes_.at(static_cast<size_t>(box)); }
    QLabel* Panel3D1 = nullptr;               // the point count
    QFrame* Panel3D3 = nullptr;               // the keypad
    QPushButton* Command35 = nullptr;         // OK
    QPushButton* Command1 = nullptr;          // OK and save
    std::array<QPushButton*, 13> Command3D{}; // keypad keys 1..10 and 12 at their numbers

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Confirm();
    void ApplyHRule();
    void BuildKeypad();
    std::string* ValueText(int box) const;
    QLineEdit* ValueField(int box) const;

    measuring::CommandCycle& cycle_;
    std::array<QCheckBox*, 50> boxes_{};
    std::array<QLineEdit*, 6> valueFields_{}; // TxtP, TxtV, TxtN, TxtPA, TxtVT, TxtNN
    QRadioButton *OptPL = nullptr, *OptMin = nullptr, *OptMax = nullptr, *OptAvg = nullptr;
    QLabel *Panel3D2 = nullptr, *Panel3D4 = nullptr;
    int listener_ = 0;
    bool loading_ = false;
    std::string helpFile_;
};

} // namespace dialogs
