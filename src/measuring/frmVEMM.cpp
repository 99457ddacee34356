#include "measuring/frmVEMM.h"
#include "lights/control/LightLevels.h"
#include "measuring/OpenCount.h"
#include "programlines/CommandCodes.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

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
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/forms/CatalogueFont.h"
#include "platform/forms/FontColourDialog.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/ShellSettings.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace measuring {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The function pictures: command, icons shown while pressed and released
// (no icon: the picture keeps its look), and whether the space bar takes a
// point. The line's icons live in the folder "v25d-img".
struct PictureButton {
    const char* name;
    std::string_view code;
    const char* downIcon;
    const char* upIcon;
    bool spaceTakesPoint;
    const char* builtIn; // shipped icon the picture starts with
    const char* tip;
};
constexpr PictureButton kPictures[] = {
    {"Picture1", codes::kEdgePoint, "SDDOWN.ICO", "SDUP.ICO", false, "SDUP.ICO", "Edge point"},
    {"Picture2", codes::kPoint, nullptr, nullptr, true, "PT.ICO", "Point"},
    {"Picture3", codes::kLine, "v25d-img/LNDOWN.ICO", "v25d-img/LNUP.ICO", true,
     "v25d-img/LNUP.ICO", "Line"},
    {"Picture4", codes::kStepLine, "LNOSDOWN.ICO", "LNOSUP.ICO", true, "LNOSUP.ICO", "Step line"},
    {"Picture5", codes::kPlane, "PLDOWN.ICO", "PLUP.ICO", false, "PLUP.ICO", "Plane"},
    {"Picture6", codes::kStepPlane, "PlosDOWN.ICO", "Plosup.ICO", false, "Plosup.ICO",
     "Step plane"},
    {"Picture7", codes::kPointKeyin, "keyindn.ICO", "keyinup.ICO", false, "keyinup.ICO",
     "Point key-in"},
    {"Picture8", codes::kCircle, "ciDOWN.ICO", "ciup.ICO", true, "ciup.ICO", "Circle"},
    {"Picture9", codes::kSphere, "SPDOWN.ICO", "SPUP.ICO", false, "SPUP.ICO", "Sphere"},
    {"Picture10", codes::kCylinder, "CYDOWN.ICO", "CYUP.ICO", false, "CYUP.ICO", "Cylinder"},
};

// Buttons that start a command of another group; the mouse-driven ones
// (probe calibration) have no click action.
struct ToolButton {
    const char* name;
    std::string_view code;
    bool onClick;
};
constexpr ToolButton kToolButtons[] = {
    {"Command3D2", codes::kPlaneAlign, true},
    {"Command3D5", codes::kInclPlaneAlign, true},
    {"Command3D6", codes::kOrgSet, true},
    {"Command3D7", codes::kAxisAlign, true},
    {"Command3D9", codes::kCoordSysSave, true},
    {"Command3D10", codes::kCoordSysRecall, true},
    {"Command3D33", codes::kCoordSysRecall, true},
    {"Command3D11", codes::kProbeCal, false},
    {"Command3D12", codes::kSpaceIntersection, true},
    {"Command3D14", codes::kSimpleCombination, true},
    {"Command3D16", codes::kIntersection, true},
    {"Command3D17", codes::kMidPoint, true},
};

// Buttons on which the space bar takes a point instead of pressing them.
bool SpaceTakesPoint(const QString& name) {
    static const QStringList names = {"Command3D1",  "Command3D3",  "Command3D4", "Command3D13",
                                      "Command3D14", "Command3D16", "Command3D17"};
    if (names.contains(name)) return true;
    for (const PictureButton& p : kPictures)
        if (name == QLatin1String(p.name)) return p.spaceTakesPoint;
    return false;
}

int PictureIndex(const QObject* watched, const std::array<QPushButton*, 10>& pictures) {
    for (size_t i = 0; i < pictures.size(); ++i)
        if (watched == pictures[i]) return static_cast<int>(i) + 1;
    return 0;
}

void SwitchTimer(QTimer& timer, bool on) {
    if (on)
        timer.start();
    else
        timer.stop();
}

// The shipped icons are compiled in as well, so a picture has its look
// before the program folder holds the files.
QIcon BuiltInIcon(const char* file) {
    return QIcon(QStringLiteral(":/data/") + QLatin1String(file));
}
} // namespace

frmVEMM::frmVEMM(shell::StatusBarModel& statusBar, std::string iniFile, QWidget* parent)
    : QWidget(parent), bar_(statusBar), iniFile_(std::move(iniFile)) {
    setObjectName("frmVEMM");
    setWindowTitle(tr("Measuring"));
    auto* grid = new QGridLayout(this);
    // Tight rows: the window stands below the quick panel in a frame that
    // leaves it little more than 500 pixels on a 1000-line screen.
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(3);
    BuildCountControls();
    LayOutCountArea(*grid);
    grid->addLayout(BuildFunctionArea(), 8, 0, 1, 3);
    Panel3D2 = findChild<QLabel*>("Panel3D2");
    Panel3D5 = findChild<QLabel*>("Panel3D5");
    Panel3D35 = findChild<QLabel*>("Panel3D35");
    if (Panel3D35) Panel3D35->setText("OFF");
    WatchClickPanels();
    ConnectButtons();
    EnableServedControls();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Redraw();
}

