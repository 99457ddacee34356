/*
 * Lets the operator pick two stored circles by number and shows each one's centre and diameter.
 * Every change of a number box runs txtNo_Change for that side, which looks the number up and
 * either fills the side or empties it with a message. OK tests both numbers again before it
 * accepts. The result is left in OkCancel and the two number boxes.
 */
#include "keyin/dialogs/frmRecallCircle.h"
#include "keyin/dialogs/ScmdButtons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "kernel/KernelState.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

namespace keyin {

namespace {
constexpr int16_t kMsgNotCircles = 1476;

// Text that ValChecked cannot turn into a value counts as 1e300, so txtNo_Change treats it like
// 1001 and switches OK off.
double Number(const QLineEdit* box) {
    // Beyond every number is beyond every element number.
    return platform::basic::ValChecked(box->text().toStdString()).value_or(1e300);
}
} // namespace

frmRecallCircle::frmRecallCircle(kernel::KernelState& ks, Hooks hooks, QWidget* parent)
    : QDialog(parent), ks_(ks), hooks_(std::move(hooks)) {
    setObjectName("frmRecallCircle");
    setWindowTitle("Compensate Probe & Vision in Coordinate System");
    auto msg = [this](int16_t n) { return hooks_.Text(n); };
    dialogs::UseCatalogueFont(this, hooks_.msg);
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* frame = new QGroupBox(i == 0 ? "Probe Circle" : "Image Circle", this);
        frame->setObjectName(i == 0 ? "Frame1" : "Frame2");
        auto* grid = new QGridLayout(frame);
        // Adds one caption and field row to the current side; the side's index ends the object
        // name, as in txtNo0 and txtNo1.
        auto box = [&](const char* name, const char* caption, int row, bool readOnly) {
            auto* label = new QLabel(caption, frame);
            auto* edit = platform::forms::Named<QLineEdit>(QString("%1%2").arg(name).arg(i), frame);
            edit->setReadOnly(readOnly);
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1);
            return edit;
        };
        const size_t k = static_cast<size_t>(i);
        txtNo[k] = box("txtNo", "Measure No.", 0, false);
        txtX[k] = box("txtX", "X", 1, true);
        txtY[k] = box("txtY", "Y", 2, true);
        txtZ[k] = box("txtZ", "Z", 3, true);
        txtD[k] = box("txtD", "D", 4, true);
        sides->addWidget(frame);
        connect(txtNo[k], &QLineEdit::textChanged, this, [this, i] { txtNo_Change(i); });
    }
    layout->addLayout(sides);
    const ScmdButtons row =
        AddScmdButtons(this, layout, msg(10), msg(11), [this] { scmdOK_Click(); });
    // txtNo_Change uses scmdOK without a null test, so the number boxes must not be given text
    // before this.
    scmdOK = row.ok;
    scmdCancel = row.cancel;
}

void frmRecallCircle::Empty(int i) {
    const size_t k = static_cast<size_t>(i);
    txtX[k]->clear();
    txtY[k]->clear();
    txtZ[k]->clear();
    txtD[k]->clear();
    txtNo[k]->clear(); // runs this side's change again with nothing to look up
}

// Runs on each keystroke. Above 1000 it switches OK off and leaves the text to be corrected; a
// value such as 12.5 passes the range tests but yields no whole number, so the side is emptied
// with the message.
void frmRecallCircle::txtNo_Change(int i) {
    const size_t k = static_cast<size_t>(i);
    const double v = Number(txtNo[k]);
    if (v > 1000) {
        scmdOK->setEnabled(false);
        return;
    }
    // Also ends the nested call made when Empty clears the number box; without it the message
    // would come up twice.
    if (!(v > 0)) return;
    scmdOK->setEnabled(true);
    // Only a whole number is looked up; anything else finds no circle.
    const auto n = ParseRecallNumber(txtNo[k]->text().toStdString(), 1, 1000);
    std::optional<kernel::ElemMemoRecord> row;
    if (n && hooks_.Lookup) row = hooks_.Lookup(*n);
    // An element of another type is treated like a number with no element.
    if (row && row->Symbol == "CI") {
        const RecallFormat format = hooks_.Format ? hooks_.Format() : RecallFormat{};
        try {
            // The four texts come from one call before a field is set, so a failure leaves no
            // half-filled side. Entries 0 to 2 are the centre and entry 6 the diameter.
            const auto t = RecallDisplayTexts(ks_, RecallSource::Memory, "CI", row->D, format);
            txtX[k]->setText(QString::fromStdString(t[0]));
            txtY[k]->setText(QString::fromStdString(t[1]));
            txtZ[k]->setText(QString::fromStdString(t[2]));
            txtD[k]->setText(QString::fromStdString(t[6]));
            return;
        } catch (const std::exception&) {
            // Work axes that cannot be turned: as for no circle.
        }
    }
    Empty(i);
    hooks_.Tell(kMsgNotCircles, platform::vbCritical, hooks_.appTitle);
}

// A disabled OK covers only numbers that are too large, so an empty side is caught here. The
// circles are not looked up again: txtNo_Change has already cleared a number that found none.
void frmRecallCircle::scmdOK_Click() {
    bool both = true;
    for (QLineEdit* no : txtNo)
        both = both && ParseRecallNumber(no->text().toStdString(), 1, 1000).has_value();
    if (!both) {
        hooks_.Tell(kMsgNotCircles, platform::vbCritical, hooks_.appTitle);
        return;
    }
    // Set before accept, so the flag is right by the time the dialog reports its end.
    OkCancel = true;
    accept();
}

// Escape comes here too, because QDialog handles it through this virtual method.
void frmRecallCircle::reject() {
    // Cancel and the frame's close box alike.
    OkCancel = false;
    QDialog::reject();
}

} // namespace keyin
