#pragma once
// The typed-length dialog of the pixel-scale calibration: the actual length
// of the feature, the length measured in the image and a magnification box,
// with OK and Cancel. What OK computes and stores is the scale command's.
#include <QDialog>

#include "optics/ScaleCommand.h"

class QLineEdit;
class QPushButton;

namespace optics {

class frmSetScale : public QDialog {
    Q_OBJECT
public:
    frmSetScale(ScaleCommand& command, QWidget* parent = nullptr);

    QLineEdit* txtLength;     // the actual length, typed
    QLineEdit* txtLength_pic; // the length measured in the image
    QLineEdit* txtMag;        // a magnification box nothing fills or reads
    QPushButton *cmdOK, *cmdCancel;

private:
    ScaleCommand& c_;
};

} // namespace optics
