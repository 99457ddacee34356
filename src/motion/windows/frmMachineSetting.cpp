#include "motion/windows/frmMachineSetting.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <cmath>
#include <utility>

#include "motion/windows/MotorTests.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

namespace motion {
namespace b = platform::basic;
using platform::forms::Named;
using platform::forms::PlainButton;
namespace {

const char* const kXYZ[3] = {"X", "Y", "Z"};
const std::array<std::pair<const char*, int16_t>, 3> kZoomModels{
    {{"None", 0}, {"Navitar DC Servo motor", 2}, {"Nikon Nose Lens", 10}}};

// The number at the start of a text; 0 when there is none.
double Leading(const std::string& t) {
    return b::ValOr(t, 0);
}

// The whole text as a number; false when it is none.
bool Whole(const std::string& text, char mark, double& v) {
    const auto n = b::NumberChecked(b::Trim(text), mark);
    if (n) v = *n;
    return n.has_value();
}

// The lamp pictures: "circle.bmp" (lit) and "circleGrey.bmp" from the
// program's folder; drawn here when a file is missing.
QIcon LampIcon(bool lit) {
    const char* file = lit ? "circle.bmp" : "circleGrey.bmp";
    QPixmap picture(QString::fromStdString(
        platform::files::FindNoCase(platform::files::ProgramFolder(), file).string()));
    if (picture.isNull()) {
        picture = QPixmap(16, 16);
        picture.fill(Qt::transparent);
        QPainter paint(&picture);
        paint.setRenderHint(QPainter::Antialiasing);
        paint.setPen(Qt::darkGray);
        paint.setBrush(lit ? QColor(0, 200, 0) : QColor(160, 160, 160));
        paint.drawEllipse(1, 1, 14, 14);
    }
    return QIcon(picture);
}

void Lamp(QPushButton* b, bool lit) {
    b->setIcon(LampIcon(lit));
    b->setProperty("lit", lit);
}

// A whole number in lo..hi typed in the field; false for anything else.
bool WholeIn(const std::string& text, char mark, double lo, double hi, double& v) {
    const auto n = b::NumberChecked(b::Trim(text), mark, {lo, hi});
    if (n) v = *n;
    return n && v == std::floor(v);
}

int32_t ToLong(double v) {
    v = b::RoundHalfEven(v);
    return v > 2147483647.0    ? 2147483647
           : v < -2147483647.0 ? -2147483647
                               : static_cast<int32_t>(v);
}

} // namespace

frmMachineSetting::frmMachineSetting(MotionContext& mc, QWidget* parent)
    : QDialog(parent), mc_(mc) {
    setObjectName("frmMachineSetting");
    setModal(false);
    QTabWidget* tabs1 = BuildMotionTabs();
    QTabWidget* tabs2 = BuildDriveTabs();
    QTabWidget* tabs3 = BuildProbeTabs();
    QTabWidget* tabs4 = BuildOtherTabs();
    cmdok = PlainButton("cmdok", "OK", this);
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    auto* g = new QGridLayout(this);
    g->addWidget(tabs1, 0, 0), g->addWidget(tabs2, 0, 1);
    g->addWidget(tabs3, 1, 0), g->addWidget(tabs4, 1, 1);
    g->addWidget(cmdok, 2, 1, Qt::AlignRight);
}

// Joystick, run, per-axis values and the mouse jog directions.
QTabWidget* frmMachineSetting::BuildMotionTabs() {
    auto* tabs1 = new QTabWidget(this);
    // Joystick.
    auto* joy = new QWidget;
    auto* gj = new QGridLayout(joy);
    gj->addWidget(new QLabel("Direction"), 0, 0);
    gj->addWidget(Named<QLabel>("FraJoySpeed", "MAX - MIN Speed"), 0, 2, 1, 2);
    gj->addWidget(new QLabel("Freeze  Zone"), 0, 4);
    gj->addWidget(Named<QLabel>("lblHigh", ""), 1, 2),
        gj->addWidget(Named<QLabel>("lblLow", ""), 1, 3);
    for (int a = 0; a < 3; ++a) {
        const size_t i = static_cast<size_t>(a);
        auto* frame = new QGroupBox(kXYZ[a]);
        auto* h = new QHBoxLayout(frame);
        auto* group = new QButtonGroup(frame);
        for (int k = 0; k < 2; ++k) {
            auto*& o = Option1[i * 2 + static_cast<size_t>(k)];
            o = Named<QRadioButton>(QString("Option1_%1").arg(a * 2 + k),
                                    k == 0 ? "Normal" : "Reverse");
            group->addButton(o);
            h->addWidget(o);
        }
        Option1[i * 2 + 1]->setChecked(true);
        gj->addWidget(frame, a + 2, 0, 1, 2);
        txtMaxJoy[i] = Named<QLineEdit>(QString("txtMaxJoy%1").arg(kXYZ[a]), this);
        txtLowJoy[i] = Named<QLineEdit>(QString("txtLowJoy%1").arg(kXYZ[a]), this);
        gj->addWidget(txtMaxJoy[i], a + 2, 2), gj->addWidget(txtLowJoy[i], a + 2, 3);
        Slider1[i] = Named<QSlider>(QString("Slider1_%1").arg(a), Qt::Horizontal);
        Slider1[i]->setRange(0, 100);
        gj->addWidget(Slider1[i], a + 2, 4);
    }
    tabs1->addTab(joy, "Joystick");
    // Run: vector speed and accelerations, the W axis.
    auto* run = new QWidget;
    auto* fr = new QFormLayout(run);
    txtDMC_SP = Named<QLineEdit>("txtDMC_SP", this), txtVAC = Named<QLineEdit>("txtVAC", this),
    txtVDC = Named<QLineEdit>("txtVDC", this);
    txtACW = Named<QLineEdit>("txtACW", this), txtDCW = Named<QLineEdit>("txtDCW", this);
    fr->addRow(Named<QLabel>("JSP0", "Vector Speed"), txtDMC_SP);
    fr->addRow(Named<QLabel>("lblVAC", "Vector Acceleration"), txtVAC);
    fr->addRow(Named<QLabel>("lblVDC", "Vector Deceleration"), txtVDC);
    auto* fraJog = Named<QGroupBox>("FraJog", "W");
    auto* fw = new QFormLayout(fraJog);
    fw->addRow("W Acceleration", txtACW);
    fw->addRow("W Deceleration", txtDCW);
    fr->addRow(fraJog);
    tabs1->addTab(run, "Run");
    // All: per-axis values.
    auto* all = new QWidget;
    auto* ga = new QGridLayout(all);
    ga->addWidget(Named<QLabel>("JAC3", "Acceleration"), 0, 1),
        ga->addWidget(Named<QLabel>("JDC4", "Deceleration"), 0, 2);
    ga->addWidget(new QLabel("Smooth Factor ( S-curve )"), 0, 3);
    for (int a = 0; a < 3; ++a) {
        const size_t i = static_cast<size_t>(a);
        txtAC[i] = Named<QLineEdit>(QString("txtAC%1").arg(kXYZ[a]), this);
        txtDC[i] = Named<QLineEdit>(QString("txtDC%1").arg(kXYZ[a]), this);
        txtSmoothV[i] = Named<QLineEdit>(QString("txtSmoothV%1").arg(kXYZ[a]), this);
        ga->addWidget(new QLabel(kXYZ[a]), a + 1, 0);
        ga->addWidget(txtAC[i], a + 1, 1), ga->addWidget(txtDC[i], a + 1, 2);
        ga->addWidget(txtSmoothV[i], a + 1, 3);
    }
    tabs1->addTab(all, "All");
    // Mouse jog directions.
    auto* mouse = new QWidget;
    auto* gm = new QGridLayout(mouse);
    gm->addWidget(new QLabel("Mouse motion Direction"), 0, 0);
    for (int a = 0; a < 3; ++a) {
        auto* frame = new QGroupBox(kXYZ[a]);
        auto* h = new QHBoxLayout(frame);
        auto* group = new QButtonGroup(frame);
        for (int k = 0; k < 2; ++k) {
            auto*& o = SSOptionMouseMove[static_cast<size_t>(a * 2 + k)];
            o = Named<QRadioButton>(QString("SSOptionMouseMove%1_%2").arg(kXYZ[a]).arg(k),
                                    k == 0 ? "+" : "-");
            group->addButton(o);
            h->addWidget(o);
            // Selecting an option sets the axis's mouse-jog direction.
            connect(o, &QRadioButton::toggled, this, [this, a, k](bool on) {
                if (on) mc_.ms.MouseMoveDirect[static_cast<size_t>(a)] = k == 0 ? 1 : -1;
            });
        }
        gm->addWidget(frame, a + 1, 0);
    }
    tabs1->addTab(mouse, "Mouse ");
    return tabs1;
}

QTabWidget* frmMachineSetting::BuildDriveTabs() {
    // Servo gains and the stepper gear ratios.
    auto* tabs2 = tabs2_ = new QTabWidget(this);
    frmMotorPID = Named<QGroupBox>("frmMotorPID", "PID");
    auto* gp = new QGridLayout(frmMotorPID);
    auto* pidAxes = new QButtonGroup(frmMotorPID);
    for (int a = 0; a < 3; ++a) {
        auto*& o = opnPID[static_cast<size_t>(a)];
        o = Named<QRadioButton>(QString("opn%1PID").arg(kXYZ[a]), kXYZ[a]);
        pidAxes->addButton(o);
        gp->addWidget(o, 0, a);
        connect(o, &QRadioButton::clicked, this, [this] { ReadAxisPID(); });
    }
    opnPID[0]->setChecked(true);
    txtMotorP = Named<QLineEdit>("txtMotorP", this),
    txtMotorI = Named<QLineEdit>("txtMotorI", this),
    txtMotorD = Named<QLineEdit>("txtMotorD", this);
    const char* gainNames[3] = {"P", "I", "D"};
    QLineEdit* gainFields[3] = {txtMotorP, txtMotorI, txtMotorD};
    for (int k = 0; k < 3; ++k) {
        gp->addWidget(new QLabel(gainNames[k]), k + 1, 0);
        gp->addWidget(gainFields[k], k + 1, 1, 1, 2);
    }
    cmdSendMotorPID = PlainButton("cmdSendMotorPID", "Burn");
    gp->addWidget(cmdSendMotorPID, 4, 2);
    connect(cmdSendMotorPID, &QPushButton::clicked, this, [this] { cmdSendMotorPID_Click(); });
    tabs2->addTab(frmMotorPID, "Servo");
    FraGear = Named<QGroupBox>("FraGear", "Gear");
    auto* gg = new QFormLayout(FraGear);
    fraMotor = Named<QGroupBox>("fraMotor", "Motor");
    auto* fm = new QFormLayout(fraMotor);
    txtPulse = Named<QLineEdit>("txtPulse", this),
    txtGearTestMotionSpeed = Named<QLineEdit>("txtGearTestMotionSpeed", this);
    txtPulse->setText("10000"), txtGearTestMotionSpeed->setText("5000");
    fm->addRow(Named<QLabel>("lblMotorPulse", "Pulse count"), txtPulse);
    fm->addRow(Named<QLabel>("lblcheckpulsespeed", "Test speed"), txtGearTestMotionSpeed);
    gg->addRow(fraMotor);
    for (int a = 0; a < 3; ++a) {
        txtGearRatio[static_cast<size_t>(a)] =
            Named<QLineEdit>(QString("txtGearRatio%1").arg(kXYZ[a]), this);
        txtGearRatio[static_cast<size_t>(a)]->setText("0");
        gg->addRow(QString("Gear Ratio %1").arg(kXYZ[a]), txtGearRatio[static_cast<size_t>(a)]);
    }
    cmdCheckPGearRatio = PlainButton("cmdCheckPGearRatio", "Check Gear Ratio");
    gg->addRow(cmdCheckPGearRatio);
    connect(cmdCheckPGearRatio, &QPushButton::clicked, this,
            [this] { cmdCheckPGearRatio_Click(); });
    tabs2->addTab(FraGear, "Stepper");
    return tabs2;
}

QTabWidget* frmMachineSetting::BuildProbeTabs() {
    // Probe, focus, zoom.
    auto* tabs3 = new QTabWidget(this);
    FraProbe = Named<QGroupBox>("FraProbe", "Probe");
    auto* fp = new QFormLayout(FraProbe);
    txtReturnSpeed = Named<QLineEdit>("txtReturnSpeed", this),
    txtReturnDist = Named<QLineEdit>("txtReturnDist", this);
    txtSearchDist = Named<QLineEdit>("txtSearchDist", this),
    txtMeasureSpeed = Named<QLineEdit>("txtMeasureSpeed", this);
    fp->addRow("Return Speed", txtReturnSpeed), fp->addRow("Return Distance", txtReturnDist);
    fp->addRow("Search Distance", txtSearchDist), fp->addRow("Measure Speed", txtMeasureSpeed);
    tabs3->addTab(FraProbe, "Probe");
    auto* focus = Named<QGroupBox>("fraAutoFocus", "Auto Focus");
    auto* gf = new QGridLayout(focus);
    txtFDirection = Named<QLineEdit>("txtFDirection", this);
    txtAutoFocusDist = Named<QLineEdit>("txtAutoFocusDist", this),
    txtFocusSpeed = Named<QLineEdit>("txtFocusSpeed", this);
    txtAutoFocusDist1 = Named<QLineEdit>("txtAutoFocusDist1", this),
    txtFocusSpeed1 = Named<QLineEdit>("txtFocusSpeed1", this);
    gf->addWidget(new QLabel("F Direction"), 0, 0), gf->addWidget(txtFDirection, 0, 1);
    gf->addWidget(new QLabel("CoarseSearch"), 1, 1), gf->addWidget(new QLabel("FineSearch"), 1, 2);
    gf->addWidget(Named<QLabel>("lblAutoFocusDist", "Range"), 2, 0);
    gf->addWidget(txtAutoFocusDist, 2, 1), gf->addWidget(txtAutoFocusDist1, 2, 2);
    gf->addWidget(Named<QLabel>("lblFocusSpeed", "Speed"), 3, 0);
    gf->addWidget(txtFocusSpeed, 3, 1), gf->addWidget(txtFocusSpeed1, 3, 2);
    tabs3->addTab(focus, "Focus");
    auto* zoom = new QWidget;
    auto* fz = new QFormLayout(zoom);
    for (int n = 0; n < 5; ++n) {
        txtZoomPosition[static_cast<size_t>(n)] =
            Named<QLineEdit>(QString("txtZoomPosition%1").arg(n), this);
        fz->addRow(QString("No. %1").arg(n + 1), txtZoomPosition[static_cast<size_t>(n)]);
    }
    tabs3->addTab(zoom, "Zoom");
    return tabs3;
}

// The motor state lamps and the other settings.
QTabWidget* frmMachineSetting::BuildOtherTabs() {
    auto* tabs4 = new QTabWidget(this);
    auto* other = new QWidget;
    auto* fo = new QFormLayout(other);
    CmbAutoZoomModel = new QComboBox;
    CmbAutoZoomModel->setObjectName("CmbAutoZoomModel");
    cmdMotorType = new QPushButton;
    cmdMotorType->setObjectName("cmdMotorType");
    CmdGoHomeChk = new QPushButton;
    CmdGoHomeChk->setObjectName("CmdGoHomeChk");
    fo->addRow("Auto Zoom Model", CmbAutoZoomModel);
    fo->addRow("Motor Type", cmdMotorType);
    fo->addRow("Initial Home ", CmdGoHomeChk);
    frmMotorControl = Named<QGroupBox>("frmMotorControl", "Motor State");
    auto* gmc = new QGridLayout(frmMotorControl);
    gmc->addWidget(new QLabel("On"), 0, 1), gmc->addWidget(new QLabel("Off"), 0, 2);
    for (int a = 0; a < 4; ++a) {
        const QString axis = QString("XYZW")[a];
        gmc->addWidget(new QLabel(axis), a + 1, 0);
        for (int k = 0; k < 2; ++k) {
            auto* b = PlainButton(QString("Motor%1%2").arg(axis, k == 0 ? "on" : "off"), "");
            b->setIconSize(QSize(16, 16));
            (k == 0 ? MotorOnButton : MotorOffButton)[static_cast<size_t>(a)] = b;
            gmc->addWidget(b, a + 1, k + 1);
            connect(b, &QPushButton::clicked, this, [this, a, k] { MotorButton_Click(a, k == 0); });
        }
        // A press by the operator's mouse, told from a press by the query.
        if (a < 3)
            connect(MotorOnButton[static_cast<size_t>(a)], &QPushButton::pressed, this,
                    [this, a] { MotorPressed[static_cast<size_t>(a)] = true; });
        // No state known yet: both grey.
        Lamp(MotorOnButton[static_cast<size_t>(a)], false);
        Lamp(MotorOffButton[static_cast<size_t>(a)], false);
    }
    tabs4->addTab(frmMotorControl, "Motor State");
    tabs4->addTab(other, "Other");
    connect(cmdMotorType, &QPushButton::clicked, this, [this] { cmdMotorType_Click(); });
    connect(CmdGoHomeChk, &QPushButton::clicked, this, [this] { CmdGoHomeChk_Click(); });
    connect(CmbAutoZoomModel, &QComboBox::activated, this, [this] { CmbAutoZoomModel_Click(); });
    return tabs4;
}

std::string frmMachineSetting::Field(const QLineEdit* e) const {
    return e->text().toStdString();
}

void frmMachineSetting::SetField(QLineEdit* e, const std::string& text) {
    e->setText(QString::fromStdString(text));
}

std::string frmMachineSetting::Ini(const char* section, const char* key, const char* def) const {
    return platform::profile::GetPrivateProfileString(section, key, def, 256, mc_.cc.iniFile);
}

bool frmMachineSetting::WriteIni(const char* section, const char* key, const std::string& value) {
    const bool stored =
        platform::profile::WritePrivateProfileString(section, key, value, mc_.cc.iniFile);
    if (!stored) unstored_ = true;
    return stored;
}

void frmMachineSetting::Form_Load() {
    {
        const QSignalBlocker block(CmbAutoZoomModel);
        CmbAutoZoomModel->clear();
        for (const auto& m : kZoomModels)
            CmbAutoZoomModel->addItem(m.first);
        CmbAutoZoomModel->setCurrentIndex(-1);
    }
    if (mc_.cc.cs.GalilDMC != 1) return;
    MotionState& ms = mc_.ms;
    const char mark = mc_.cc.decimalMark;
    // The frame of the motor type shows on its own tab; the other tab goes.
    auto showFrames = [&](bool gear) {
        tabs2_->setTabVisible(tabs2_->indexOf(FraGear), gear);
        tabs2_->setTabVisible(tabs2_->indexOf(frmMotorPID), !gear);
        FraGear->setVisible(gear), frmMotorPID->setVisible(!gear);
        tabs2_->setCurrentWidget(gear ? static_cast<QWidget*>(FraGear) : frmMotorPID);
    };
    if (ms.MotorType == 1) showFrames(true);
    if (ms.MotorType == 2) showFrames(false);
    // A whole-text value that holds no number loads as its default, told
    // once with the other keys replaced.
    platform::profile::GatheredReplacements together;
    auto whole = [&](const char* key, const char* def) {
        const std::string text = Ini("CNC", key, def);
        double v = 0;
        return platform::profile::CheckedSetting(
            mc_.cc.iniFile, "CNC", key, text,
            Whole(text, mark, v) ? std::optional<double>(v) : std::nullopt, b::ValOr(def, 0));
    };
    for (int a = 0; a < 3; ++a) {
        const std::string key = std::string("MouseMoveDirect") + kXYZ[a];
        const bool normal = whole(key.c_str(), "1") == 1;
        SSOptionMouseMove[static_cast<size_t>(a * 2)]->setChecked(normal);
        SSOptionMouseMove[static_cast<size_t>(a * 2 + 1)]->setChecked(!normal);
    }
    for (int a = 0; a < 3; ++a)
        SetField(txtSmoothV[static_cast<size_t>(a)],
                 Ini("CNC", (std::string("SmoothV") + kXYZ[a]).c_str(), "1"));
    SetField(txtFDirection, Ini("CNC", "Fdirection", "1"));
    SetField(txtDMC_SP, Ini("CNC", "DMC_SPEED", "30000"));
    const double speed = whole("DMC_SPEED", "30000");
    ms.DMC_SPEED = speed >= 1 ? ToLong(speed) : 30000;
    for (int a = 0; a < 3; ++a)
        SetField(txtAC[static_cast<size_t>(a)],
                 Ini("CNC", (std::string("MoveAC") + kXYZ[a]).c_str(), "30000"));
    SetField(txtACW, Ini("CNC", "MoveACW", "30000"));
    ms.MoveACW = ToLong(whole("MoveACW", "30000"));
    for (int a = 0; a < 3; ++a)
        SetField(txtDC[static_cast<size_t>(a)],
                 Ini("CNC", (std::string("MoveDC") + kXYZ[a]).c_str(), "30000"));
    SetField(txtDCW, Ini("CNC", "MoveDCW", "30000"));
    ms.MoveDCW = ToLong(whole("MoveDCW", "30000"));
    SetField(txtVAC, Ini("CNC", "VectorAC", "30000"));
    SetField(txtVDC, Ini("CNC", "VectorDC", "30000"));
    SetField(txtAutoFocusDist, Ini("CNC", "AutoFocusDist", "2"));
    ms.AutoFocusDist = static_cast<float>(Leading(Field(txtAutoFocusDist)));
    SetField(txtFocusSpeed, Ini("CNC", "FocusSpeed", "30000"));
    SetField(txtReturnSpeed, Ini("CNC", "ReturnSP", "10000"));
    SetField(txtReturnDist, Ini("CNC", "ReturnDist", "3"));
    SetField(txtSearchDist, Ini("CNC", "SearchDist", "5000"));
    SetField(txtMeasureSpeed, Ini("CNC", "MeasureSP", "10000"));
    ms.ReturnSpeedText = Field(txtReturnSpeed);
    ms.ReturnDistText = Field(txtReturnDist);
    ms.MeasureSpeedText = Field(txtMeasureSpeed);
    SetField(txtAutoFocusDist1, Ini("CNC", "AutoFocusDistFinesearch", "0.2"));
    ms.AutoFocusDistFinesearch = static_cast<float>(Leading(Field(txtAutoFocusDist1)));
    SetField(txtFocusSpeed1, Ini("CNC", "FocusSpeedFinesearch", "500"));
    ms.FocusSpeedFinesearch = ToLong(Leading(Field(txtFocusSpeed1)));
    float* gears[3] = {&ms.GearRatioX, &ms.GearRatioY, &ms.GearRatioZ};
    for (int a = 0; a < 3; ++a) {
        const std::string key = std::string("GearRatio") + kXYZ[a];
        SetField(txtGearRatio[static_cast<size_t>(a)], Ini("CNC", key.c_str(), "0.1"));
        const float g = std::fabs(static_cast<float>(whole(key.c_str(), "0.1")));
        // A ratio of 0 would divide the travel by nothing.
        *gears[a] = g > 0 && std::isfinite(g) ? g : 0.1f;
    }
    for (int a = 0; a < 3; ++a) {
        SetField(txtMaxJoy[static_cast<size_t>(a)],
                 Ini("CNC", (std::string("MaxJoy") + kXYZ[a]).c_str(), "1000"));
        SetField(txtLowJoy[static_cast<size_t>(a)],
                 Ini("CNC", (std::string("LowJoy") + kXYZ[a]).c_str(), "10"));
    }
    for (int a = 0; a < 3; ++a) {
        const double zone = whole((std::string("JoyZone") + kXYZ[a]).c_str(), "5");
        Slider1[static_cast<size_t>(a)]->setValue(static_cast<int>(std::clamp(zone, 0.0, 100.0)));
    }
    int16_t* dirs[3] = {&ms.Xdirection, &ms.Ydirection, &ms.Zdirection};
    for (int a = 0; a < 3; ++a) {
        const double d = Leading(Ini("CNC", (std::string(kXYZ[a]) + "direction").c_str(), "1"));
        *dirs[a] = d == 1 ? 1 : static_cast<int16_t>(std::clamp(d, -32768.0, 32767.0));
        Option1[static_cast<size_t>(a * 2)]->setChecked(*dirs[a] == 1);
        Option1[static_cast<size_t>(a * 2 + 1)]->setChecked(*dirs[a] != 1);
    }
    ShowMotorStates();
    SetCaptions();
    FraProbe->hide(); // edited in the settings file only
    for (int n = 0; n < 5; ++n)
        SetField(txtZoomPosition[static_cast<size_t>(n)],
                 b::Trim(Ini("ZOOM", ("Zoom" + std::to_string(n + 1)).c_str(), "0")));
    CmdGoHomeChk->setText(ms.InitialGoHome == 1 ? "YES" : "NO");
    cmdMotorType->setText(ms.MotorType == 1 ? "Stepper" : "Servo");
    for (size_t i = 0; i < kZoomModels.size(); ++i)
        if (kZoomModels[i].second == ms.AutoZoom) {
            CmbAutoZoomModel->setCurrentIndex(static_cast<int>(i));
            CmbAutoZoomModel_Click();
        }
}

void frmMachineSetting::cmdok_Click() {
    if (mc_.cc.cs.GalilDMC != 1) {
        close();
        return;
    }
    unstored_ = false;
    MotionState& ms = mc_.ms;
    const char mark = mc_.cc.decimalMark;
    // The values sent are numbers in range, checked all before anything goes.
    struct Checked {
        QLineEdit* field;
        const char* name;
        double lo, hi;
        double value = 0;
    };
    std::array<Checked, 6> sent{{{txtDMC_SP, "Vector Speed", 1, 2147483647.0},
                                 {txtVAC, "Vector Acceleration", 1, 2147483647.0},
                                 {txtVDC, "Vector Deceleration", 1, 2147483647.0},
                                 {txtSmoothV[0], "Smooth Factor X", 0.004, 1},
                                 {txtSmoothV[1], "Smooth Factor Y", 0.004, 1},
                                 {txtSmoothV[2], "Smooth Factor Z", 0.004, 1}}};
    const bool smoothing = ms.MotorType == 1 || ms.MotorType == 2;
    for (size_t i = 0; i < sent.size(); ++i) {
        Checked& c = sent[i];
        if (i >= 3 && !smoothing) break;
        if (!Whole(Field(c.field), mark, c.value) || c.value < c.lo || c.value > c.hi) {
            mc_.host.InformText(mc_.cc.Msg(1469) + " (" + c.name + ")");
            return;
        }
    }
    ms.FocusSpeed = ToLong(Leading(Field(txtFocusSpeed)));
    ms.AutoFocusDist = static_cast<float>(Leading(Field(txtAutoFocusDist)));
    SendGalilCmd(mc_, "AC" + CmdInt(ms.MoveACX) + "," + CmdInt(ms.MoveACY) + "," +
                          CmdNumber(static_cast<float>(ms.MoveACZ)) + "," + CmdInt(ms.MoveACW));
    SendGalilCmd(mc_, "DC" + CmdInt(ms.MoveDCX) + "," + CmdInt(ms.MoveDCY) + "," +
                          CmdNumber(static_cast<float>(ms.MoveDCZ)) + "," + CmdInt(ms.MoveDCW));
    SendGalilCmd(mc_, "VS" + CmdInt(sent[0].value));
    SendGalilCmd(mc_, "VA" + CmdInt(sent[1].value));
    SendGalilCmd(mc_, "VD" + CmdInt(sent[2].value));
    ms.DMC_SPEED = ToLong(sent[0].value);
    ms.Xdirection = Option1[0]->isChecked() ? 1 : -1;
    ms.Ydirection = Option1[2]->isChecked() ? 1 : -1;
    ms.Zdirection = Option1[4]->isChecked() ? 1 : -1;
    int32_t* maxJoy[3] = {&ms.MaxJoyStickSpeedX, &ms.MaxJoyStickSpeedY, &ms.MaxJoyStickSpeedZ};
    int32_t* lowJoy[3] = {&ms.LowJoyStickSpeedX, &ms.LowJoyStickSpeedY, &ms.LowJoyStickSpeedZ};
    int32_t* zone[3] = {&ms.JoStickZeroZoneX, &ms.JoStickZeroZoneY, &ms.JoStickZeroZoneZ};
    for (size_t a = 0; a < 3; ++a) {
        *maxJoy[a] = ToLong(Leading(Field(txtMaxJoy[a])));
        *lowJoy[a] = ToLong(Leading(Field(txtLowJoy[a])));
        *zone[a] = Slider1[a]->value();
    }
    for (int a = 0; a < 3; ++a)
        WriteIni("CNC", (std::string("MouseMoveDirect") + kXYZ[a]).c_str(),
                 SSOptionMouseMove[static_cast<size_t>(a * 2)]->isChecked() ? "1" : "-1");
    if (smoothing)
        SendGalilCmd(mc_, std::string(ms.MotorType == 1 ? "IT" : "VT") +
                              CmdNumber(static_cast<float>(sent[3].value)) + "," +
                              CmdNumber(static_cast<float>(sent[4].value)) + "," +
                              CmdNumber(static_cast<float>(sent[5].value)));
    auto put = [&](const char* key, const QLineEdit* e) { WriteIni("CNC", key, Field(e)); };
    put("SmoothVX", txtSmoothV[0]), put("SmoothVY", txtSmoothV[1]), put("SmoothVZ", txtSmoothV[2]);
    put("VectorAC", txtVAC), put("VectorDC", txtVDC), put("DMC_SPEED", txtDMC_SP);
    put("MoveACX", txtAC[0]), put("MoveACY", txtAC[1]), put("MoveACZ", txtAC[2]);
    put("MoveACW", txtACW);
    put("MoveDCX", txtDC[0]), put("MoveDCY", txtDC[1]), put("MoveDCZ", txtDC[2]);
    put("MoveDCW", txtDCW);
    put("ReturnSP", txtReturnSpeed), put("ReturnDist", txtReturnDist);
    put("SearchDist", txtSearchDist), put("MeasureSP", txtMeasureSpeed);
    ms.ReturnSpeedText = Field(txtReturnSpeed);
    ms.ReturnDistText = Field(txtReturnDist);
    ms.MeasureSpeedText = Field(txtMeasureSpeed);
    WriteIni("CNC", "Xdirection", ms.Xdirection == 1 ? "1" : "-1");
    WriteIni("CNC", "Ydirection", ms.Ydirection == 1 ? "1" : "-1");
    WriteIni("CNC", "Zdirection", ms.Zdirection == 1 ? "1" : "-1");
    put("MaxJoyX", txtMaxJoy[0]), put("MaxJoyY", txtMaxJoy[1]), put("MaxJoyZ", txtMaxJoy[2]);
    put("LowJoyX", txtLowJoy[0]), put("LowJoyY", txtLowJoy[1]), put("LowJoyZ", txtLowJoy[2]);
    for (int a = 0; a < 3; ++a)
        WriteIni("CNC", (std::string("JoyZone") + kXYZ[a]).c_str(),
                 std::to_string(Slider1[static_cast<size_t>(a)]->value()));
    put("FocusSpeed", txtFocusSpeed), put("AutoFocusDist", txtAutoFocusDist);
    put("FDirection", txtFDirection);
    put("FocusSpeedFinesearch", txtFocusSpeed1);
    ms.FocusSpeedFinesearch = ToLong(Leading(Field(txtFocusSpeed1)));
    put("AutoFocusDistFinesearch", txtAutoFocusDist1);
    ms.AutoFocusDistFinesearch = static_cast<float>(Leading(Field(txtAutoFocusDist1)));
    float* gears[3] = {&ms.GearRatioX, &ms.GearRatioY, &ms.GearRatioZ};
    for (int a = 0; a < 3; ++a) {
        put((std::string("GearRatio") + kXYZ[a]).c_str(), txtGearRatio[static_cast<size_t>(a)]);
        double g = 0;
        // A ratio that is no number, or 0, keeps the one in use.
        if (Whole(Field(txtGearRatio[static_cast<size_t>(a)]), mark, g) && g != 0)
            *gears[a] = std::fabs(static_cast<float>(g));
    }
    for (int n = 0; n < 5; ++n)
        WriteIni("ZOOM", ("Zoom" + std::to_string(n + 1)).c_str(),
                 Field(txtZoomPosition[static_cast<size_t>(n)]));
    if (QuickPanelLoad) QuickPanelLoad();
    // Settings that were not stored were told; the window stays open on them.
    if (std::exchange(unstored_, false)) return;
    close();
}

void frmMachineSetting::CmdGoHomeChk_Click() {
    const bool yes = CmdGoHomeChk->text() != "YES";
    unstored_ = false;
    if (WriteIni("SYSTEM", "InitialGoHome", yes ? "1" : "0"))
        CmdGoHomeChk->setText(yes ? "YES" : "NO");
}

void frmMachineSetting::cmdMotorType_Click() {
    const bool stepper = cmdMotorType->text() == "Servo";
    unstored_ = false;
    if (WriteIni("SYSTEM", "MotorType", stepper ? "1" : "2"))
        cmdMotorType->setText(stepper ? "Stepper" : "Servo");
}

void frmMachineSetting::CmbAutoZoomModel_Click() {
    const std::string t = CmbAutoZoomModel->currentText().toStdString();
    int16_t zoom = mc_.ms.AutoZoom;
    for (const auto& m : kZoomModels)
        if (t == m.first) zoom = m.second;
    unstored_ = false;
    if (WriteIni("SYSTEM", "AutoZoom", std::to_string(zoom))) {
        mc_.ms.AutoZoom = zoom;
        return;
    }
    // The list shows the model the settings hold.
    const QSignalBlocker block(CmbAutoZoomModel);
    CmbAutoZoomModel->setCurrentIndex(-1);
    for (int i = 0; i < static_cast<int>(kZoomModels.size()); ++i)
        if (kZoomModels[static_cast<size_t>(i)].second == mc_.ms.AutoZoom)
            CmbAutoZoomModel->setCurrentIndex(i);
}

} // namespace motion

