/*
 * Shows the edge-detection settings of one tool type and stores them on OK. SetHost supplies the
 * captions, the settings file and the image window's variables, so it belongs before Open, which
 * keeps the tool type, loads and runs the dialog. Form gathers the controls into an EdgeSetForm;
 * Load and Save both go through it and leave the file's keys to LoadEdgeSet and SaveEdgeSet.
 * Cancel rejects without reaching Save.
 */
#include "optics/frmSet.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace optics {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

frmSet::frmSet(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSet");
    auto* layout = new QVBoxLayout(this);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(name);
        return w;
    };

    Frame1 = new QGroupBox(this);
    named(Frame1, "Frame1");
    auto* g1 = new QGridLayout(Frame1);
    const char* boxes[7] = {
        "Text1", "Text2", "Text3", "Text4", "Text6", "Text7", "Text_min_ave_diffAP"};
    const char* labels[7] = {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label10"};
    // Text follows the order of boxes, so Text[4] is Text6 and Text[5] is Text7. Only the seventh
    // row gets its caption here, as SetHost sets none for Label10.
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(i == 6 ? "Sensitivity" : "", Frame1);
        named(l, labels[i]);
        if (i == 5) Label7 = l;
        Text[static_cast<size_t>(i)] = new QLineEdit(Frame1);
        named(Text[static_cast<size_t>(i)], boxes[i]);
        g1->addWidget(l, i, 0);
        g1->addWidget(Text[static_cast<size_t>(i)], i, 1);
    }
    layout->addWidget(Frame1);

    Frame2 = new QGroupBox(this);
    named(Frame2, "Frame2");
    auto* g2 = new QGridLayout(Frame2);
    auto bar = [&](const char* name, const char* labelName, const char* valueName, EdgeScroll kind,
                   int row, QLabel*& value) {
        auto* l = new QLabel(Frame2);
        named(l, labelName);
        auto* s = new QScrollBar(Qt::Horizontal, Frame2);
        named(s, name);
        const ScrollRange r = RangeOf(kind);
        s->setRange(r.min, r.max);
        s->setSingleStep(r.small);
        s->setPageStep(r.large);
        // The value label must exist before the connection is made: the handler copies its
        // pointer, and the label is also the context object whose destruction ends the connection.
        value = new QLabel(Frame2);
        named(value, valueName);
        // Each bar's change rewrites its value label only.
        connect(s, &QScrollBar::valueChanged, value,
                [value, kind](int v) { value->setText(Q(ScrollLabel(kind, v))); });
        g2->addWidget(l, row, 0);
        g2->addWidget(s, row, 1);
        g2->addWidget(value, row, 2);
        return s;
    };
    HPointScr = bar("HPointScr", "Label1", "PointLab", EdgeScroll::Point, 0, PointLab);
    HDefScr = bar("HDefScr", "Label8", "DefLab", EdgeScroll::Def, 1, DefLab);
    HTcroll1 = bar("HTcroll1", "Label9", "TrimLab", EdgeScroll::Trim, 2, TrimLab);
    layout->addWidget(Frame2);

    // Qt makes radio buttons with the same parent exclusive, so a box for each group keeps the
    // three choices independent. Each new button is stored through the pointer to its member.
    auto group = [&](const char* name,
                     std::initializer_list<std::pair<QRadioButton**, const char*>> options) {
        auto* box = new QGroupBox(this);
        named(box, name);
        auto* h = new QHBoxLayout(box);
        for (auto [button, optionName] : options) {
            *button = new QRadioButton(box);
            named(*button, optionName);
            h->addWidget(*button);
        }
        layout->addWidget(box);
        return box;
    };
    fraResult = group("fraResult", {{&OptAvg, "OptAvg"}, {&OptMax, "OptMax"}, {&OptMin, "OptMin"}});
    fraGray = group("fraGray", {{&OptBtoW, "OptBtoW"}, {&OptWtoB, "OptWtoB"}});
    fraOffset =
        group("fraOffset", {{&OptNone, "OptNone"}, {&OptLine, "OptLine"}, {&OptRound, "OptRound"}});
    // fraGray starts with no choice, which Form reports as 0 until Load ticks one.
    OptAvg->setChecked(true);
    OptNone->setChecked(true);
    Check_always_get_border = new QCheckBox("Always Get Edge", this);
    named(Check_always_get_border, "Check_always_get_border");
    layout->addWidget(Check_always_get_border);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton("OK", this);
    named(Command1, "Command1");
    Command2 = new QPushButton("Cancel", this);
    named(Command2, "Command2");
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] {
        Save();
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSet::SetHost(EdgeSetHost host) {
    host_ = std::move(host);
    // Without a Msg function the captions become empty.
    auto msg = [this](int16_t n) { return host_.Msg ? Q(host_.Msg(n)) : QString(); };
    Frame1->setTitle(msg(1145));
    Frame2->setTitle(msg(1135));
    const std::pair<const char*, int16_t> captions[] = {
        {"Label2", 1146}, {"Label5", 1147}, {"Label3", 1148}, {"Label6", 1149}, {"Label4", 1150},
        {"Label7", 1151}, {"Label1", 1136}, {"Label8", 1137}, {"Label9", 1138}};
    // Apart from Label7 these labels have no member, so they are found by the object names given
    // in the constructor.
    for (auto [name, n] : captions)
        if (auto* l = findChild<QLabel*>(name)) l->setText(msg(n));
    OptMax->setText(msg(1139));
    OptAvg->setText(msg(1140));
    OptMin->setText(msg(1141));
    fraGray->setTitle(msg(1142));
    OptBtoW->setText(msg(1143));
    OptWtoB->setText(msg(1144));
    fraResult->setTitle(msg(1152));
    fraOffset->setTitle(msg(1153));
    OptNone->setText(msg(1154));
    OptLine->setText(msg(1155));
    OptRound->setText(msg(1156));
}

int frmSet::Open(int16_t toolType, bool fullLayout) {
    toolType_ = toolType;
    if (host_.Msg) setWindowTitle(Q(host_.Msg(1134)));
    // The reduced layout leaves the element-search keys out of sight; they
    // are loaded and written back all the same.
    Frame1->setVisible(fullLayout);
    // The tool type must be stored before this call, since Load passes it on to LoadEdgeSet.
    Load();
    adjustSize();
    return exec();
}

bool frmSet::event(QEvent* e) {
    // Every activation shows what the settings file holds.
    if (e->type() == QEvent::WindowActivate) Load();
    return QDialog::event(e);
}

EdgeSetForm frmSet::Form() const {
    EdgeSetForm f;
    for (size_t i = 0; i < Text.size(); ++i)
        f.Text[i] = Text[i]->text().toStdString();
    f.Point = HPointScr->value();
    f.Def = HDefScr->value();
    f.Trim = HTcroll1->value();
    // Load maps the same codes back to buttons, so both places must change together: 0 is OptAvg,
    // 1 OptMax and 2 OptMin.
    f.Result = OptAvg->isChecked() ? 0 : OptMax->isChecked() ? 1 : OptMin->isChecked() ? 2 : 0;
    f.Gray = OptBtoW->isChecked() ? 1 : OptWtoB->isChecked() ? 2 : 0;
    f.OffsetType = OptNone->isChecked()    ? 0
                   : OptLine->isChecked()  ? 1
                   : OptRound->isChecked() ? 2
                                           : 0;
    f.AlwaysGetEdge = Check_always_get_border->isChecked();
    return f;
}

// The controls' present values go to LoadEdgeSet with the tool type, and the form it returns fills
// the controls. A code without a button of its own falls to the last choice of its test: a Gray of
// 0 ticks OptWtoB, just as 2 does.
void frmSet::Load() {
    const EdgeSetForm f = LoadEdgeSet(toolType_, Form(), host_.IniFileName, host_.DecimalMark);
    for (size_t i = 0; i < Text.size(); ++i)
        Text[i]->setText(Q(f.Text[i]));
    HPointScr->setValue(f.Point);
    HDefScr->setValue(f.Def);
    HTcroll1->setValue(f.Trim);
    // valueChanged is not emitted when a bar already stands at the loaded value, so the labels are
    // written here too; a new dialog whose bars need not move would otherwise show them empty.
    PointLab->setText(Q(ScrollLabel(EdgeScroll::Point, f.Point)));
    DefLab->setText(Q(ScrollLabel(EdgeScroll::Def, f.Def)));
    TrimLab->setText(Q(ScrollLabel(EdgeScroll::Trim, f.Trim)));
    (f.Result == 1 ? OptMax : f.Result == 2 ? OptMin : OptAvg)->setChecked(true);
    (f.Gray == 1 ? OptBtoW : OptWtoB)->setChecked(true);
    (f.OffsetType == 1 ? OptLine : f.OffsetType == 2 ? OptRound : OptNone)->setChecked(true);
    Check_always_get_border->setChecked(f.AlwaysGetEdge);
    HPointScr->setEnabled(f.PointEnabled);
    HDefScr->setEnabled(f.DefEnabled);
    HTcroll1->setEnabled(f.TrimEnabled);
    fraResult->setEnabled(f.ResultEnabled);
    fraGray->setEnabled(f.GrayEnabled);
}

void frmSet::Save() {
    EdgeSetForm f = Form();
    // SaveEdgeSet needs a settings object to work on; without one from the image window it gets
    // this local one, which is then dropped.
    image::ImageSettings none;
    image::ImageSettings* vars = host_.ImageVariables ? host_.ImageVariables() : nullptr;
    SaveEdgeSet(toolType_, f, host_.IniFileName, host_.DecimalMark, vars ? *vars : none);
    // The callback comes after the save, so the image window is told once SaveEdgeSet is done with
    // its variables.
    if (vars && host_.ImageVariablesChanged) host_.ImageVariablesChanged();
}

} // namespace optics
