/*
 * Works on the angle held by the image window: showing the dialog copies it to AngleAtOpen, and
 * the buttons act against that copy. Preview and OK share PlaceTypedAngle, which writes the typed
 * angle to image_.CrossAngle and redraws, so OK needs no Preview first. OK then passes the
 * difference to the host's work axes, while Cancel writes the copy back and redraws.
 */
#include "image/frmRotatingCross.h"

#include "image/Reticle.h"
#include "image/frmIMAGE.h"
#include "platform/basic/Angles.h"
#include "platform/basic/Basic.h"
#include "platform/forms/NamedControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

namespace image {

frmRotatingCross::frmRotatingCross(frmIMAGE& image, QWidget* parent)
    : QDialog(parent), image_(image) {
    setObjectName("frmRotatingCross");
    setWindowTitle("SetCrossLineRotatedAngel");
    Label1 = platform::forms::Named<QLabel>("Label1", "Rotated Angel", this);
    Text1 = platform::forms::Named<QLineEdit>("Text1", this);
    Command1 = platform::forms::Named<QPushButton>("Command1", "Preview", this);
    OKButton = platform::forms::Named<QPushButton>("OKButton", "OK", this);
    CancelButton = platform::forms::Named<QPushButton>("CancelButton", "Cancel", this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Command1, 1, 0);
    grid->addWidget(OKButton, 1, 1);
    grid->addWidget(CancelButton, 1, 2);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

void frmRotatingCross::showEvent(QShowEvent* event) {
    Form_Activate();
    QDialog::showEvent(event);
}

// QDialog sends the Escape key here too, so that also restores the angle.
void frmRotatingCross::reject() {
    CancelButton_Click();
}

void frmRotatingCross::Form_Activate() {
    AngleAtOpen = image_.CrossAngle;
    // The box shows the angle to two decimals only: until the operator
    // edits it, the cross keeps its exact angle.
    Text1->setModified(false);
}

void frmRotatingCross::PlaceTypedAngle() {
    // QLineEdit sets this flag when the user edits and clears it on setText, so text written by
    // the program is not read back as an angle.
    if (Text1->isModified()) {
        const float degrees = static_cast<float>(LeadingNumber(Text1->text().toStdString()));
        image_.CrossAngle = static_cast<float>(-platform::basic::DegToRad(degrees));
    }
    float x = image_.CrossPivotX, y = image_.CrossPivotY;
    ImageHost* host = image_.Host();
    if (!host || host->Get_StatusBar("Cross_L") == "Cross") {
        const CrossPlace origin = image_.CameraOrigin();
        x = origin.x, y = origin.y;
    }
    image_.DrawImgCrossLine(x, y, image_.CrossAngle);
}

void frmRotatingCross::Command1_Click() {
    PlaceTypedAngle();
}

void frmRotatingCross::OKButton_Click() {
    PlaceTypedAngle();
    // CrossAngle is the typed angle negated, so old minus new turns the axes by the typed sign:
    // from 0 to a typed 30 it becomes -0.5236 and the turn is +0.5236. An unedited box leaves the
    // float untouched, so the exact comparison then skips the axes.
    if (AngleAtOpen != image_.CrossAngle && image_.Host())
        image_.Host()->TurnWorkAxes(static_cast<double>(AngleAtOpen) - image_.CrossAngle);
    done(QDialog::Accepted);
}

void frmRotatingCross::CancelButton_Click() {
    image_.CrossAngle = AngleAtOpen;
    // Limits a coordinate to the 16-bit range and rounds ties to even, so 2.5 gives 2.
    auto whole = [](double v) {
        return static_cast<float>(platform::basic::RoundHalfEven(std::clamp(v, -32768.0, 32767.0)));
    };
    ImageHost* host = image_.Host();
    float x = whole(image_.CrossPivotX), y = whole(image_.CrossPivotY);
    if (!host || host->Get_StatusBar("Cross_L") == "Cross") {
        const CrossPlace origin = image_.CameraOrigin();
        x = whole(origin.x), y = whole(origin.y);
    }
    image_.DrawImgCrossLine(x, y, image_.CrossAngle);
    // Calling reject here instead would lead straight back into this method.
    QDialog::done(QDialog::Rejected);
}

} // namespace image
