/*
 * Collects an address number on a keypad and shows nine frame values beneath it. The keys insert
 * into the same box as the keyboard, so both ways end in Text1_Change, which checks the range and,
 * on a recall, refreshes the values through `shown`. OK hands the text to the `ok` callback. The
 * dialog is hidden, not destroyed, so the same object can come up again, and showEvent then resets
 * it through Form_Activate.
 */
#include "coordsys/CoordAddressDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace coordsys {

// `msg` is used only during construction and not kept. It and `ok` must hold a callable; `shown`
// may be empty, which leaves the value boxes blank. A further button has to be made before the
// loop that switches auto-default off, as the loop reaches just the buttons that exist by then.
CoordAddressDialog::CoordAddressDialog(Mode mode, std::function<std::string(int16_t)> msg,
                                       std::function<bool(const std::string&)> ok, Shown shown,
                                       QWidget* parent)
    : QDialog(parent), mode_(mode), ok_(std::move(ok)), shown_(std::move(shown)) {
    const bool store = mode == Mode::Store;
    const QString title = QString::fromStdString(msg(store ? 19 : 31));
    setWindowTitle(title);
    auto* outer = new QHBoxLayout(this);
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName("Frame1");
    auto* grid = new QGridLayout(frame);
    outer->addWidget(frame);
    grid->addWidget(new QLabel(QString::fromStdString(msg(store ? 66 : 68)), frame), 0, 0, 1, 3);
    Text1 = new QLineEdit(frame);
    Text1->setObjectName("Text1");
    grid->addWidget(Text1, 0, 3, 1, 3);
    // The system under the number: origin, then the Z and X axes.
    static constexpr const char* kRows[] = {"X Y Z", "Z axis", "X axis"};
    // The boxes fill rows 6 to 8 by threes: i = 4 is Text7 in row 7, column 3, the second
    // component of the Z axis.
    for (int i = 0; i < 9; ++i) {
        auto* box = new QLineEdit(frame);
        box->setObjectName(QString("Text%1").arg(i + 3));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setMinimumWidth(90);
        Values[static_cast<size_t>(i)] = box;
        if (i % 3 == 0) {
            auto* label = new QLabel(kRows[i / 3], frame);
            if (i == 0) {
                label->setObjectName("lblOrigin");
                origin_ = label;
            }
            grid->addWidget(label, 6 + i / 3, 0);
        }
        grid->addWidget(box, 6 + i / 3, 1 + 2 * (i % 3), 1, 2);
    }
    static constexpr const char* kDigits = "7894561230";
    // The index gives name and place, kDigits the character: i = 9 is Command3D10 in row 4, column
    // 0, and types 0.
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(QString(QChar(kDigits[i])), frame);
        b->setObjectName(QString("Command3D%1").arg(i + 1));
        Digit[i] = b;
        grid->addWidget(b, 1 + i / 3, 2 * (i % 3), 1, 2);
        connect(b, &QPushButton::clicked, this,
                [this, i] { Text1->insert(QString(QChar(kDigits[i]))); });
    }
    if (!store) {
        auto* dot = new QPushButton(".", frame);
        dot->setObjectName("Command3D11");
        grid->addWidget(dot, 4, 2, 1, 2);
        connect(dot, &QPushButton::clicked, this, [this] { Text1->insert("."); });
    }
    Command3D12 = new QPushButton("C", frame);
    Command3D12->setObjectName("Command3D12");
    grid->addWidget(Command3D12, 4, 4, 1, 2);
    Command1 = new QPushButton(QString::fromStdString(msg(10)), frame);
    Command1->setObjectName("Command1");
    Command2 = new QPushButton(QString::fromStdString(msg(11)), frame);
    Command2->setObjectName("Command2");
    grid->addWidget(Command1, 5, 0, 1, 3);
    grid->addWidget(Command2, 5, 3, 1, 3);
    // Return presses OK wherever the focus stands, never the keypad key
    // that was pressed last.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    Command1->setDefault(true);
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Command3D12, &QPushButton::clicked, this, [this] { Form_Activate(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { hide(); });
}

void CoordAddressDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

void CoordAddressDialog::Form_Activate() {
    Text1->clear();
    // Has to follow the clear: emptying a filled box fires Text1_Change, which takes the empty
    // text as 0 and disables the keys.
    EnableKeys(true);
    // The store shows what it would store; the recall shows rows as typed.
    if (mode_ == Mode::Store && shown_) ShowFrame(shown_({}));
}

// Changes the label alone; the numbers are not converted here, so `shown` must deliver them in the
// same unit.
void CoordAddressDialog::SetLengthUnit(const std::string& unit) {
    if (origin_) origin_->setText(QString("X Y Z (%1)").arg(QString::fromStdString(unit)));
}

void CoordAddressDialog::ShowFrame(const std::optional<Frame>& f) {
    for (size_t i = 0; i < Values.size(); ++i) {
        if (!f) {
            Values[i]->clear();
            continue;
        }
        // Seven significant digits hide the tail of a float widened to double: 25.4 shows as 25.4,
        // not as 25.3999996.
        const float v[9] = {f->OrgX, f->OrgY, f->OrgZ, f->ZL, f->ZM, f->ZN, f->XL, f->XM, f->XN};
        Values[i]->setText(QString::number(static_cast<double>(v[i]), 'g', 7));
    }
}

// Covers the digits and OK; Clear, Cancel and the point key stay usable. Only Form_Activate
// switches them on again, at Clear or at the next showing.
void CoordAddressDialog::EnableKeys(bool on) {
    for (QPushButton* b : Digit)
        b->setEnabled(on);
    Command1->setEnabled(on);
}

void CoordAddressDialog::Text1_Change() {
    // Text without a value counts as 0 and is refused like it. Writing !(n > 0) also refuses a
    // result that is not a number; 500 passes, 501 does not.
    const double n = platform::basic::ValChecked(Text1->text().toStdString()).value_or(0);
    if (!(n > 0) || n > 500) {
        EnableKeys(false);
        if (mode_ == Mode::Recall) ShowFrame(std::nullopt);
        return;
    }
    if (mode_ == Mode::Recall && shown_) ShowFrame(shown_(Text1->text().toStdString()));
}

void CoordAddressDialog::Command1_Click() {
    const std::string text = Text1->text().toStdString();
    // The recall dialog is gone before its result shows; the store dialog
    // stays open on a refused number.
    if (mode_ == Mode::Recall) hide();
    // On a recall the dialog is already hidden here, and hiding it again changes nothing.
    if (ok_(text)) hide();
}

} // namespace coordsys