QLabel* frmVEMM::NewPanel(const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QPushButton* frmVEMM::NewButton(const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->installEventFilter(this);
    return b;
}

// The command name, the point counts, the unit and probe diameter, the
// folder panels, the measure number, the element kind, the function
// pictures, the count buttons, the result log and the command entry.
void frmVEMM::BuildCountControls() {
    Panel3D12 = NewPanel("Panel3D12", QString());
    pnlPointCount = NewPanel("pnlPointCount", "0");
    pnlNonLimitPointCount = NewPanel("pnlNonLimitPointCount", "0");
    lblPointCount = NewPanel("lblPointCount", "0");
    lblPointCount->hide(); // the dispatcher's trigger, mirrored by pnlPointCount
    Panel3D17 = NewPanel("Panel3D17", QString());
    Unit = NewPanel("Unit", "mm");
    pnlProbeDimeter = NewPanel("pnlProbeDimeter", "0.000");
    Panel3D29 = NewPanel("Panel3D29", QString());
    Panel3D37 = NewPanel("Panel3D37", QString());
    Panel3D37->hide();
    // The program folder's path alone sizes nothing.
    Panel3D29->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Panel3D37->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    txtMNo = new QLineEdit("900", this);
    txtMNo->setObjectName("txtMNo");
    cboEleType = new QComboBox(this);
    cboEleType->setObjectName("cboEleType");
    for (const char* t : {"Line", "Arc", "Point", "Circle"})
        cboEleType->addItem(t);
    for (size_t i = 0; i < Pictures.size(); ++i) {
        const PictureButton& p = kPictures[i];
        Pictures[i] = NewButton(p.name, {});
        Pictures[i]->setToolTip(tr(p.tip));
        Pictures[i]->setIconSize(QSize(32, 32));
        Pictures[i]->setIcon(BuiltInIcon(p.builtIn));
        Pictures[i]->setMinimumSize(40, 40);
    }
    cmdPointInput = NewButton("cmdPointInput", tr("Input"));
    cmdRecall = NewButton("cmdRecall", tr("Recall"));
    cmdCancel = NewButton("cmdCancel", tr("Cancel"));
    cmdMemo = NewButton("cmdMemo", tr("Memo"));
    cmd3dCal = NewButton("cmd3dCal", tr("Calculate"));
    cmdQuit = NewButton("cmdQuit", tr("Quit"));
    Command3D4 = NewButton("Command3D4", tr("Delete Last"));
    Text1 = new QTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setReadOnly(true);
    // The result log scrolls; three lines of it are enough to follow a
    // measurement, so it gives up its height before any control does.
    Text1->setMinimumHeight(3 * Text1->fontMetrics().lineSpacing() + 2 * Text1->frameWidth());
    Text1->setContextMenuPolicy(Qt::NoContextMenu);
    Text2 = new QLineEdit(this);
    Text2->setObjectName("Text2");
    Command3D13 = NewButton("Command3D13", tr("Print"));
    Command3D13->setEnabled(false);
}

void frmVEMM::LayOutCountArea(QGridLayout& grid) {
    auto* pictures = new QHBoxLayout;
    for (QPushButton* p : Pictures)
        pictures->addWidget(p);
    pictures->addStretch();
    grid.addLayout(pictures, 0, 0, 1, 3);
    grid.addWidget(Panel3D12, 1, 0, 1, 2);
    grid.addWidget(Panel3D17, 1, 2);
    grid.addWidget(pnlPointCount, 2, 0);
    grid.addWidget(pnlNonLimitPointCount, 2, 0);
    grid.addWidget(lblPointCount, 2, 1);
    grid.addWidget(Unit, 2, 1);
    grid.addWidget(pnlProbeDimeter, 2, 2);
    grid.addWidget(cmdPointInput, 3, 0);
    grid.addWidget(Command3D4, 3, 1);
    grid.addWidget(cmd3dCal, 3, 2);
    grid.addWidget(cmdRecall, 4, 0);
    grid.addWidget(cmdCancel, 4, 1);
    grid.addWidget(cmdMemo, 4, 2);
    grid.addWidget(txtMNo, 5, 0);
    grid.addWidget(cboEleType, 5, 1);
    grid.addWidget(cmdQuit, 5, 2);
    grid.addWidget(Text1, 6, 0, 1, 3);
    grid.addWidget(Panel3D29, 7, 0, 1, 3);
    grid.addWidget(Text2, 9, 0, 1, 2);
    grid.addWidget(Command3D13, 9, 2);
}

// Status and function panels whose captions come from the catalogue: the
// short panel captions five to a row, the command buttons, whose captions
// run to a few words ("Recall Coordinate System"), two to a row so that
// each caption stays whole at the window's width. Then the controls
// without a catalogue caption: the probe-tip frame, the drop panel, the
// letter buttons.
QLayout* frmVEMM::BuildFunctionArea() {
    auto* functions = new QGridLayout;
    functions->setSpacing(2);
    auto* commands = new QGridLayout;
    commands->setSpacing(2);
    constexpr int kColumns = 5;
    constexpr int kCommandColumns = 2;
    int slot = 0;
    int commandSlot = 0;
    auto addFunction = [&](QWidget* w) {
        functions->addWidget(w, slot / kColumns, slot % kColumns);
        ++slot;
    };
    for (const ControlCaption& c : WindowCaptions()) {
        if (findChild<QWidget*>(c.control)) continue;
        const std::string name = c.control;
        if (name.rfind("Command3D", 0) == 0) {
            commands->addWidget(NewButton(c.control, {}), commandSlot / kCommandColumns,
                                commandSlot % kCommandColumns);
            ++commandSlot;
            continue;
        }
        QWidget* w = NewPanel(c.control, {});
        if (name == "Panel3D34") continue; // placed in the probe-tip frame below
        addFunction(w);
    }
    addFunction(BuildProbeTipFrame());
    auto* drop = NewPanel("Panel3D6", QString());
    drop->setAcceptDrops(true);
    drop->installEventFilter(this);
    addFunction(drop);
    for (const auto& [name, text] :
         {std::pair{"Command3D1", "R"}, std::pair{"Command3D3", "M"}, std::pair{"Command3D19", "+"},
          std::pair{"Command3D33", "CS"}, std::pair{"Command3D14", "I R"}})
        addFunction(NewButton(name, QString::fromLatin1(text)));
    auto* functionArea = new QVBoxLayout;
    functionArea->setSpacing(2);
    functionArea->addLayout(functions);
    functionArea->addLayout(commands);
    return functionArea;
}

// The probe-tip frame around the tip's name (Panel3D34) and number, with
// the motorised probe head's orientation (lblPHD10_0 probe number, _1 angle
// A, _2 angle B), written by the head window and shown with a head.
QWidget* frmVEMM::BuildProbeTipFrame() {
    auto* tipFrame = new QFrame(this);
    tipFrame->setObjectName("Panel3D27");
    tipFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* tipLayout = new QHBoxLayout(tipFrame);
    tipLayout->setContentsMargins(1, 1, 1, 1);
    Panel3D32 = NewPanel("Panel3D32", "30");
    for (QWidget* w : {static_cast<QWidget*>(findChild<QLabel*>("Panel3D34")),
                       static_cast<QWidget*>(Panel3D32)}) {
        tipLayout->addWidget(w);
        w->installEventFilter(this);
    }
    for (const auto& [name, shown] : {std::pair{"lblPHD10_0", "1"}, std::pair{"lblPHD10_1", "0.0"},
                                      std::pair{"lblPHD10_2", "-180.0"}}) {
        QLabel* l = NewPanel(name, shown);
        l->hide();
        tipLayout->addWidget(l);
    }
    tipFrame->installEventFilter(this);
    return tipFrame;
}

// The panels that act on a click (see eventFilter) and the result log's
// right and double clicks.
void frmVEMM::WatchClickPanels() {
    Text1->viewport()->installEventFilter(this);
    for (const char* name :
         {"Unit", "Panel3D21", "Panel3D16", "Panel3D4", "Panel3D24", "Panel3D29", "Panel3D25",
          "Panel3D22", "Panel3D23", "Panel3D26", "Panel3D28", "Panel3D18", "Panel3D2"})
        if (auto* w = findChild<QWidget*>(name)) w->installEventFilter(this);
}

void frmVEMM::ConnectButtons() {
    connect(Command3D13, &QPushButton::clicked, this, [this] { Command3D13_Click(); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { Text2_Enter(); });
    connect(cmdPointInput, &QPushButton::clicked, this, [this] { cmdPointInput_Click(); });
    connect(cmd3dCal, &QPushButton::clicked, this, [this] { cmd3dCal_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    // Cancel and delete-last take back the last point of the running count.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // A point of the running count is given back, also within a run,
        // which then waits for it again; with none to give back a run ends
        // at its step.
        const bool pointTaken = cycle_ && cycle_->State().CurMeasuCode != codes::kIdle &&
                                cycle_->Model().pnlPointCount < cycle_->Kernel().MeasuPtCount;
        if (!pointTaken && EndRun && EndRun()) return;
        if (cycle_) TakeBackLastPoint(*cycle_, false);
    });
    connect(Command3D4, &QPushButton::clicked, this, [this] {
        if (cycle_) TakeBackLastPoint(*cycle_, true);
    });
    for (int n = 1; n <= static_cast<int>(Pictures.size()); ++n)
        connect(Pictures[static_cast<size_t>(n - 1)], &QPushButton::clicked, this,
                [this, n] { Picture_Click(n); });
    connect(cboEleType, &QComboBox::activated, this, [this](int index) {
        if (ElementKindChosen) ElementKindChosen(cboEleType->itemText(index).toStdString());
    });
    connect(cmdMemo, &QPushButton::clicked, this, [this] { cmdMemo_Click(); });
    connect(cmdRecall, &QPushButton::clicked, this, [this] { cmdRecall_Click(); });
    connect(Button("Command3D1"), &QPushButton::clicked, this, [this] { Command3D1_Click(); });
    connect(Button("Command3D3"), &QPushButton::clicked, this, [this] { Command3D3_Click(); });
    connect(Button("Command3D8"), &QPushButton::clicked, this, [this] { Command3D8_Click(); });
    connect(Button("Command3D19"), &QPushButton::clicked, this, [this] { TakePoint(); });
    for (const ToolButton& t : kToolButtons)
        if (t.onClick)
            connect(Button(t.name), &QPushButton::clicked, this,
                    [this, code = std::string(t.code)] { StartToolCommand(code); });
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

    ReadMeasuringSettings(iniFile_, ctx.decimalMark, settings_);

    // The light controller comes back with the levels of the last run.
    if (settings_.UseLightControl == 1 && lights::LightChannels(settings_.LC_ControlType) > 0 &&
        Lights)
        Lights->LC_initial(settings_.LC_ControlType);
    for (const auto& [channel, level] :
         StartLightLevels(settings_.LC_ControlType, settings_.UseLightControl, settings_.LightCh))
        LC_Control(channel, level);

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
    platform::forms::SetCatalogueFamily(windowFont, family);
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
    // A point size a font can take (the catalogue is a file like any other).
    const double size = platform::basic::ValOr(cycle_->Msg(987), 0, {0, 1000});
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
    // Result lines printed while printing is on still go out as their job.
    EndPrintDoc();
    // The steps run one by one; a failing step is reported with the others
    // and never keeps the lights on or the levels unsaved.
    class Steps : public ShutdownHost {
    public:
        explicit Steps(frmVEMM& w) : w_(w) {}
        int32_t DMCClose(int32_t handle) override { return w_.DMCClose ? w_.DMCClose(handle) : 0; }
        bool WriteLight(const std::string& key, const std::string& value) override {
            return platform::profile::WritePrivateProfileString("LIGHT", key, value, w_.iniFile_);
        }
        void LC_Control(int16_t channel, int16_t level) override { w_.LC_Control(channel, level); }
        void LC_Finish() override { w_.LC_Finish(); }

    private:
        frmVEMM& w_;
    } steps(*this);
    ShutdownState st;
    st.GalilDMC = cycle_ ? cycle_->Counters().cs.GalilDMC : 0;
    st.GalilHandle = GalilHandle;
    st.LC_ControlType = settings_.LC_ControlType;
    st.UseLightControl = settings_.UseLightControl;
    st.LightControl = LightControl;
    const std::vector<std::string> failures = MeasuringShutdown(st, steps);
    GalilRC = st.GalilRC;
    if (!failures.empty() && cycle_) {
        std::string text;
        for (const std::string& f : failures)
            text += f + "\r\n";
        cycle_->Counters().prompt.MsgBox(text, platform::vbOKOnly, cycle_->Counters().appTitle);
    }
}

void frmVEMM::LC_Control(int16_t channel, int16_t level) {
    if (!Lights) {
        if (channel < 1 || channel > static_cast<int16_t>(LightControl.size())) return;
        LightControl[static_cast<size_t>(channel - 1)] = level;
        return;
    }
    // The type may have been changed in the settings since the load.
    settings_.LC_ControlType = shell::ReadSystemInt("LC_ControlType", "1", 10, iniFile_);
    const int16_t type = settings_.LC_ControlType;
    if (settings_.UseLightControl != 1 && settings_.UseLightControl != 2) {
        Lights->Refused(type);
        return;
    }
    if (!Lights->Send(type, channel, level)) {
        settings_.UseLightControl = 0;
        return;
    }
    if (channel >= 1 && channel <= lights::LightChannels(type))
        LightControl[static_cast<size_t>(channel - 1)] = level;
}

void frmVEMM::KeepLightLevel(int16_t channel, int16_t level) {
    if (channel >= 1 && channel <= static_cast<int16_t>(LightControl.size()))
        LightControl[static_cast<size_t>(channel - 1)] = level;
}

void frmVEMM::LC_Finish() {
    if (Lights) Lights->LC_Finish();
}

bool frmVEMM::SetOrgProbeDimeter(double mm, bool heldInInch) {
    if (!kSphereDiameterRangeMm.Holds(mm)) return false;
    settings_.OrgProbeDimeter = static_cast<float>(heldInInch ? mm / 25.4 : mm);
    return true;
}

void frmVEMM::ConvertOrgProbeDimeter(bool inch) {
    float& v = settings_.OrgProbeDimeter;
    v = static_cast<float>(inch ? v / 25.4 : v * 25.4);
}

namespace {
// The hooks of the unit switch with the measuring window's own probe
// diameters; the rest goes to the application's hooks.
class VemmUnitHooks : public counters::CounterWindowHooks {
public:
    VemmUnitHooks(counters::CounterWindowHooks* outer, float& probe, frmVEMM& window)
        : outer_(outer), probe_(probe), window_(window) {}
    void SelectSystemUnitOption(bool inch) override {
        if (outer_) outer_->SelectSystemUnitOption(inch);
    }
    void SelectSystemDecimalsOption(int d) override {
        if (outer_) outer_->SelectSystemDecimalsOption(d);
    }
    float* ProbeDia() override { return &probe_; }
    std::optional<float> OrgProbeDimeter() const override { return window_.OrgProbeDimeter(); }
    void ConvertOrgProbeDimeter(bool inch) override { window_.ConvertOrgProbeDimeter(inch); }
    void SetKeypadText(const std::string& t) override {
        if (outer_) outer_->SetKeypadText(t);
    }

private:
    counters::CounterWindowHooks* outer_;
    float& probe_;
    frmVEMM& window_;
};
} // namespace

void frmVEMM::Unit_Click() {
    if (!cycle_) return;
    VemmUnitHooks hooks(UnitHooks, cycle_->State().ProbeDia, *this);
    UnitSwitchHost none;
    std::string caption = pnlProbeDimeter->text().toStdString();
    measuring::Unit_Click(cycle_->Counters(), hooks, UnitHost ? *UnitHost : none, caption,
                          settings_.Decimals);
    // The diameter is shown from its converted value, not from the rounded
    // text it showed before: mm -> inch -> mm gives back 2.000, not 1.999
    // (the approach-point wait takes the shown diameter as the probe's).
    Redraw();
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
    return PrintOut(text, pdfFile);
}

bool frmVEMM::PrintOut(const std::string& text, const std::string& pdfFile) {
    auto& ctx = cycle_->Counters();
    // Without a printer the printout becomes a PDF beside the earlier ones.
    std::string target = pdfFile;
    const bool toFile = target.empty() && !HasSystemPrinter();
    if (toFile)
        target = platform::files::FreeFileName(
                     PrintPdfFile.empty() ? platform::files::ProgramFolder() / "ResultLog.pdf"
                                          : std::filesystem::path(PrintPdfFile))
                     .string();
    const bool printed =
        PrintResultLog(text, target, ctx.prompt, [this](int16_t n) { return cycle_->Msg(n); });
    if (printed && toFile)
        ctx.prompt.MsgBox("There is no printer: the result log was printed to \"" + target + "\".",
                          platform::vbInformation, ctx.appTitle);
    return printed;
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
    cycle_->Model().PointInputOn = !cycle_->Model().PointInputOn;
    Redraw();
}

void frmVEMM::Panel3D4_Click() {
    if (!cycle_) return;
    TogglePrint(cycle_->Model().Printing, [this] { EndPrintDoc(); });
    Redraw();
}

void frmVEMM::EndPrintDoc() {
    if (!cycle_) return;
    auto& doc = cycle_->Model().PrintDoc;
    if (doc.empty()) return;
    // The lines go out as one job; given up, they are dropped like a
    // cancelled job.
    const std::string text = std::move(doc);
    doc.clear();
    PrintOut(text, {});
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
    // The settings' option updates this panel and the counter window.
    UnitHooks->SelectSystemAngleOption(!dms);
}

void frmVEMM::Text1_RightClick() {
    const QColor start(0, 0, 128);
    std::optional<QColor> color;
    if (ChooseColor) {
        color = ChooseColor(start);
    } else {
        const QColor c = QColorDialog::getColor(start, this);
        if (c.isValid()) color = c;
    }
    if (!color) return;
    SetLogBackColor(*color);
    const LogLook now{Text1->font(), Text1->palette().color(QPalette::Text)};
    std::optional<LogLook> look;
    if (ChooseFont) {
        look = ChooseFont(now);
    } else {
        platform::forms::FontColourDialog dialog(now.font, now.color,
                                                 cycle_ ? Q(cycle_->Msg(1593)) : QString(), this);
        dialog.setObjectName("LogFontDialog");
        if (dialog.exec() == QDialog::Accepted)
            look = LogLook{dialog.SelectedFont(), dialog.SelectedColour()};
    }
    if (!look) return;
    Text1->setFont(look->font);
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Text, look->color);
    Text1->setPalette(pal);
}

void frmVEMM::Text1_DblClick() {
    if (services_.ShowMeasuPanelModal) services_.ShowMeasuPanelModal();
}

void frmVEMM::Panel3D29_Click() {
    if (Retry)
        if (RetryState* r = Retry()) RetryStep(*r);
}

void frmVEMM::Set_TOL(int16_t value) {
    if (cycle_) {
        cycle_->Set_TOL(value);
        return;
    }
    bar_.Set_StatusBar("TOL_V", value != 0 ? "ON" : "OFF");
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
    if (Panel3D5) Panel3D5->setText(Q(cycle_->Msg(PrintSwitchMessage(m.Printing))));
    if (Panel3D2) {
        const int16_t run = shell::RunModeMessage(m.RunMode);
        Panel3D2->setText(
            run ? Q(cycle_->Msg(run))
                : QString(m.RunMode == shell::RunMode::Simulate ? "Simulate" : "SimLearn"));
    }
    Unit->setText(Q(cycle_->Kernel().Unit));
    // The status bar's unit panel shows the same unit, whichever window switched it.
    if (UnitHost) UnitHost->SetStatusUnit(cycle_->Kernel().Unit);
    Command3D4->setEnabled(m.Command3D4Enabled);
    cmd3dCal->setEnabled(m.cmd3dCalEnabled);
    // In inches with one decimal more; the motorised stage keeps the
    // diameter itself in millimetres.
    const float dia = cycle_->State().ProbeDia;
    if (cycle_->Kernel().Unit == "mm")
        pnlProbeDimeter->setText(QString::number(dia, 'f', 3));
    else if (cycle_->Counters().cs.LinearCard == "O")
        pnlProbeDimeter->setText(QString::number(dia / 25.4, 'f', 4));
    else
        pnlProbeDimeter->setText(QString::number(dia, 'f', 4));
    Text1_Change();
}

void frmVEMM::cmdPointInput_Click() {
    if (GuardRepeatLoaded()) return;
    TakePoint();
}

void frmVEMM::cmd3dCal_Click() {
    if (cycle_) cycle_->cmd3dCal_Click();
}

void frmVEMM::cmdQuit_Click() {
    if (EndRun) EndRun();
    if (EndCommand) EndCommand();
    if (EraseImageTools) EraseImageTools();
}

void frmVEMM::Pub_cmdQuit_Click() {
    if (EndCommand) EndCommand();
}

std::string frmVEMM::MeasureNumberText() const {
    return txtMNo->text().toStdString();
}

void frmVEMM::ShowMeasureNumber(const std::string& text) {
    txtMNo->setText(Q(text));
}

bool frmVEMM::UnitIsInch() const {
    return Unit->text() == "INCH";
}

void frmVEMM::ShowProbeDiameter(const std::string& text) {
    pnlProbeDimeter->setText(Q(text));
}

void frmVEMM::ShowProbeTip(const std::string& text) {
    Panel3D32->setText(Q(text));
}

void frmVEMM::ShowAngleFormat(const std::string& caption) {
    if (auto* p36 = findChild<QLabel*>("Panel3D36")) p36->setText(Q(caption));
}

void frmVEMM::ShowProgramFolder(const std::string& text) {
    Panel3D29->setText(Q(text));
}

void frmVEMM::ShowProgramFolder(const std::string& folder, const std::string& withoutDrive) {
    Panel3D29->setText(Q(folder));
    Panel3D37->setText(Q(withoutDrive));
}

void frmVEMM::CountDrawnElement() {
    if (auto* panel = findChild<QLabel*>("Panel3D30"))
        panel->setText(QString::number(panel->text().toInt() + 1));
}

QLabel* frmVEMM::ProbeHeadLabel(int i) const {
    return findChild<QLabel*>(QString("lblPHD10_%1").arg(i));
}

void frmVEMM::ShowProbeHeadLabels() {
    for (int i = 0; i < 3; ++i)
        if (QLabel* l = ProbeHeadLabel(i)) l->show();
}

void frmVEMM::ShowElementKind(const std::string& kind) {
    cboEleType->setCurrentText(Q(kind));
}

void frmVEMM::SetLogBackColor(const QColor& color) {
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, color);
    Text1->setPalette(pal);
}

