/*
 * Builds the tip number window and tests the number before the tip is loaded. Typing and the pad
 * both write into Text1, whose change signal runs Text1_Change to grey or free the field. OK makes
 * three tests in order: a whole number in range, tip 30 when ProbeType gives 1, and a LoadTip that
 * succeeds. Passing all three accepts the dialog; a failure at any of them leaves it open with the
 * text kept.
 */
#include "keyin/dialogs/frmVEPBNO.h"
#include "keyin/dialogs/ScmdButtons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "keyin/RecallDisplay.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

namespace keyin {

namespace {
constexpr int kMotorisedTipNo = 30;
} // namespace

bool IsTipNumberText(const std::string& text) {
    return ParseRecallNumber(text, 1, 32767).has_value();
}

frmVEPBNO::frmVEPBNO(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("frmVEPBNO");
    auto msg = [this](int16_t n) { return hooks_.Text(n); };
    setWindowTitle(msg(223));
    dialogs::UseCatalogueFont(this, hooks_.msg);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QHBoxLayout(frame);
    Label2 = platform::forms::Named<QLabel>("Label2", msg(551), frame);
    Text1 = platform::forms::Named<QLineEdit>("Text1", frame);
    frameLayout->addWidget(Label2);
    frameLayout->addWidget(Text1);
    layout->addWidget(frame);
    auto* pad = new QGridLayout;
    pad->setObjectName("Panel3D1");
    // Key 7 lands in row 2 - 6 / 3 = 0, column 6 % 3 = 0, and key 3 in row 2 - 2 / 3 = 2, column
    // 2; the integer division groups the keys by three.
    for (int n = 1; n <= 9; ++n) {
        auto* key = platform::forms::Named<QPushButton>(QString("SSCommand%1").arg(n),
                                                        QString::number(n), this);
        // Without auto-default Return does not press a pad key, and without focus of its own the
        // key leaves the caret in Text1.
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        SSCommand[static_cast<size_t>(n)] = key;
        // 7 8 9 on top, 1 2 3 at the bottom.
        pad->addWidget(key, 2 - (n - 1) / 3, (n - 1) % 3);
        connect(key, &QPushButton::clicked, this,
                [this, n] { Text1->setText(Text1->text() + QString::number(n)); });
    }
    SSCommand[10] = platform::forms::Named<QPushButton>("SSCommand10", "0", this);
    SSCommand[12] = platform::forms::Named<QPushButton>("SSCommand12", "AC", this);
    for (int n : {10, 12}) {
        SSCommand[static_cast<size_t>(n)]->setAutoDefault(false);
        SSCommand[static_cast<size_t>(n)]->setFocusPolicy(Qt::NoFocus);
    }
    pad->addWidget(SSCommand[10], 3, 0, 1, 2);
    pad->addWidget(SSCommand[12], 3, 2);
    // No number starts with a zero keyed on the pad.
    connect(SSCommand[10], &QPushButton::clicked, this, [this] {
        if (!Text1->text().isEmpty()) Text1->setText(Text1->text() + "0");
    });
    connect(SSCommand[12], &QPushButton::clicked, this, [this] { Text1->clear(); });
    layout->addLayout(pad);
    const ScmdButtons row =
        AddScmdButtons(this, layout, msg(10), msg(11), [this] { scmdOK_Click(); });
    scmdOK = row.ok;
    scmdCancel = row.cancel;
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
}

// Cleared on each showing, so a number left from the last use, and the greying it caused, do not
// carry over.
void frmVEPBNO::showEvent(QShowEvent* e) {
    Text1->clear();
    QDialog::showEvent(e);
}

// 30 itself keeps the field enabled, 31 greys it. setText still works on a disabled field, which
// is how the pad goes on adding digits.
void frmVEPBNO::Text1_Change() {
    // Beyond every number counts as above 30.
    const double v = platform::basic::ValChecked(Text1->text().toStdString()).value_or(1e300);
    // Above 30 the field is greyed; the keys still work and AC frees it.
    Text1->setEnabled(!(v > 30));
}

void frmVEPBNO::scmdOK_Click() {
    const std::string text = platform::basic::Trim(Text1->text().toStdString());
    if (!IsTipNumberText(text)) {
        hooks_.Tell(378, platform::vbQuestion, hooks_.appTitle);
        return;
    }
    // Without a ProbeType hook any number in range goes on to LoadTip.
    if (hooks_.ProbeType && hooks_.ProbeType() == 1 &&
        ParseRecallNumber(text, 1, 32767) != kMotorisedTipNo) {
        if (hooks_.prompt)
            hooks_.prompt->MsgBox("Tip No. must be 30", platform::vbCritical, hooks_.appTitle);
        return;
    }
    // A tip that cannot be loaded leaves the dialog open (its message shown).
    if (hooks_.LoadTip && hooks_.LoadTip(text)) accept();
}

} // namespace keyin
