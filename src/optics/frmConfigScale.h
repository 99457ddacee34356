#pragma once
// The lens dialog: in its edit layout a drop-down list of the magnifications
// with a name box and Add, Change, Delete and Exit; in its select layout a
// list with OK and Cancel. The behaviour is LensDialogModel's; the dialog
// shows it and hands it the operator's choices.
#include <QDialog>

#include "optics/LensTable.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace optics {

class frmConfigScale : public QDialog {
    Q_OBJECT
public:
    // Runs the load step of `model` and lays the dialog out by its layout.
    frmConfigScale(LensDialogModel& model, const std::function<std::string(int16_t)>& msg,
                   QWidget* parent = nullptr);

    // Before showing: the editing buttons of the edit layout.
    void SetEditing(bool enabled);

    QComboBox* cboMag;
    QLabel* lblMagCurrent;
    QLineEdit* txtMag;
    QLabel* lblMag;
    QPushButton *cmdAdd, *cmdChange, *cmdExit, *cmdDelete;
    QListWidget* lstMag;
    QLineEdit* txtSelectMag;
    QPushButton *cmdOK, *cmdCancel;
    QLabel* lblNCNT;
    QLabel* splNCNT;

private:
    void Run(void (LensDialogModel::*action)());
    void Show();

    LensDialogModel& m_;
};

} // namespace optics
