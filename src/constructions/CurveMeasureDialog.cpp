/*
 * Reads a start, end and pitch angle and a probe radius, and on OK takes a series of curve points
 * through the hooks. Command1_Click passes each field through Read and checks that the series can
 * end; a refusal at either step leaves the dialog open with the field selected and no point taken.
 * Only then is the radius handed over, ahead of the first point, and RunAngleSeries calls back for
 * each angle.
 */
#include "constructions/CurveMeasureDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "constructions/CurveByAngle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace constructions {

namespace {

constexpr int16_t kMsgNotNumber = 984;
constexpr int16_t kMsgPitchNeverEnds = 1584;

QLineEdit* Boxed(QWidget* parent, QGridLayout* grid, int row, int col, const char* caption,
                 const char* name) {
    auto* frame = new QGroupBox(caption, parent);
    // Qt's parent chain owns everything made here: the frame belongs to the dialog and the box to
    // the frame, so the returned pointer must not be deleted.
    auto* inner = new QVBoxLayout(frame);
    auto* box = new QLineEdit(frame);
    box->setObjectName(name);
    inner->addWidget(box);
    grid->addWidget(frame, row, col);
    return box;
}

} // namespace

frmCurveMeasu::frmCurveMeasu(Hooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("frmCurveMeasu");
    setWindowTitle("Curve Measure");
    setModal(true);
    auto* grid = new QGridLayout(this);
    txtStAnble = Boxed(this, grid, 0, 0, "START Angle", "txtStAnble");
    txtEdAngle = Boxed(this, grid, 0, 1, "END Angle", "txtEdAngle");
    txtPitchAngle = Boxed(this, grid, 1, 0, "PITCH Angle", "txtPitchAngle");
    txtProbeR = Boxed(this, grid, 1, 1, "PROBE Radi", "txtProbeR");
    Text1 = Boxed(this, grid, 2, 0, "Angle", "Text1");
    Text1->setReadOnly(true);
    Command1 = new QPushButton("OK", this);
    Command1->setObjectName("Command1");
    Command1->setDefault(true);
    Command2 = new QPushButton("Cancel", this);
    Command2->setObjectName("Command2");
    grid->addWidget(Command1, 3, 0);
    grid->addWidget(Command2, 3, 1);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
}

void frmCurveMeasu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Clears the angle left by an earlier series; the four input fields keep their texts.
    Text1->clear();
}

bool frmCurveMeasu::Read(QLineEdit* box, const char* caption, double& v) {
    namespace b = platform::basic;
    // With a comma as decimal mark "12.5" becomes "12,5", and the box then shows the text as it
    // was read.
    const std::string text =
        b::Replace(box->text().toStdString(), ".", std::string(1, hooks_.decimalMark));
    box->setText(QString::fromStdString(text));
    // The limits lie well inside the range of a 32-bit float, so the later narrowing of radius and
    // angles cannot overflow.
    if (const auto typed = b::NumberChecked(text, hooks_.decimalMark, {-1e30, 1e30})) {
        v = *typed;
        return true;
    }
    if (hooks_.refuse) hooks_.refuse(hooks_.msg(kMsgNotNumber) + "\r\n" + caption);
    box->setFocus();
    box->selectAll();
    return false;
}

void frmCurveMeasu::Command1_Click() {
    // Every text is a number and the series ends before any point is taken.
    double start = 0, end = 0, pitch = 0, radius = 0;
    // The chain stops at the first bad field, so one refusal box appears at a time.
    if (!Read(txtStAnble, "START Angle", start) || !Read(txtEdAngle, "END Angle", end) ||
        !Read(txtPitchAngle, "PITCH Angle", pitch) || !Read(txtProbeR, "PROBE Radi", radius))
        return;
    // From 0 to 90 a pitch of 0 is refused; from 90 to 0 any pitch passes, as the series then ends
    // after its first point.
    if (!PitchReachesEnd(start, end, pitch)) {
        if (hooks_.refuse) hooks_.refuse(hooks_.msg(kMsgPitchNeverEnds));
        txtPitchAngle->setFocus();
        txtPitchAngle->selectAll();
        return;
    }
    // Once hidden, the modal dialog no longer blocks the other windows while the points are taken.
    hide();
    if (hooks_.setProbeR) hooks_.setProbeR(static_cast<float>(radius));
    RunAngleSeries(start, end, pitch, [this](float angle) {
        Text1->setText(QString::fromStdString(platform::basic::CStr(angle, hooks_.decimalMark)));
        // A missing hook counts as a point not completed and ends the series at its first angle.
        return hooks_.takePoint && hooks_.takePoint(angle);
    });
    // Reached after a series that stopped early too, so an accepted result does not mean that
    // every angle was taken.
    accept();
}

} // namespace constructions
