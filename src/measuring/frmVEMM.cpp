#include "measuring/frmVEMM.h"
#include "measuring/OpenCount.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "counters/CounterContext.h"
#include "counters/CounterWindowHooks.h"
#include "kernel/KernelState.h"
#include "kernel/NumberText.h"
#include "measuring/CommandCycle.h"
#include "measuring/LogPrintout.h"
#include "measuring/MeasuringHost.h"
#include "measuring/StartupTexts.h"
#include "measuring/UnitSwitch.h"
#include "platform/basic/Basic.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/ShellSettings.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace measuring {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

frmVEMM::frmVEMM(shell::StatusBarModel& statusBar, std::string iniFile, QWidget* parent)
    : QWidget(parent), bar_(statusBar), iniFile_(std::move(iniFile)) {
    setObjectName("frmVEMM");
    setWindowTitle(tr("Measuring"));
    auto* grid = new QGridLayout(this);
    auto panel = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->installEventFilter(this);
        return b;
    };
    Panel3D12 = panel("Panel3D12", QString());
    pnlPointCount = panel("pnlPointCount", "0");
    pnlNonLimitPointCount = panel("pnlNonLimitPointCount", "0");
    lblPointCount = panel("lblPointCount", "0");
    lblPointCount->hide(); // the dispatcher's trigger, mirrored by pnlPointCount
    Panel3D17 = panel("Panel3D17", QString());
    Unit = panel("Unit", "mm");
    pnlProbeDimeter = panel("pnlProbeDimeter", "0.000");
    Panel3D29 = panel("Panel3D29", QString());
    Panel3D37 = panel("Panel3D37", QString());
    Panel3D37->hide();
    txtMNo = new QLineEdit("900", this);
    txtMNo->setObjectName("txtMNo");
    cboEleType = new QComboBox(this);
    cboEleType->setObjectName("cboEleType");
    Picture1 = button("Picture1", tr("Edge"));
    Picture2 = button("Picture2", tr("Point"));
    Picture3 = button("Picture3", tr("Line"));
    cmdPointInput = button("cmdPointInput", tr("Input"));
    cmdRecall = button("cmdRecall", tr("Recall"));
    cmdCancel = button("cmdCancel", tr("Cancel"));
    cmdMemo = button("cmdMemo", tr("Memo"));
    cmd3dCal = button("cmd3dCal", tr("Calculate"));
    cmdQuit = button("cmdQuit", tr("Quit"));
    Command3D4 = button("Command3D4", tr("Delete Last"));
    Text1 = new QTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);

    grid->addWidget(Picture2, 0, 0);
    grid->addWidget(Picture1, 0, 1);
    grid->addWidget(Picture3, 0, 2);
    grid->addWidget(Panel3D12, 1, 0, 1, 2);
    grid->addWidget(Panel3D17, 1, 2);
    grid->addWidget(pnlPointCount, 2, 0);
    grid->addWidget(pnlNonLimitPointCount, 2, 0);
    grid->addWidget(lblPointCount, 2, 1);
    grid->addWidget(Unit, 2, 1);
    grid->addWidget(pnlProbeDimeter, 2, 2);
    grid->addWidget(cmdPointInput, 3, 0);
    grid->addWidget(Command3D4, 3, 1);
    grid->addWidget(cmd3dCal, 3, 2);
    grid->addWidget(cmdRecall, 4, 0);
    grid->addWidget(cmdCancel, 4, 1);
    grid->addWidget(cmdMemo, 4, 2);
    grid->addWidget(txtMNo, 5, 0);
    grid->addWidget(cboEleType, 5, 1);
    grid->addWidget(cmdQuit, 5, 2);
    Text2 = new QLineEdit(this);
    Text2->setObjectName("Text2");
    Command3D13 = button("Command3D13", tr("Print"));
    Command3D13->setEnabled(false);
    grid->addWidget(Text1, 6, 0, 1, 3);
    grid->addWidget(Text2, 9, 0, 1, 2);
    grid->addWidget(Command3D13, 9, 2);
    grid->addWidget(Panel3D29, 7, 0, 1, 3);
    for (const char* t : {"Line", "Arc", "Point", "Circle"})
        cboEleType->addItem(t);
    // Status and function panels whose captions come from the catalogue.
    auto* functions = new QGridLayout;
    int slot = 0;
    for (const ControlCaption& c : WindowCaptions()) {
        if (findChild<QWidget*>(c.control)) continue;
        const std::string name = c.control;
        QWidget* w = name.rfind("Command3D", 0) == 0 ? static_cast<QWidget*>(button(c.control, {}))
                                                     : panel(c.control, {});
        functions->addWidget(w, slot / 6, slot % 6);
        ++slot;
    }
    grid->addLayout(functions, 8, 0, 1, 3);
    Panel3D5 = findChild<QLabel*>("Panel3D5");
    Panel3D35 = findChild<QLabel*>("Panel3D35");
    if (Panel3D35) Panel3D35->setText("OFF");
    Text1->viewport()->installEventFilter(this);
    Text1->setContextMenuPolicy(Qt::NoContextMenu);
    for (const char* name :
         {"Unit", "Panel3D21", "Panel3D16", "Panel3D4", "Panel3D24", "Panel3D29", "Panel3D25"})
        if (auto* w = findChild<QWidget*>(name)) w->installEventFilter(this);
    connect(Command3D13, &QPushButton::clicked, this, [this] { Command3D13_Click(); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { Text2_Enter(); });

    connect(cmdPointInput, &QPushButton::clicked, this, [this] { cmdPointInput_Click(); });
    connect(cmd3dCal, &QPushButton::clicked, this, [this] { cmd3dCal_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    // Cancel and delete-last take back the last point of the running count.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (cycle_) TakeBackLastPoint(*cycle_, false);
    });
    connect(Command3D4, &QPushButton::clicked, this, [this] {
        if (cycle_) TakeBackLastPoint(*cycle_, true);
    });
    connect(Picture1, &QPushButton::clicked, this, [this] { Picture_Click("112", false); });
    connect(Picture2, &QPushButton::clicked, this, [this] { Picture_Click("111", false); });
    connect(Picture3, &QPushButton::clicked, this, [this] { Picture_Click("121", false); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Redraw();
}

frmVEMM::~frmVEMM() {
    if (cycle_) cycle_->SetChangeHandler({});
}

void frmVEMM::AttachCycle(CommandCycle& cycle) {
    cycle_ = &cycle;
    cycle.SetChangeHandler([this] { Redraw(); });
    Redraw();
}

void frmVEMM::Form_Load() {
    initialGoHome_ = shell::ReadSystemInt("InitialGoHome", "0", 10, iniFile_);
    startDir_ = QDir::currentPath().toStdString();
    Set_TOL(0);
    if (!cycle_) return;
    ApplyStartupTexts();
    auto& ctx = cycle_->Counters();
    auto& ks = cycle_->Kernel();
    auto& st = cycle_->State();
    auto& cs = ctx.cs;
    cs.Sts_MCS = true;

    std::vector<std::string> errors;
    ReadMeasuringSettings(iniFile_, ctx.decimalMark, settings_, &errors);
    for (const std::string& e : errors)
        ctx.prompt.MsgBox(e, platform::vbOKOnly, ctx.appTitle);

    // A fresh measuring state: the machine system, no offsets, no command.
    cycle_->Model().Text1.clear();
    ks.WorkPlane = 1;
    ks.WcsOrgX = ks.WcsOrgY = ks.WcsOrgZ = 0;
    ks.WcsZL = 0, ks.WcsZM = 0, ks.WcsZN = 1;
    ks.WcsXL = 1, ks.WcsXM = 0, ks.WcsXN = 0;
    st.InclOrgX = st.InclOrgY = st.InclOrgZ = 0;
    st.InclZL = 0, st.InclZM = 0, st.InclZN = 1;
    st.InclXL = 1, st.InclXM = 0, st.InclXN = 0;
    cs.PosiOffsetX = cs.PosiOffsetY = cs.PosiOffsetZ = 0;
    cs.ProbeTouched = false;
    cs.DummyActive = 0;
    st.RepeatActive = false;
    ks.RecallCount = 0;
    cycle_->Shell().FixedPointCount = true;
    cycle_->Model().PointInputOn = true;

    st.ProbeDia = settings_.ProbeDimeter;
    st.AutoDummy = settings_.AutoDummy;
    st.AutoDummyLength = settings_.AutoDummyLength;
    cs.DecimalFmt = kernel::DecimalFmtFor(settings_.Decimals);
    QFont f = cmdPointInput->font();
    f.setPointSize(settings_.VEMOSIZE);
    for (const char* name : CommandButtons())
        if (auto* b = findChild<QPushButton*>(name)) b->setFont(f);
    Redraw();
}

void frmVEMM::ApplyStartupTexts() {
    if (!cycle_) return;
    const QString family = Q(cycle_->Msg(2));
    QFont windowFont = font();
    if (!family.isEmpty()) windowFont.setFamily(family);
    setFont(windowFont);
    for (const ControlCaption& c : WindowCaptions()) {
        QWidget* w = findChild<QWidget*>(c.control);
        if (!w) continue;
        w->setFont(windowFont);
        if (c.message == 0) continue;
        const QString text = Q(cycle_->Msg(c.message));
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text);
        else if (auto* b = qobject_cast<QPushButton*>(w))
            b->setText(text);
    }
    // The command buttons' size from the catalogue, until the settings say otherwise.
    const double size = platform::basic::Val(cycle_->Msg(987));
    if (size > 0)
        for (const char* name : CommandButtons())
            if (auto* b = findChild<QPushButton*>(name)) {
                QFont bf = b->font();
                bf.setPointSizeF(size);
                b->setFont(bf);
            }
}

void frmVEMM::Form_Unload() {
    Timer1->stop();
    Timer2->stop();
    if (!Shutdown || !ShutdownValues) return;
    ShutdownState st = ShutdownValues();
    const std::vector<std::string> failures = MeasuringShutdown(st, *Shutdown);
    if (!failures.empty() && cycle_) {
        std::string text;
        for (const std::string& f : failures)
            text += f + "\r\n";
        cycle_->Counters().prompt.MsgBox(text, platform::vbOKOnly, cycle_->Counters().appTitle);
    }
}

namespace {
// The hooks of the unit switch with the measuring window's own probe
// diameters; the rest goes to the application's hooks.
class VemmUnitHooks : public counters::CounterWindowHooks {
public:
    VemmUnitHooks(counters::CounterWindowHooks* outer, float& probe, float& org)
        : outer_(outer), probe_(probe), org_(org) {}
    void SelectSystemUnitOption(bool inch) override {
        if (outer_) outer_->SelectSystemUnitOption(inch);
    }
    void SelectSystemDecimalsOption(int d) override {
        if (outer_) outer_->SelectSystemDecimalsOption(d);
    }
    float* ProbeDia() override { return &probe_; }
    float* OrgProbeDimeter() override { return &org_; }
    void SetKeypadText(const std::string& t) override {
        if (outer_) outer_->SetKeypadText(t);
    }

private:
    counters::CounterWindowHooks* outer_;
    float& probe_;
    float& org_;
};
} // namespace

void frmVEMM::Unit_Click() {
    if (!cycle_) return;
    VemmUnitHooks hooks(UnitHooks, cycle_->State().ProbeDia, settings_.OrgProbeDimeter);
    UnitSwitchHost none;
    std::string caption = pnlProbeDimeter->text().toStdString();
    measuring::Unit_Click(cycle_->Counters(), hooks, UnitHost ? *UnitHost : none, caption,
                          settings_.Decimals);
    Redraw();
    pnlProbeDimeter->setText(Q(caption));
}

void frmVEMM::Text1_Change() {
    if (!cycle_) return;
    std::string& log = cycle_->Model().Text1;
    TrimResultLog(log);
    Command3D13->setEnabled(!log.empty());
    const QString text = Q(log);
    if (Text1->toPlainText() != text) {
        Text1->setPlainText(text);
        Text1->moveCursor(QTextCursor::End);
    }
}

bool frmVEMM::Command3D13_Click(const std::string& pdfFile) {
    if (!cycle_) return false;
    QTextCursor sel = Text1->textCursor();
    std::string text = sel.hasSelection()
                           ? sel.selectedText().replace(QChar(0x2029), "\r\n").toStdString()
                           : cycle_->Model().Text1;
    auto& ctx = cycle_->Counters();
    return PrintResultLog(text, pdfFile.empty() ? PrintPdfFile : pdfFile, ctx.prompt,
                          [this](int16_t n) { return cycle_->Msg(n); });
}

void frmVEMM::Text2_Enter() {
    if (!cycle_) return;
    std::string entry = Text2->text().toStdString();
    struct NoRunner : RepeatLineRunner {
        void RunRepeatLine(const std::string&) override {}
        int16_t RepeatLineNo() override { return 0; }
        void SetRepeatLineNo(int16_t) override {}
    } none;
    CommandEntryHost host;
    host.UseFixedPointCount = [this] {
        cycle_->Shell().FixedPointCount = true;
        cycle_->Model().pnlNonLimitPointCountVisible = false;
        cycle_->Model().pnlPointCountVisible = true;
    };
    host.UnloadRecallWindow = [this] { cycle_->Host().UnloadRecallWindow(); };
    host.Refuse = [this](const std::string& why) {
        auto& ctx = cycle_->Counters();
        ctx.prompt.MsgBox(why, platform::vbExclamation, ctx.appTitle);
    };
    if (CommandEntryEnter(entry, LineRunner ? *LineRunner : none, host)) Text2->clear();
    Redraw();
}

void frmVEMM::Panel3D16_Click() {
    if (!cycle_) return;
    std::string c = Panel3D17->text().toStdString();
    TogglePointInput(c, [this](int16_t n) { return cycle_->Msg(n); });
    cycle_->Model().PointInputOn = c == cycle_->Msg(451);
    Redraw();
}

void frmVEMM::Panel3D4_Click() {
    if (!cycle_ || !Panel3D5) return;
    std::string c = Panel3D5->text().toStdString();
    TogglePrint(
        c, [this](int16_t n) { return cycle_->Msg(n); }, EndPrintDoc);
    Panel3D5->setText(Q(c));
}

void frmVEMM::Panel3D24_Click() {
    if (!cycle_ || !Panel3D35) return;
    std::string c = Panel3D35->text().toStdString();
    ToggleTolerance(c, cycle_->Model().Text1, [this](int16_t n) { return cycle_->Msg(n); });
    Panel3D35->setText(Q(c));
    Text1_Change();
}

void frmVEMM::Panel3D25_Click() {
    if (!cycle_ || !UnitHooks) return;
    auto* p36 = findChild<QLabel*>("Panel3D36");
    const bool dms = p36 && p36->text().toStdString() == cycle_->Msg(399);
    // Degrees-minutes-seconds shown: choose decimal degrees, else D.M.S.
    UnitHooks->SelectSystemAngleOption(!dms);
    if (p36) p36->setText(Q(cycle_->Msg(dms ? 400 : 399)));
}

void frmVEMM::Text1_RightClick() {
    QPalette pal = Text1->palette();
    const QColor start(0, 0, 128);
    std::optional<QColor> color;
    if (ChooseColor) {
        color = ChooseColor(start);
    } else {
        const QColor c = QColorDialog::getColor(start, this);
        if (c.isValid()) color = c;
    }
    if (!color) return;
    pal.setColor(QPalette::Base, *color);
    Text1->setPalette(pal);
    std::optional<QFont> font;
    if (ChooseFont) {
        font = ChooseFont(Text1->font());
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, Text1->font(), this);
        if (ok) font = f;
    }
    if (font) Text1->setFont(*font);
}