namespace motion {

void frmMachineSetting::SetLamps(int axis, bool on) {
    Lamp(MotorOnButton[static_cast<size_t>(axis)], on);
    Lamp(MotorOffButton[static_cast<size_t>(axis)], !on);
}

void frmMachineSetting::SetCaptions() {
    auto msg = [&](int16_t n) { return QString::fromStdString(mc_.cc.Msg(n)); };
    // A text the catalogue lacks leaves the caption as it was.
    auto label = [&](const char* name, int16_t n) {
        if (auto* l = findChild<QLabel*>(name))
            if (!msg(n).isEmpty()) l->setText(msg(n));
    };
    auto frame = [&](QGroupBox* g, int16_t n) {
        if (!msg(n).isEmpty()) g->setTitle(msg(n));
    };
    setWindowTitle(msg(1257).remove('&'));
    frame(FraGear, 1226);
    if (!msg(1227).isEmpty()) cmdCheckPGearRatio->setText(msg(1227));
    frame(fraMotor, 1228);
    label("lblMotorPulse", 1229), label("lblcheckpulsespeed", 1230);
    frame(frmMotorControl, 1231);
    label("FraJoySpeed", 1238), label("lblHigh", 1239), label("lblLow", 1240);
    if (auto* g = findChild<QGroupBox*>("FraJog")) frame(g, 1241);
    label("JSP0", 1242), label("JAC3", 1243), label("JDC4", 1244);
    if (auto* g = findChild<QGroupBox*>("fraAutoFocus")) frame(g, 1245);
    label("lblAutoFocusDist", 1246), label("lblFocusSpeed", 1247);
    for (size_t i = 0; i < Option1.size(); ++i) {
        const QString t = msg(i % 2 == 0 ? 1258 : 1259);
        if (!t.isEmpty()) Option1[i]->setText(t);
    }
    label("lblVAC", 1261), label("lblVDC", 1262);
}

void frmMachineSetting::ShowMotorStates() {
    const std::array<MotorState, 4> states = QueryMotorStates(mc_);
    for (int a = 0; a < 4; ++a) {
        // The query presses the button of the state, as the operator would.
        const MotorState s = states[static_cast<size_t>(a)];
        if (s == MotorState::Off) MotorButton_Click(a, false);
        if (s == MotorState::On) MotorButton_Click(a, true);
    }
}

void frmMachineSetting::MotorButton_Click(int axis, bool on) {
    if (axis < 0 || axis > 3) return;
    SetLamps(axis, on);
    if (on)
        MotorOn(mc_, axis, axis < 3 && MotorPressed[static_cast<size_t>(axis)]);
    else
        MotorOff(mc_, axis);
}

void frmMachineSetting::cmdCheckPGearRatio_Click() {
    const char mark = mc_.cc.decimalMark;
    double pulses = 0, speed = 0;
    // Both checked before anything moves; the field that fails is named.
    if (!WholeIn(Field(txtPulse), mark, 1, 32767, pulses)) {
        mc_.host.InformText(mc_.cc.Msg(1469) + " (" + mc_.cc.Msg(1229) + ")");
        return;
    }
    if (!WholeIn(Field(txtGearTestMotionSpeed), mark, 1, 2147483647.0, speed)) {
        mc_.host.InformText(mc_.cc.Msg(1469) + " (" + mc_.cc.Msg(1230) + ")");
        return;
    }
    mc_.host.Inform(1543);
    std::array<double, 3> ratios{};
    if (!RunGearTest(mc_, static_cast<int32_t>(pulses), static_cast<int32_t>(speed), ratios)) {
        // No usable reading or an axis that did not move: nothing is written.
        mc_.host.InformText(mc_.cc.Msg(1469) + " (" + mc_.cc.Msg(1226) + ")");
        return;
    }
    std::array<std::string, 3> texts;
    for (size_t i = 0; i < 3; ++i) {
        texts[i] = RatioText(ratios[i]);
        SetField(txtGearRatio[i], texts[i]);
    }
    std::string error;
    const std::filesystem::path file =
        platform::files::FindNoCase(platform::files::ProgramFolder(), "TAVP.DMC");
    if (!RewriteGearLines(file, texts, error)) {
        mc_.host.InformText(file.string() + ": " + error);
        return;
    }
    mc_.host.Inform(1544);
}

char frmMachineSetting::PidAxis() const {
    return opnPID[1]->isChecked() ? 'Y' : opnPID[2]->isChecked() ? 'Z' : 'X';
}

void frmMachineSetting::ReadAxisPID() {
    std::array<float, 3> gains{};
    std::array<bool, 3> read{};
    ReadAxisGains(mc_, PidAxis(), gains, read);
    QLineEdit* fields[3] = {txtMotorP, txtMotorI, txtMotorD};
    for (size_t i = 0; i < 3; ++i)
        if (read[i]) SetField(fields[i], CmdNumber(gains[i]));
}

void frmMachineSetting::cmdSendMotorPID_Click() {
    const char mark = mc_.cc.decimalMark;
    QLineEdit* fields[3] = {txtMotorP, txtMotorI, txtMotorD};
    const char* names[3] = {"P", "I", "D"};
    // The controller's ranges of the three gains.
    const double highest[3] = {1023.875, 255.999, 4095.875};
    std::array<float, 3> gains{};
    for (size_t i = 0; i < 3; ++i) {
        double v = 0;
        if (!Whole(Field(fields[i]), mark, v) || v < 0 || v > highest[i]) {
            mc_.host.InformText(mc_.cc.Msg(1469) + " (" + names[i] + ")");
            return;
        }
        gains[i] = static_cast<float>(v);
    }
    BurnGains(mc_, PidAxis(), gains);
}

} // namespace motion
