/*
 * Lets the operator type a target or a speed level and hands it to the host, which does the moving
 * and sending. The mode given at construction picks the job: 1 moves X/Y, 3 moves Z, 2 sets the
 * stage speed. Form_Load fills the fields and enables the group of that mode; cmdOK_Click checks
 * the entries, converts them and passes them on. OK leaves the dialog open for another entry,
 * while Cancel also cancels the motion. Refused entries and failed host calls end in message 1469.
 */
#include "motion/serialbox/frmOcardSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace motion {
namespace b = platform::basic;
using platform::forms::PlainButton;

// Takes work coordinates, the form the operator types; cmdOK_Click builds the line before it
// converts them to stage units.
std::string TeachMoveLine(float x, float y, float z) {
    return "G01 X" + b::Format(x, "0000.000") + " Y" + b::Format(y, "0000.000") + " Z" +
           b::Format(z, "0000.000");
}

// Reads a whole coordinate field, with either comma or point as decimal mark: "12,5" becomes
// "12.5" and gives 12.5. Sizes above 1e7 are refused, and a RuntimeError from the conversion
// counts as a refusal too. `value` is written only on success, so after false it still holds what
// the caller put there.
bool TypedValue(const std::string& text, float& value) {
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = '.';
    if (!b::IsNumeric(t, '.')) return false;
    try {
        const double v = b::ToNumber(t, '.');
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
        value = static_cast<float>(v);
        return true;
    } catch (const b::RuntimeError&) {
        return false;
    }
}

// Builds the controls without asking the host for anything: the edits hold "000000" and the speed
// list is empty until Form_Load runs.
frmOcardSet::frmOcardSet(OcardSetHost& host, int16_t mode, QWidget* parent)
    : QDialog(parent), host_(host), mode_(mode) {
    setObjectName("frmOcardSet");
    setWindowTitle("Motion Control");
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit("000000", this);
        e->setObjectName(name);
        // Routes the field's key presses through eventFilter, which turns Enter into OK.
        e->installEventFilter(this);
        return e;
    };
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    fraMove = platform::forms::Named<QGroupBox>("fraMove", "X Y Position", this);
    Label1 = label("Label1", "X : ");
    Label2 = label("Label2", "Y : ");
    txtMoveX = edit("txtMoveX");
    txtMoveY = edit("txtMoveY");
    auto* g1 = new QGridLayout(fraMove);
    g1->addWidget(Label1, 0, 0), g1->addWidget(txtMoveX, 0, 1);
    g1->addWidget(Label2, 1, 0), g1->addWidget(txtMoveY, 1, 1);
    fraMoveZ = platform::forms::Named<QGroupBox>("fraMoveZ", "Z Position", this);
    Label5 = label("Label5", "Z : ");
    txtMoveZ = edit("txtMoveZ");
    auto* g2 = new QGridLayout(fraMoveZ);
    g2->addWidget(Label5, 0, 0), g2->addWidget(txtMoveZ, 0, 1);
    fraSpeed = platform::forms::Named<QGroupBox>("fraSpeed", "Speed Parameter", this);
    Label3 = label("Label3", "Stage Speed : ");
    cboSpeed = platform::forms::Named<QComboBox>("cboSpeed", this);
    cboSpeed->setEditable(true);
    auto* g3 = new QGridLayout(fraSpeed);
    g3->addWidget(Label3, 0, 0), g3->addWidget(cboSpeed, 0, 1);
    cmdOK = PlainButton("cmdOK", "&Ok", this);
    cmdCancel = PlainButton("cmdCancel", "&Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK), buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(fraMove), v->addWidget(fraMoveZ), v->addWidget(fraSpeed);
    v->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

bool frmOcardSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == txtMoveX || watched == txtMoveY || watched == txtMoveZ)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true; // the dialog stays open
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Needed before the dialog is used, since it gives the fields their real values and disables the
// groups the mode does not use.
void frmOcardSet::Form_Load() {
    // Emptied first so that a repeated load does not list the levels twice.
    cboSpeed->clear();
    for (int n = 1; n <= 10; ++n)
        cboSpeed->addItem(QString::number(n));
    float x = 0, y = 0, z = 0;
    host_.CurrentWorkPosition(x, y, z);
    txtMoveX->setText(QString::fromStdString(b::CStr(x, '.')));
    txtMoveY->setText(QString::fromStdString(b::CStr(y, '.')));
    txtMoveZ->setText(QString::fromStdString(b::CStr(z, '.')));
    auto enable = [](bool on, std::initializer_list<QWidget*> ws) {
        for (QWidget* w : ws)
            w->setEnabled(on);
    };
    if (mode_ == 1) {
        enable(true, {fraMove, Label1, Label2, txtMoveX, txtMoveY});
        // The disabled Z field keeps the current position loaded above; cmdOK_Click still reads it
        // in this mode.
        enable(false, {fraMoveZ, Label5, txtMoveZ, fraSpeed, Label3, cboSpeed});
    } else if (mode_ == 3) {
        enable(false, {fraMove, Label1, Label2, txtMoveX, txtMoveY});
        enable(true, {fraMoveZ, Label5, txtMoveZ});
        enable(false, {fraSpeed, Label3, cboSpeed});
    } else if (mode_ == 2) {
        enable(false, {fraMove, Label1, Label2, txtMoveX, txtMoveY, fraMoveZ, Label5, txtMoveZ});
        enable(true, {fraSpeed, Label3, cboSpeed});
        // A saved speed that does not read as a number shows as 4. The box is editable, so a level
        // outside the listed 1 to 10 can be shown as well.
        const double level = b::ValOr(host_.ReadSaveSpeed(), 4);
        cboSpeed->setCurrentText(QString::fromStdString(b::CStr(level, '.')));
    }
}

