#pragma once
// The tolerance dialog of one judged output item: the item name and its
// measured value shown, nominal, upper and lower deviation typed. OK judges
// the values (JudgeTolerance) and closes. The values live in the kernel's
// TolDialogState, so a replay or a test answers without the window.
#include <QDialog>

#include "kernel/Tolerance.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dialogs {

// OK of the dialog on its state: judges and returns whether all three
// boxes held a value (the result line is written either way).
bool TolDialogOk(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings);

class frmVETOLIN : public QDialog {
    Q_OBJECT
public:
    frmVETOLIN(kernel::TolDialogState& state, kernel::ToleranceSettings settings,
               QWidget* parent = nullptr);

    QLabel* pnl3dMeasuName = nullptr;
    QLabel* txtMeasuValue = nullptr;
    QLineEdit* txtNominal = nullptr;
    QLineEdit* UpperTol = nullptr;
    QLineEdit* LowerTol = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void Ok();
    kernel::TolDialogState& state_;
    kernel::ToleranceSettings settings_;
};

} // namespace dialogs