void frmVEMM::DeleteLastPoint() {
    if (Command3D4->isEnabled()) Command3D4->click();
}

void frmVEMM::OnPollingTick(std::function<void()> tick) {
    connect(Timer1, &QTimer::timeout, this, std::move(tick));
}

void frmVEMM::OnJoystickTick(std::function<void()> tick) {
    connect(Timer2, &QTimer::timeout, this, std::move(tick));
}

bool frmVEMM::PollingOn() const {
    return Timer1->isActive();
}

void frmVEMM::SetPolling(bool on) {
    SwitchTimer(*Timer1, on);
}

void frmVEMM::SetPollingInterval(int ms) {
    Timer1->setInterval(ms);
}

void frmVEMM::SetJoystick(bool on) {
    SwitchTimer(*Timer2, on);
}

void frmVEMM::SetJoystickInterval(int ms) {
    Timer2->setInterval(ms);
}

void frmVEMM::SetMotionController(int32_t handle, std::function<int32_t(int32_t)> close) {
    GalilHandle = handle;
    DMCClose = std::move(close);
}

QPushButton* frmVEMM::Button(const char* name) const {
    return findChild<QPushButton*>(name);
}

void frmVEMM::TakePoint() {
    if (PointInput) PointInput();
}

bool frmVEMM::GuardRepeatLoaded() {
    if (!repeatLoaded_) return false;
    repeatLoaded_ = 0; // the press that follows opening a program file
    return true;
}

