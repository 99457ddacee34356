#pragma once
// The cross-line rotation dialog: turns the camera image's cross lines by an
// angle typed in degrees. Preview shows the turned cross; OK keeps it and
// turns the work X axis about Z by the change since the dialog was shown;
// Cancel puts the cross back. OK and Cancel hide the dialog, which keeps its
// text between showings; the image window's arrow keys write their angle
// into it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace image {

class frmIMAGE;

class frmRotatingCross : public QDialog {
    Q_OBJECT
public:
    explicit frmRotatingCross(frmIMAGE& image, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1; // preview
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void Form_Activate();
    void Command1_Click();
    void OKButton_Click();
    void CancelButton_Click();

    // The cross's angle when the dialog was last shown (radians).
    float AngleAtOpen = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // the window's close box is Cancel

private:
    // The typed angle as the cross's turn (an unedited box keeps the turn
    // as it is), the cross placed with it.
    void PlaceTypedAngle();
    frmIMAGE& image_;
};

} // namespace image
