/*
 * Collects two readings and a pitch as text, turns them into numbers and hands them to a
 * calculation supplied by the caller. PitchAxisSet and PitchAxisMode must be set before the dialog
 * is shown, since showEvent rebuilds the axis lists from them through Form_Activate. On OK the
 * fields pass through Texts and ReadScalePitchInputs to evaluate_; if that reading fails, nothing
 * runs and the dialog stays open. The numbers leave through that callback, not through a dialog
 * result code.
 */
#include "dialogs/frmSCPITCH.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace dialogs {

namespace b = platform::basic;

namespace {

// The order is the numbering: PitchAxisNumber returns the position plus 1, so moving an entry
// changes the axis numbers passed to the calculation.
const std::vector<std::string> kSet1 = {"第一軸", "第二軸", "Ｒ  軸", "Ａ? 軸"};

// A button whose face is its caption printed in blue into a picture.
QPushButton* FaceButton(QWidget* parent, const char* name, const QString& text) {
    const QFont font = parent->font();
    QFontMetrics fm(font);
    QPixmap pm(fm.horizontalAdvance(text) + 8, fm.height() + 4);
    // A new pixmap holds undefined pixels, so it is cleared before the text is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    auto* button = platform::forms::Named<QPushButton>(name, parent);
    button->setIcon(QIcon(pm));
    button->setIconSize(pm.size());
    return button;
}

} // namespace

std::vector<std::string> PitchAxisNames(int16_t pitchAxisSet) {
    switch (pitchAxisSet) {
    case 1:
        return kSet1;
    case 2:
        return {"第三軸", "Ｒ  軸", "ＡＡ軸", "ＲＲ軸"};
    case 3:
        return {"第三軸", "Ａ  軸"};
    default:
        return {};
    }
}

// The whole text must match, blanks included. "Ｒ  軸" is the second name of set 2 yet gives 3, its
// place in set 1; "第三軸" is not in set 1 and gives 0.
int PitchAxisNumber(const std::string& name) {
    for (size_t i = 0; i < kSet1.size(); ++i)
        if (name == kSet1[i]) return static_cast<int>(i + 1);
    return 0;
}

std::optional<ScalePitchInputs> ReadScalePitchInputs(const ScalePitchTexts& t) {
    ScalePitchInputs in;
    constexpr b::NumberRange kCount{-32767, 32767};
    const auto st = b::ValChecked(b::Trim(t.txtStTimeCouunt), kCount);
    const auto ed = b::ValChecked(b::Trim(t.txtEdTimeCouunt), kCount);
    const auto start = b::ValChecked(b::Trim(t.txtStValue));
    const auto end = b::ValChecked(b::Trim(t.txtEdValue));
    const auto pitch = b::ValChecked(b::Trim(t.txtPitchValue));
    // One refused number rejects the whole input before anything is dereferenced. An unknown axis
    // does not: it goes on as 0.
    if (!st || !ed || !start || !end || !pitch) return std::nullopt;
    // Dereferenced without a test because kCount has already held the count within 16 bits: 40000
    // was refused above.
    in.StartCount = *b::CheckedInt16(*st);
    in.EndCount = *b::CheckedInt16(*ed);
    in.StartValue = *start;
    in.EndValue = *end;
    in.PitchValue = *pitch;
    in.StartAxis = PitchAxisNumber(t.cboStartAxis);
    in.EndAxis = PitchAxisNumber(t.cboEndAxis);
    in.PitchAxis = PitchAxisNumber(t.cboPitchAxis);
    return in;
}

