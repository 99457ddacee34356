#pragma once
// The system settings: decimals of result values, display unit, angle
// format and the counting direction of each axis. Its options are live: the
// unit and angle options switch the counter and measuring windows at once
// (mirrored both ways), the direction options set the signs of the axis
// factors. OK stores the choices and hides the dialog.
#include <QDialog>
#include <cstdint>

class QRadioButton;
class QPushButton;

namespace config {

class ConfigHost;

class frmVESYSST : public QDialog {
    Q_OBJECT
public:
    explicit frmVESYSST(ConfigHost& host, QWidget* parent = nullptr);

    QRadioButton *Option1, *Option2;                      // mm, inch
    QRadioButton *Option12, *Option3, *Option4, *Option5; // 2..5 decimals
    QRadioButton *Option6, *Option7;                      // degrees, D.M.S.
    QRadioButton *Option8, *Option9;                      // X normal, reversed
    QRadioButton *Option14, *Option15;                    // Y
    QRadioButton *Option10, *Option11;                    // Z
    QPushButton* Command4 = nullptr;                      // OK

    // Mirrors of the other windows: select without running the option's
    // effect again.
    void ShowUnit(bool inch);
    void ShowAngle(bool dms);
    void ShowDecimals(int decimals);
    // The stored choices, at start-up (directions set the factors' signs).
    void LoadStored();

    void Form_Activate();
    void Command4_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SetDirection(int axis, bool reversed);
    ConfigHost& host_;
    bool mirroring_ = false;
};

} // namespace config