void frmVEMM::Panel3D29_Click() {
    if (Retry)
        if (RetryState* r = Retry()) RetryStep(*r);
}

int16_t frmVEMM::Get_TOL() const {
    return cycle_ ? cycle_->Get_TOL() : tol_;
}

void frmVEMM::Set_TOL(int16_t value) {
    if (cycle_) {
        cycle_->Set_TOL(value);
        return;
    }
    tol_ = value;
    bar_.Set_StatusBar("TOL_V", value != 0 ? "ON" : "OFF");
}

int32_t frmVEMM::Get_MeasuNo() const {
    return cycle_ ? cycle_->Get_MeasuNo() : measuNo_;
}

void frmVEMM::Set_MeasuNo(int32_t n) {
    if (cycle_) {
        cycle_->Set_MeasuNo(n);
        return;
    }
    measuNo_ = n;
    bar_.Set_StatusBar("MeasuNo_V", std::to_string(n));
}

void frmVEMM::Redraw() {
    if (!cycle_) return;
    const WindowModel& m = cycle_->Model();
    pnlPointCount->setText(QString::number(m.pnlPointCount));
    pnlPointCount->setVisible(m.pnlPointCountVisible);
    pnlNonLimitPointCount->setText(QString::number(m.pnlNonLimitPointCount));
    pnlNonLimitPointCount->setVisible(m.pnlNonLimitPointCountVisible);
    lblPointCount->setText(QString::number(m.lblPointCount));
    Panel3D12->setText(Q(cycle_->Panel3D12Text()));
    Panel3D17->setText(Q(cycle_->Msg(m.PointInputOn ? 451 : 389)));
    Unit->setText(Q(cycle_->Kernel().Unit));
    pnlProbeDimeter->setText(QString::number(cycle_->State().ProbeDia, 'f', 3));
    Command3D4->setEnabled(m.Command3D4Enabled);
    cmd3dCal->setEnabled(m.cmd3dCalEnabled);
    if (cycle_->Kernel().Unit != "mm")
        pnlProbeDimeter->setText(QString::number(cycle_->State().ProbeDia, 'f', 4));
    Text1_Change();
}