void frmVEMM::SetServices(WindowServices services) {
    services_ = std::move(services);
    EnableServedControls();
}

void frmVEMM::EnableServedControls() {
    const WindowServices& s = services_;
    auto enable = [this](const char* name, bool on) {
        if (QWidget* w = findChild<QWidget*>(name)) w->setEnabled(on);
    };
    enable("cmdMemo", bool(s.ShowNumberKeypad));
    enable("Panel3D22", bool(s.ShowNumberKeypad));
    enable("cmdRecall", bool(s.ShowRecallDialog));
    enable("Command3D1", bool(s.ShowRecallDialog));
    enable("Command3D3", bool(s.ShowElementKeypad));
    enable("Command3D8", bool(s.ShowRepeatWindow));
    enable("Picture7", bool(s.StartPointKeyin));
    for (const ToolButton& t : kToolButtons)
        enable(t.name, s.Commands.count(std::string(t.code)) > 0);
    enable("Panel3D23", bool(s.SwitchMcsWcs));
    enable("Panel3D26", bool(s.SetProbeDia));
    enable("Panel3D27", bool(s.ShowProbeTipKeypad));
    enable("Panel3D28", bool(s.SelWorkPlane));
    enable("Panel3D18", bool(s.ShowTaughtSteps));
    enable("Panel3D2", bool(s.TeachPanel));
}