frmSCPITCH::frmSCPITCH(MessageText msg, Evaluate evaluate, QWidget* parent)
    : QDialog(parent), msg_(std::move(msg)), evaluate_(std::move(evaluate)) {
    setObjectName("frmSCPITCH");
    auto m = [this](int16_t n) { return msg_ ? Q(msg_(n)) : QString(); };
    setWindowTitle(m(337));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto panel = [this](const char* name, const QString& text) {
        return SunkenPanel(this, name, text);
    };
    auto edit = [&](const char* name) { return platform::forms::Named<QLineEdit>(name, this); };
    auto combo = [&](const char* name) {
        auto* c = platform::forms::Named<QComboBox>(name, this);
        c->setEditable(true); // a typed axis text is passed on as text
        return c;
    };
    grid->addWidget(panel("Panel3D2", m(26)), 0, 1);
    grid->addWidget(panel("Panel3D5", m(338)), 0, 2);
    grid->addWidget(panel("Panel3D6", m(339)), 0, 3);
    // A reading's row: its caption, then count, axis and value.
    auto reading = [&](int row, QLabel* caption, QLineEdit*& count, const char* countName,
                       QComboBox*& axis, const char* axisName, QLineEdit*& value,
                       const char* valueName) {
        // The widget pointers come in by reference, so this fills the dialog's own members, which
        // Texts and Form_Activate later dereference without a check.
        grid->addWidget(caption, row, 0);
        count = edit(countName);
        axis = combo(axisName);
        value = edit(valueName);
        grid->addWidget(count, row, 1);
        grid->addWidget(axis, row, 2);
        grid->addWidget(value, row, 3);
    };
    reading(1, panel("Panel3D3", m(341)), txtStTimeCouunt, "txtStTimeCouunt", cboStartAxis,
            "cboStartAxis", txtStValue, "txtStValue");
    reading(2, panel("Panel3D4", m(340)), txtEdTimeCouunt, "txtEdTimeCouunt", cboEndAxis,
            "cboEndAxis", txtEdValue, "txtEdValue");
    pnl3dAxisPitch = panel("pnl3dAxisPitch", m(338));
    cboPitchAxis = combo("cboPitchAxis");
    txtPitchValue = edit("txtPitchValue");
    grid->addWidget(pnl3dAxisPitch, 3, 0);
    grid->addWidget(cboPitchAxis, 3, 2);
    grid->addWidget(txtPitchValue, 3, 3);
    outer->addLayout(grid);
    auto* row = new QHBoxLayout;
    Command3D1 = FaceButton(this, "Command3D1", m(348));
    Command3D2 = FaceButton(this, "Command3D2", m(11));
    row->addWidget(Command3D1);
    row->addWidget(Command3D2);
    outer->addLayout(row);
    // Without a calculation to run, OK is greyed.
    Command3D1->setEnabled(bool(evaluate_));
    connect(Command3D1, &QPushButton::clicked, this, [this] {
        const auto in = ReadScalePitchInputs(Texts());
        if (!in || !evaluate_) return; // a count or value beyond range: the dialog stays
        // The calculation runs while the dialog is still visible; hiding afterwards keeps the
        // typed numbers for the next showing.
        evaluate_(*in);
        hide();
    });
    connect(Command3D2, &QPushButton::clicked, this, &QWidget::hide);
}

ScalePitchTexts frmSCPITCH::Texts() const {
    ScalePitchTexts t;
    t.txtStTimeCouunt = txtStTimeCouunt->text().toStdString();
    t.txtEdTimeCouunt = txtEdTimeCouunt->text().toStdString();
    t.txtStValue = txtStValue->text().toStdString();
    t.txtEdValue = txtEdValue->text().toStdString();
    t.txtPitchValue = txtPitchValue->text().toStdString();
    // The lists are editable, so currentText is whatever stands in the edit line, typed or chosen.
    t.cboStartAxis = cboStartAxis->currentText().toStdString();
    t.cboEndAxis = cboEndAxis->currentText().toStdString();
    t.cboPitchAxis = cboPitchAxis->currentText().toStdString();
    return t;
}

// A mode other than 1, 2 or 3 leaves the row's visibility as it was. Hiding takes away the caption
// and the axis list only: txtPitchValue stays, and the hidden list is still filled here and read
// by Texts.
void frmSCPITCH::Form_Activate() {
    if (PitchAxisMode == 1) {
        pnl3dAxisPitch->show();
        cboPitchAxis->show();
    } else if (PitchAxisMode == 2 || PitchAxisMode == 3) {
        pnl3dAxisPitch->hide();
        cboPitchAxis->hide();
    }
    for (QComboBox* list : {cboStartAxis, cboEndAxis, cboPitchAxis}) {
        // Clearing also empties the edit line, and the first name added becomes current, so an
        // earlier choice is lost at each showing: with set 1 the lists start at "第一軸", read as
        // axis 1.
        list->clear();
        for (const std::string& name : PitchAxisNames(PitchAxisSet))
            list->addItem(Q(name));
    }
}

void frmSCPITCH::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Activate();
}

} // namespace dialogs