void frmVEMM::cmdPointInput_Click() {
    if (PointInput) PointInput();
}

void frmVEMM::cmd3dCal_Click() {
    if (cycle_) cycle_->cmd3dCal_Click();
}

void frmVEMM::cmdQuit_Click() {
    if (EndCommand) EndCommand();
}

void frmVEMM::Picture_Click(const std::string& code, bool doubleClick) {
    if (StartCommand) StartCommand(code, doubleClick ? 0 : 1);
}

bool frmVEMM::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Picture1) return Picture_Click("112", true), true;
        if (watched == Picture2) return Picture_Click("111", true), true;
        if (watched == Picture3) return Picture_Click("121", true), true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QString name = watched->objectName();
        if (name == "Unit" || name == "Panel3D21") return Unit_Click(), true;
        if (name == "Panel3D16") return Panel3D16_Click(), true;
        if (name == "Panel3D4") return Panel3D4_Click(), true;
        if (name == "Panel3D24") return Panel3D24_Click(), true;
        if (name == "Panel3D29") return Panel3D29_Click(), true;
        if (name == "Panel3D25") return Panel3D25_Click(), true;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == Text1->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        Text1_RightClick();
        return true;
    }
    // The space bar on the buttons and pictures takes a point at the cross line.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        cmdPointInput_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace measuring
