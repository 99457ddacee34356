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

namespace dialogs {

namespace b = platform::basic;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

const std::vector<std::string> kSet1 = {"第一軸", "第二軸", "Ｒ  軸", "Ａ? 軸"};

// A button face: the caption printed in blue into a picture.
QIcon Face(const QString& text, const QFont& font) {
    QFontMetrics fm(font);
    QPixmap pm(fm.horizontalAdvance(text) + 8, fm.height() + 4);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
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
    if (!st || !ed || !start || !end || !pitch) return std::nullopt;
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

frmSCPITCH::frmSCPITCH(std::function<std::string(int16_t)> msg, Evaluate evaluate, QWidget* parent)
    : QDialog(parent), msg_(std::move(msg)), evaluate_(std::move(evaluate)) {
    setObjectName("frmSCPITCH");
    auto m = [this](int16_t n) { return msg_ ? Q(msg_(n)) : QString(); };
    setWindowTitle(m(337));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto panel = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(true); // a typed axis text is passed on as text
        return c;
    };
    grid->addWidget(panel("Panel3D2", m(26)), 0, 1);
    grid->addWidget(panel("Panel3D5", m(338)), 0, 2);
    grid->addWidget(panel("Panel3D6", m(339)), 0, 3);
    grid->addWidget(panel("Panel3D3", m(341)), 1, 0);
    txtStTimeCouunt = edit("txtStTimeCouunt");
    cboStartAxis = combo("cboStartAxis");
    txtStValue = edit("txtStValue");
    grid->addWidget(txtStTimeCouunt, 1, 1);
    grid->addWidget(cboStartAxis, 1, 2);
    grid->addWidget(txtStValue, 1, 3);
    grid->addWidget(panel("Panel3D4", m(340)), 2, 0);
    txtEdTimeCouunt = edit("txtEdTimeCouunt");
    cboEndAxis = combo("cboEndAxis");
    txtEdValue = edit("txtEdValue");
    grid->addWidget(txtEdTimeCouunt, 2, 1);
    grid->addWidget(cboEndAxis, 2, 2);
    grid->addWidget(txtEdValue, 2, 3);
    pnl3dAxisPitch = panel("pnl3dAxisPitch", m(338));
    cboPitchAxis = combo("cboPitchAxis");
    txtPitchValue = edit("txtPitchValue");
    grid->addWidget(pnl3dAxisPitch, 3, 0);
    grid->addWidget(cboPitchAxis, 3, 2);
    grid->addWidget(txtPitchValue, 3, 3);
    outer->addLayout(grid);
    auto* row = new QHBoxLayout;
    Command3D1 = new QPushButton(this);
    Command3D1->setObjectName("Command3D1");
    Command3D1->setIcon(Face(m(348), font()));
    Command3D1->setIconSize(Command3D1->icon().availableSizes().value(0));
    Command3D2 = new QPushButton(this);
    Command3D2->setObjectName("Command3D2");
    Command3D2->setIcon(Face(m(11), font()));
    Command3D2->setIconSize(Command3D2->icon().availableSizes().value(0));
    row->addWidget(Command3D1);
    row->addWidget(Command3D2);
    outer->addLayout(row);
    // Without a calculation to run, OK is greyed.
    Command3D1->setEnabled(bool(evaluate_));
    connect(Command3D1, &QPushButton::clicked, this, [this] {
        const auto in = ReadScalePitchInputs(Texts());
        if (!in || !evaluate_) return; // a count or value beyond range: the dialog stays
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
    t.cboStartAxis = cboStartAxis->currentText().toStdString();
    t.cboEndAxis = cboEndAxis->currentText().toStdString();
    t.cboPitchAxis = cboPitchAxis->currentText().toStdString();
    return t;
}

void frmSCPITCH::Form_Activate() {
    if (PitchAxisMode == 1) {
        pnl3dAxisPitch->show();
        cboPitchAxis->show();
    } else if (PitchAxisMode == 2 || PitchAxisMode == 3) {
        pnl3dAxisPitch->hide();
        cboPitchAxis->hide();
    }
    for (QComboBox* list : {cboStartAxis, cboEndAxis, cboPitchAxis}) {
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