void frmOcardSet::cmdOK_Click() {
    if (mode_ == 1 || mode_ == 3) {
        float x = 0, y = 0, z = 0;
        if (mode_ == 1) {
            // Z must parse too, although only X and Y are moved: the taught line and WorkToStage
            // take all three.
            if (!TypedValue(txtMoveX->text().toStdString(), x) ||
                !TypedValue(txtMoveY->text().toStdString(), y) ||
                !TypedValue(txtMoveZ->text().toStdString(), z)) {
                host_.Message(1469);
                return;
            }
        } else {
            // Read afresh at the click, so X and Y are those of the stage now rather than at load;
            // the typed Z then replaces the third value.
            host_.CurrentWorkPosition(x, y, z);
            if (!TypedValue(txtMoveZ->text().toStdString(), z)) {
                host_.Message(1469);
                return;
            }
        }
        // Has to come before WorkToStage, after which x, y and z are stage values and no longer
        // what the program line should hold.
        if (host_.Teaching()) host_.TeachLine(TeachMoveLine(x, y, z));
        if (!host_.WorkToStage(x, y, z)) {
            host_.Message(1469);
            return;
        }
        if (mode_ == 1)
            host_.MoveXY(x, y);
        else
            host_.MoveXYZ(x, y, z);
        return;
    }
    // With any other LinearCard, OK does nothing in speed mode.
    if (mode_ == 2 && host_.LinearCard() == "O") {
        const std::string text = cboSpeed->currentText().toStdString();
        // A speed level is one byte of the box's speed frame.
        const auto checked = b::ValChecked(text);
        // Text that is no number becomes -1 and so fails the range check below. Halves round to
        // the even level: 4.5 gives 4, 5.5 gives 6.
        const double level = checked ? b::RoundHalfEven(*checked) : -1;
        if (!(level >= 0 && level <= 255)) {
            host_.Message(1469);
            return;
        }
        // The box's speed frame, here without a checksum byte.
        const std::string frame{static_cast<char>(17), static_cast<char>(202),
                                static_cast<char>(static_cast<uint8_t>(level)),
                                static_cast<char>(19)};
        if (!host_.SendSpeedFrame(frame)) {
            host_.Message(1469);
            return;
        }
        // Stored only after a successful send, so a failure keeps the earlier saved speed. The
        // text is kept as typed: "4.4" is sent as level 4 but saved as "4.4".
        host_.WriteSaveSpeed(text);
    }
}

void frmOcardSet::cmdCancel_Click() {
    host_.CancelMotion();
    close();
}

} // namespace motion