void frmVEMM::cmdMemo_Click() {
    if (GuardRepeatLoaded()) return;
    NoInputMode = 4;
    if (services_.ShowNumberKeypad) services_.ShowNumberKeypad(NoInputMode);
}

void frmVEMM::cmdRecall_Click() {
    if (GuardRepeatLoaded()) return;
    Command3D1_Click();
}

void frmVEMM::Command3D1_Click() {
    if (!services_.ShowRecallDialog) return;
    // OK and Cancel only while the armed command still waits for elements.
    const bool waiting = cycle_ && cycle_->Model().pnlPointCount > 0;
    setEnabled(false);
    services_.ShowRecallDialog(waiting);
    setEnabled(true);
}

void frmVEMM::SetMeasuringPointer(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

void frmVEMM::Command3D3_Click() {
    if (!services_.ShowElementKeypad) return;
    SetMeasuringPointer(true);
    services_.ShowElementKeypad();
    SetMeasuringPointer(false); // the keypad is up
}

void frmVEMM::Command3D8_Click() {
    // The run window only from normal measuring, never while teaching.
    if (cycle_ && !shell::IsNormalRunMode(cycle_->Model().RunMode)) {
        cycle_->Counters().prompt.MsgBox(cycle_->Msg(373), platform::vbExclamation, "VEMO");
        return;
    }
    if (services_.ShowRepeatWindow) services_.ShowRepeatWindow();
}

void frmVEMM::StartToolCommand(const std::string& code) {
    auto it = services_.Commands.find(code);
    if (it == services_.Commands.end()) return;
    // The origin and the constructions started here show their panel (0);
    // the origin button passes 1 so that it recalls its element itself, the
    // space intersection arms quietly for two picks in the 3-D view.
    it->second(code == codes::kOrgSet || code == codes::kSpaceIntersection ? 1 : 0);
    // The alignments finish at once with the newest measured elements.
    if (code == codes::kPlaneAlign || code == codes::kAxisAlign) {
        if (services_.RecallElement) services_.RecallElement(3);
        SetMeasuringPointer(false);
    }
}

void frmVEMM::Command1_Click() {
    PlotStartTime = SecondsSinceMidnight ? SecondsSinceMidnight()
                                         : QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    if (services_.ShowFunctionPlot) services_.ShowFunctionPlot(PlotStartTime);
}

void frmVEMM::Form_Activate() {
    if (services_.LayoutReticle) services_.LayoutReticle();
    if (bar_.Get_StatusBar("Cross_L") == "Cross") {
        // A place on the picture in pixels: one below 0 or beyond 16 bits
        // reads as its default and is told once.
        platform::profile::GatheredReplacements together;
        auto read = [this](const char* key, const char* def) {
            return platform::profile::GetCheckedInt16("SYSTEM", key, def, 256, iniFile_,
                                                      kPicturePixel);
        };
        CroseLineXPosi = read("CroseLineXPosi", "320");
        CroseLineYPosi = read("CroseLineYPosi", "240");
    }
    if (services_.DrawImgCrossLine)
        services_.DrawImgCrossLine(CroseLineXPosi, CroseLineYPosi, CrossAngle);
}

void frmVEMM::Picture_Click(int n) {
    const PictureButton& p = kPictures[n - 1];
    if (p.code == codes::kPointKeyin) {
        if (services_.StartPointKeyin) services_.StartPointKeyin();
        return;
    }
    if (StartCommand) StartCommand(std::string(p.code), 1);
}

void frmVEMM::Picture_DblClick(int n) {
    const PictureButton& p = kPictures[n - 1];
    if (p.code == codes::kPointKeyin) return; // the key-in has no double click
    if (StartCommand) StartCommand(std::string(p.code), 0);
}

void frmVEMM::SetPictureIcon(int n, const std::string& file) {
    const std::filesystem::path folder =
        IconFolder.empty() ? platform::files::ProgramFolder() : std::filesystem::path(IconFolder);
    // Found whatever the letter case of the file on disk; a missing or
    // unreadable file leaves the picture as it is.
    const std::filesystem::path relative(file);
    const std::filesystem::path path = platform::files::FindNoCase(
        relative.has_parent_path()
            ? platform::files::FindNoCase(folder, relative.parent_path().string())
            : folder,
        relative.filename().string());
    const QPixmap pixmap(QString::fromStdString(path.string()));
    if (pixmap.isNull()) return;
    Pictures[static_cast<size_t>(n - 1)]->setIcon(QIcon(pixmap));
}

void frmVEMM::Picture_MouseDown(int n) {
    if (const char* icon = kPictures[n - 1].downIcon) SetPictureIcon(n, icon);
}

void frmVEMM::Picture_MouseUp(int n) {
    if (const char* icon = kPictures[n - 1].upIcon) SetPictureIcon(n, icon);
}

void frmVEMM::Panel3D22_Click() {
    NoInputMode = 1;
    if (services_.ShowNumberKeypad) services_.ShowNumberKeypad(NoInputMode);
}

void frmVEMM::Panel3D23_Click() {
    if (services_.SwitchMcsWcs) services_.SwitchMcsWcs();
}

void frmVEMM::Panel3D26_Click() {
    if (services_.SetProbeDia) services_.SetProbeDia();
}

void frmVEMM::Panel3D27_Click() {
    if (!services_.ShowProbeTipKeypad || !cycle_) return;
    services_.ShowProbeTipKeypad(
        ProbeTipKeypadText(Panel3D32->text().toStdString(), cycle_->Counters().decimalMark));
}

void frmVEMM::Panel3D28_Click() {
    if (services_.SelWorkPlane) services_.SelWorkPlane(0);
}

void frmVEMM::Panel3D18_Click() {
    // The taught steps belong to teaching and replay, not to normal measuring.
    if (cycle_ && shell::IsNormalRunMode(cycle_->Model().RunMode)) return;
    if (services_.ShowTaughtSteps) services_.ShowTaughtSteps();
}

bool frmVEMM::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const QString name = watched->objectName();
    if (const int n = PictureIndex(watched, Pictures)) {
        if (type == QEvent::MouseButtonDblClick) return Picture_DblClick(n), true;
        // Press and release swap the icons, whatever the mouse button; the
        // button itself still sees them (its click arms the command).
        if (type == QEvent::MouseButtonPress) Picture_MouseDown(n);
        if (type == QEvent::MouseButtonRelease) Picture_MouseUp(n);
    }
    if (type == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (name == "Unit" || name == "Panel3D21") return Unit_Click(), true;
        if (name == "Panel3D16") return Panel3D16_Click(), true;
        if (name == "Panel3D4") return Panel3D4_Click(), true;
        if (name == "Panel3D24") return Panel3D24_Click(), true;
        if (name == "Panel3D29") return Panel3D29_Click(), true;
        if (name == "Panel3D25") return Panel3D25_Click(), true;
        if (name == "Panel3D22") return Panel3D22_Click(), true;
        if (name == "Panel3D23") return Panel3D23_Click(), true;
        if (name == "Panel3D26") return Panel3D26_Click(), true;
        if (name == "Panel3D27" || name == "Panel3D34" || name == "Panel3D32")
            return Panel3D27_Click(), true;
        if (name == "Panel3D28") return Panel3D28_Click(), true;
        if (name == "Panel3D18") return Panel3D18_Click(), true;
        if (name == "Panel3D2") {
            if (services_.TeachPanel) services_.TeachPanel();
            return true;
        }
        // Probe calibration from its mouse event: left starts it, right beeps twice.
        if (name == "Command3D11" && cycle_) {
            if (button == Qt::LeftButton)
                StartToolCommand(std::string(codes::kProbeCal));
            else if (button == Qt::RightButton)
                cycle_->Counters().prompt.Beep(), cycle_->Counters().prompt.Beep();
            return true;
        }
        // The projected intersection beeps on every press; its click starts it.
        if (name == "Command3D16" && cycle_) cycle_->Counters().prompt.Beep();
    }
    if (type == QEvent::MouseButtonDblClick && watched == Text1->viewport()) {
        Text1_DblClick();
        return true;
    }
    if (type == QEvent::MouseButtonPress && watched == Text1->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        Text1_RightClick();
        return true;
    }
    // Anything dragged over the drop panel beeps.
    if ((type == QEvent::DragEnter || type == QEvent::DragMove) && name == "Panel3D6") {
        if (cycle_) cycle_->Counters().prompt.Beep();
        event->ignore();
        return true;
    }
    // The space bar on these buttons and pictures takes a point at the cross
    // line instead of pressing them; the other pictures ignore it (they are
    // pictures, not push buttons) and the other buttons are pressed as usual.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        (SpaceTakesPoint(name) || PictureIndex(watched, Pictures))) {
        if (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
            SpaceTakesPoint(name))
            TakePoint();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace measuring
