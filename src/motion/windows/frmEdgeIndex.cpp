/*
 * Runs the window for homing the axes, setting software limits and choosing the limit polarity. A
 * 100 ms timer refreshes the switch states in mc_.ms; they drive the indicators and also end the
 * search loop of cmdGo_Click, which keeps processing events so that the timer and the Stop button
 * still work. Form_Load brings the home directions and speeds from the settings into mc_.ms, the
 * handlers change them there and send them on, and Form_Unload writes them back, restores the
 * host's timers and restarts the idle program.
 */
#include "motion/windows/frmEdgeIndex.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "motion/windows/SwitchStatus.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"

namespace motion {
namespace b = platform::basic;
namespace {

const char* const kAxis[4] = {"X", "Y", "Z", "W"};
// "JG", "JG,", "JG,," and "JG,,," address X, Y, Z and W.
std::string Commas(int axis) {
    return std::string(static_cast<size_t>(axis), ',');
}

QPixmap Lamp(bool lit) {
    QPixmap p(16, 16);
    // A new QPixmap holds undefined pixels, so the corners around the dot must be cleared first.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(lit ? QColor(0, 0, 255) : QColor(160, 160, 160));
    g.setPen(Qt::NoPen);
    g.drawEllipse(2, 2, 12, 12);
    return p;
}

} // namespace

bool SoftLimitCount(const std::string& text, float factor, std::string& count) {
    const std::string t = b::Trim(text);
    if (!b::IsNumeric(t, '.') || factor == 0 || !std::isfinite(factor)) return false;
    const auto n = b::NumberChecked(t, '.');
    const auto f = n ? b::CheckedFloat(*n) : std::nullopt;
    if (!f) return false;
    const float v = *f;
    const float c = v * 1000.0f / std::fabs(factor);
    // A very small factor can push the quotient beyond a float, and an infinite limit must not
    // reach the controller.
    if (!std::isfinite(c)) return false;
    count = CmdNumber(c);
    return true;
}

frmEdgeIndex::frmEdgeIndex(MotionContext& mc, QWidget* parent) : QDialog(parent), mc_(mc) {
    setObjectName("frmEdgeIndex");
    setWindowTitle("Home Sensor");
    setModal(false);
    auto* tabs = new QTabWidget(this);
    // Soft limits.
    auto* soft = new QGroupBox("Software Limit");
    auto* gs = new QGridLayout(soft);
    gs->addWidget(new QLabel("Reverse"), 0, 1), gs->addWidget(new QLabel("Forward"), 0, 2);
    for (int a = 0; a < 3; ++a) {
        const size_t i = static_cast<size_t>(a);
        txtsoftlimR[i] = platform::forms::Named<QLineEdit>(QString("txtsoftlim%1R").arg(kAxis[a]),
                                                           "-2147483.647");
        txtsoftlimF[i] = platform::forms::Named<QLineEdit>(QString("txtsoftlim%1F").arg(kAxis[a]),
                                                           "2147483.647");
        ComSoftlim[i] = platform::forms::Named<QPushButton>(QString("ComSoftlim%1").arg(kAxis[a]),
                                                            QString("Enable %1").arg(kAxis[a]));
        gs->addWidget(new QLabel(kAxis[a]), a + 1, 0);
        gs->addWidget(txtsoftlimR[i], a + 1, 1), gs->addWidget(txtsoftlimF[i], a + 1, 2);
        gs->addWidget(ComSoftlim[i], a + 1, 3);
        connect(ComSoftlim[i], &QPushButton::clicked, this, [this, a] { ComSoftlim_Click(a); });
    }
    tabs->addTab(soft, "Soft Limit");
    // Home: axes, speeds and directions.
    auto* home = new QWidget;
    auto* gh = new QGridLayout(home);
    auto* move = platform::forms::Named<QGroupBox>("frmMove", "Move Speed");
    auto* gm = new QGridLayout(move);
    // These controls are made without a parent; adding them to a layout that is set on a widget,
    // or to the tabs, gives them the owner that deletes them.
    Checkx = new QCheckBox("X"), Checky = new QCheckBox("Y"), Checkz = new QCheckBox("Z");
    QCheckBox* checks[3] = {Checkx, Checky, Checkz};
    for (int a = 0; a < 3; ++a) {
        const size_t i = static_cast<size_t>(a);
        checks[a]->setObjectName(QString("Check%1").arg(QString(kAxis[a]).toLower()));
        checks[a]->setChecked(true);
        SlidSpeed[i] =
            platform::forms::Named<QSlider>(QString("SlidSpeed%1").arg(kAxis[a]), Qt::Horizontal);
        SlidSpeed[i]->setRange(0, 100);
        SlidSpeed[i]->setSingleStep(1);
        SlidSpeed[i]->setPageStep(5);
        gm->addWidget(checks[a], a, 0), gm->addWidget(SlidSpeed[i], a, 1);
        // valueChanged also fires when code calls setValue, which is why Form_Load blocks the
        // signals while it places the sliders.
        connect(SlidSpeed[i], &QSlider::valueChanged, this, [this, a] { SlidSpeed_Change(a); });
    }
    gh->addWidget(move, 0, 0);
    auto* sw = new QGroupBox("Axis Switches");
    auto* gw = new QGridLayout(sw);
    gw->addWidget(new QLabel("Normal Direction"), 0, 1);
    gw->addWidget(new QLabel("Reverse Direction"), 0, 2);
    for (int a = 0; a < 4; ++a) {
        const size_t i = static_cast<size_t>(a);
        ComND[i] = new QPushButton, ComRD[i] = new QPushButton;
        ComND[i]->setObjectName(QString("Com%1ND").arg(kAxis[a]));
        ComRD[i]->setObjectName(QString("Com%1RD").arg(kAxis[a]));
        gw->addWidget(new QLabel(kAxis[a]), a + 1, 0);
        gw->addWidget(ComND[i], a + 1, 1), gw->addWidget(ComRD[i], a + 1, 2);
        // 1 stands for the normal and -1 for the reverse direction; the same numbers are the sign
        // of the jog speed and the text in the settings.
        connect(ComND[i], &QPushButton::clicked, this, [this, a] { ComDirection_Click(a, 1); });
        connect(ComRD[i], &QPushButton::clicked, this, [this, a] { ComDirection_Click(a, -1); });
    }
    gh->addWidget(sw, 0, 1);
    auto* pol = platform::forms::Named<QGroupBox>("Configure", "Polarity of Limit ");
    auto* gp = new QHBoxLayout(pol);
    LimitHigh = new QRadioButton("High"), limitLow = new QRadioButton("Low");
    LimitHigh->setObjectName("LimitHigh"), limitLow->setObjectName("limitLow");
    limitLow->setChecked(true);
    gp->addWidget(LimitHigh), gp->addWidget(limitLow);
    // clicked does not fire for setChecked, so preselecting "Low" here and in Form_Load sends
    // nothing to the controller.
    connect(LimitHigh, &QRadioButton::clicked, this, [this] { LimitHigh_Click(); });
    connect(limitLow, &QRadioButton::clicked, this, [this] { limitLow_Click(); });
    gh->addWidget(pol, 1, 0, 1, 2);
    tabs->addTab(home, "Home");
    // Signal: the switch indicators.
    auto* sig = new QWidget;
    auto* gg = new QGridLayout(sig);
    gg->addWidget(new QLabel("State of Forward Limit"), 0, 1);
    gg->addWidget(new QLabel("State of Reverse Limit"), 0, 2);
    gg->addWidget(new QLabel("Axis in Motion"), 0, 3);
    for (int a = 0; a < 4; ++a) {
        const size_t i = static_cast<size_t>(a);
        gg->addWidget(new QLabel(kAxis[a]), a + 1, 0);
        // Each tuple pairs an indicator array with its grid column and name suffix. The lamps are
        // drawn lit once, and ShowStates then only shows or hides them.
        for (auto [arr, col, tag] : {std::tuple{&ImageF, 1, "F"}, std::tuple{&ImageR, 2, "R"},
                                     std::tuple{&ImageH, 3, "H"}}) {
            (*arr)[i] = new QLabel;
            (*arr)[i]->setObjectName(QString("Image%1%2").arg(kAxis[a]).arg(tag));
            (*arr)[i]->setPixmap(Lamp(true));
            (*arr)[i]->setFixedSize(16, 16);
            (*arr)[i]->setVisible(false);
            gg->addWidget((*arr)[i], a + 1, col);
        }
    }
    tabs->addTab(sig, "Signal");
    cmdGo = new QPushButton("Go"), cmdStop = new QPushButton("Stop"),
    cmdQuit = new QPushButton("Quit");
    cmdGo->setObjectName("cmdGo"), cmdStop->setObjectName("cmdStop");
    cmdQuit->setObjectName("cmdQuit");
    // In a QDialog the Enter key can press an auto-default button; with Go that would start a
    // motion while a limit is being typed.
    for (QPushButton* p : {cmdGo, cmdStop, cmdQuit})
        p->setAutoDefault(false);
    connect(cmdGo, &QPushButton::clicked, this, [this] { cmdGo_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdGo), buttons->addWidget(cmdStop), buttons->addWidget(cmdQuit);
    v->addLayout(buttons);
    // The timer is only prepared here. Nothing is asked of the controller until Form_Load starts
    // it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

std::string frmEdgeIndex::Ini(const char* key, const char* def) const {
    return platform::profile::GetPrivateProfileString("CNC", key, def, 256, mc_.cc.iniFile);
}

bool frmEdgeIndex::WriteIni(const char* key, const std::string& value) const {
    return platform::profile::WritePrivateProfileString("CNC", key, value, mc_.cc.iniFile);
}

void frmEdgeIndex::ShowStates() {
    const MotionState& ms = mc_.ms;
    for (size_t a = 0; a < 4; ++a) {
        ImageF[a]->setVisible(ms.ForwardLimit[a] == 1);
        ImageR[a]->setVisible(ms.ReverseLimit[a] == 1);
        // W has no motion state of its own; its lamp in the motion column shows the home switch.
        ImageH[a]->setVisible(a < 3 ? ms.AxisInMotion[a] == 1 : ms.WHomeSwitch == 1);
    }
}

void frmEdgeIndex::Timer1_Timer() {
    SwitchStatusTick(mc_);
    ShowStates();
}

void frmEdgeIndex::Form_Load() {
    Timer1->start();
    // The first tick is made by hand so that the lamps are right at once and not after 100 ms.
    Timer1_Timer();
    if (mc_.cc.cs.GalilDMC != 1) return;
    loadedWithController_ = true;
    auto msg = [&](int16_t n) { return QString::fromStdString(mc_.cc.Msg(n)); };
    if (auto* g = findChild<QGroupBox*>("frmMove")) g->setTitle(msg(1238));
    if (auto* g = findChild<QGroupBox*>("Configure")) g->setTitle(msg(1251));
    cmdQuit->setText(msg(1053)), cmdStop->setText(msg(1254)), cmdGo->setText(msg(348));
    LimitHigh->setText(msg(1252)), limitLow->setText(msg(1253));
    limitLow->setChecked(true); // the polarity shown is "Low" after every load
    MotionState& ms = mc_.ms;
    auto whole = [](const std::string& t, double def) { return b::ValOr(t, def); };
    const char* dirKeys[4] = {"HomeDirectionX", "HomeDirectionY", "HomeDirectionZ",
                              "HomeDirectionW"};
    // Only a stored 1 means normal; another number counts as -1, so the direction can be used as a
    // factor without further checks.
    for (size_t a = 0; a < 4; ++a)
        ms.HomeDirection[a] = whole(Ini(dirKeys[a], "1"), 1) == 1 ? 1 : -1;
    const char* softR[3] = {"SoftlimXR", "SoftlimYR", "SoftlimZR"};
    const char* softF[3] = {"SoftlimXF", "SoftlimYF", "SoftlimZF"};
    for (size_t a = 0; a < 3; ++a) {
        txtsoftlimR[a]->setText(QString::fromStdString(Ini(softR[a], "-2147483647")));
        txtsoftlimF[a]->setText(QString::fromStdString(Ini(softF[a], "2147483647")));
    }
    // The click handler is reused to light the direction icons. It also writes the key back and
    // sends a JG for the axis, but no BG, so no motion is begun here.
    for (int a = 0; a < 4; ++a)
        ComDirection_Click(a, ms.HomeDirection[static_cast<size_t>(a)]);
    const char* spKeys[4] = {"HomeSPX", "HomeSPY", "HomeSPZ", "HomeSPW"};
    for (size_t a = 0; a < 4; ++a) {
        const double v = whole(Ini(spKeys[a], "1"), 1);
        // The range is tested before the cast, because converting a double beyond int32_t is
        // undefined. "2.5" rounds to 2, and a value out of range becomes 1.
        ms.HomeSP[a] =
            v >= -2147483647.0 && v <= 2147483647.0 ? static_cast<int32_t>(b::RoundHalfEven(v)) : 1;
    }
    // The sliders show the speeds; placing them changes no speed.
    for (size_t a = 0; a < 3; ++a) {
        // A speed of 12345 puts the slider at 12. Without the blocker, SlidSpeed_Change would run
        // and turn the speed into 12000. Speeds above 100000 show as 100 and negative ones as 0.
        const QSignalBlocker block(SlidSpeed[a]);
        SlidSpeed[a]->setValue(
            static_cast<int>(std::clamp(b::RoundHalfEven(ms.HomeSP[a] / 1000.0), 0.0, 100.0)));
    }
    // The motor types, by the plain exchange.
    ms.GalilReply.assign(256, ' ');
    std::string reply;
    if (platform::devices::MotionLib* lib = mc_.host.Lib())
        ms.GalilRC = lib->DMCCommand(ms.GalilHandle, "MT?,?,?,?", reply, 256);
    const size_t cr = reply.find('\r');
    // With no library or no usable line the motor types keep their former values.
    if (cr != std::string::npos && cr >= 1) {
        std::string s = reply.substr(0, cr);
        for (size_t a = 0, start = 0; a < 4; ++a) {
            const size_t comma = s.find(',', start);
            // After the last comma, comma is npos and the length becomes huge, so substr takes the
            // rest of the line. A short reply ends the loop there and leaves the remaining axes as
            // they were.
            MotorTypes[a] = whole(s.substr(start, comma - start), 0);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
}

void frmEdgeIndex::Form_Unload() {
    // The axes are stopped before anything else is taken down. A bare ST also halts the
    // controller's program, which is why #BBB is started again further below.
    Send("ST");
    Timer1->stop();
    hide();
    mc_.host.SetTimer1(true);
    // cmdGo_Click switches Timer2 off and does not switch it on again, so it comes back here,
    // except with a LinearCard whose name begins with "E".
    if (mc_.cc.cs.LinearCard.rfind("E", 0) != 0) mc_.host.SetTimer2(true);
    cmdGo->setEnabled(true);
    Send("XQ#BBB");
    // Loaded without the controller the home keys were never read: they stay.
    if (loadedWithController_) {
        const MotionState& ms = mc_.ms;
        const char* dirKeys[4] = {"HomeDirectionX", "HomeDirectionY", "HomeDirectionZ",
                                  "HomeDirectionW"};
        const char* spKeys[4] = {"HomeSPX", "HomeSPY", "HomeSPZ", "HomeSPW"};
        for (size_t a = 0; a < 4; ++a)
            WriteIni(dirKeys[a], ms.HomeDirection[a] == 1 ? "1" : "-1");
        for (size_t a = 0; a < 4; ++a)
            WriteIni(spKeys[a], std::to_string(ms.HomeSP[a]));
    }
    // The callback is optional and runs last, when the settings have been written and the window
    // is hidden.
    if (MachineSettingOK) MachineSettingOK();
}

void frmEdgeIndex::closeEvent(QCloseEvent* event) {
    // A close by the window frame must also stop the axes and give the host its timers back.
    Form_Unload();
    QDialog::closeEvent(event);
}

void frmEdgeIndex::cmdGo_Click() {
    // No search while a drawing stands in for the machine.
    if (mc_.cc.neighbours && mc_.cc.neighbours->DxfSimulate()) return mc_.host.Warn(1868);
    MotionState& ms = mc_.ms;
    Send("ST;WT50");
    // The loop below processes events, so a second click on Go could otherwise start a search
    // inside this one.
    cmdGo->setEnabled(false);
    mc_.host.SetTimer1(false);
    mc_.host.SetTimer2(false);
    // The search depends on this timer: its ticks refresh the limit states that done reads.
    Timer1->start();
    // A stop left over from an earlier run would end the new search in its first round.
    ms.MotionAbort = 0;
    ms.MotionStopped = 0;
    auto signedSpeed = [&](size_t a) {
        // A speed of 20000 with direction -1 gives JG-20000 for the search and JG20000 for the way
        // back.
        return static_cast<int64_t>(ms.HomeSP[a]) * ms.HomeDirection[a];
    };
    const int64_t a = signedSpeed(0), bb = signedSpeed(1), c = signedSpeed(2);
    auto n = [](int64_t v) { return std::to_string(v); };
    const bool x = Checkx->isChecked(), y = Checky->isChecked(), z = Checkz->isChecked();
    std::string jog, begin, extra, reverse, routine;
    std::function<bool()> done;
    // An axis has arrived as soon as one of its two limits reads 0; while both read 1 the search
    // goes on.
    auto off = [&](size_t axis) {
        return ms.ForwardLimit[axis] == 0 || ms.ReverseLimit[axis] == 0;
    };
    // The combined search needs all three boxes ticked. Otherwise the first ticked axis in the
    // order X, Y, Z is searched alone, so X with Y runs the X search.
    if (x && y && z) {
        jog = "JG" + n(a) + "," + n(bb) + "," + n(c), begin = "BGX;BGY;BGZ";
        reverse = "JG" + n(-a) + "," + n(-bb) + "," + n(-c), routine = "XQ#FIND3I";
        done = [&] { return off(0) && off(1) && off(2); };
    } else if (x) {
        jog = "JG" + n(a), begin = "BGX", reverse = "JG" + n(-a), routine = "XQ#FINDXI";
        done = [&] { return off(0); };
    } else if (y) {
        jog = "JG," + n(bb), begin = "BGY", reverse = "JG," + n(-bb), routine = "XQ#FINDYI";
        done = [&] { return off(1); };
    } else if (z) {
        jog = "JG,," + n(c), begin = "BGZ", extra = "ST;AMZ", reverse = "JG,," + n(-c),
        routine = "XQ#FINDZI";
        done = [&] { return off(2); };
    }
    // With no axis ticked, done is empty: nothing is jogged, and only the timer and the button are
    // restored.
    if (done) {
        Send(jog);
        Send(begin);
        const double start = mc_.host.Monotonic();
        const bool all = x && y && z;
        for (;;) {
            // This call lets the status tick and the Stop button run. Without it neither the limit
            // states nor MotionAbort would change while the loop waits.
            mc_.host.ProcessEvents();
            if (all) CheckMotionStop(mc_);
            if (ms.MotionAbort == -1 || done()) break;
            // The start time bounds the wait. Running past it sets MotionStopped, which skips the
            // reverse jog and the index routine just as a stop does.
            if (WaitPastBound(mc_, start)) {
                ms.MotionStopped = -1;
                break;
            }
        }
        // This goes out however the loop ended. AM holds until the axes have come to rest, so the
        // reverse jog does not meet an axis still moving forward.
        Send("ST;AMXYZW;WT200");
        // A stop ends the search: no reverse jog, no index routine.
        if (ms.MotionStopped == 0 && ms.MotionAbort != -1) {
            if (!extra.empty()) Send(extra);
            Send(reverse);
            Send(routine);
        }
    }
    // Only the host's Timer1 resumes here; Timer2 stays off until Form_Unload.
    mc_.host.SetTimer1(true);
    cmdGo->setEnabled(true);
}

void frmEdgeIndex::cmdStop_Click() {
    Send("ST");
    // The stop ends a waiting search; Go comes back when the search returns.
    mc_.ms.MotionAbort = -1;
}

void frmEdgeIndex::ComDirection_Click(int axis, int16_t value) {
    const size_t a = static_cast<size_t>(axis);
    MotionState& ms = mc_.ms;
    const char* keys[4] = {"HomeDirectionX", "HomeDirectionY", "HomeDirectionZ", "HomeDirectionW"};
    // A direction that could not be stored was told; the axis keeps the one
    // the settings hold and does not move.
    if (!WriteIni(keys[a], value == 1 ? "1" : "-1")) return;
    ComND[a]->setIcon(QIcon(Lamp(value == 1)));
    ComRD[a]->setIcon(QIcon(Lamp(value != 1)));
    ms.HomeDirection[a] = value == 1 ? 1 : -1;
    // For Z at speed 5000 in reverse this sends "JG,,-5000"; the commas leave the axes before it
    // unchanged.
    Send("JG" + Commas(axis) +
         std::to_string(static_cast<int64_t>(ms.HomeSP[a]) * ms.HomeDirection[a]));
}

void frmEdgeIndex::SlidSpeed_Change(int axis) {
    const size_t a = static_cast<size_t>(axis);
    MotionState& ms = mc_.ms;
    // The slider's 0 to 100 stands for speeds of 0 to 100000: 25 on Y in the normal direction
    // sends "SP,25000". The settings get the new speed only in Form_Unload.
    ms.HomeSP[a] = SlidSpeed[a]->value() * 1000;
    Send("SP" + Commas(axis) +
         std::to_string(static_cast<int64_t>(ms.HomeSP[a]) * ms.HomeDirection[a]));
}

// W has no slider; its speed is fixed at 100000 and only the direction gives the sign. Since
// HomeSP[3] is set as well, Form_Unload stores this speed.
void frmEdgeIndex::SlidSpeedW_Change() {
    MotionState& ms = mc_.ms;
    ms.HomeSP[3] = 100000;
    Send("SP,,," + std::to_string(static_cast<int64_t>(ms.HomeDirection[3]) * 100000));
}

void frmEdgeIndex::ComSoftlim_Click(int axis) {
    const size_t a = static_cast<size_t>(axis);
    const MotionState& ms = mc_.ms;
    const counters::CounterState& cs = mc_.cc.cs;
    const std::string commas = Commas(axis);
    const char* keysR[3] = {"SoftlimXR", "SoftlimYR", "SoftlimZR"};
    const char* keysF[3] = {"SoftlimXF", "SoftlimYF", "SoftlimZF"};
    // The boxes themselves hold the state: while they can be edited the limits are off, and a
    // click turns them on and locks the text they were made from.
    if (txtsoftlimR[a]->isEnabled()) {
        const float offsets[3] = {cs.Xoffset, cs.Yoffset, cs.Zoffset};
        const float gears[3] = {ms.GearRatioX, ms.GearRatioY, ms.GearRatioZ};
        const bool known = ms.MotorType == 1 || ms.MotorType == 2;
        // A motor of type 1 has its gear ratio in the factor: ratio 0.5 and offset 4 give 2, so a
        // limit of "100" becomes 50000 counts. Type 2 uses the offset alone.
        const float f = ms.MotorType == 1 ? gears[a] * offsets[a] : offsets[a];
        std::string rc, fc;
        // Both texts are converted before anything is sent or locked, so a bad forward limit
        // cannot leave a new reverse limit in force alone.
        if (known && (!SoftLimitCount(txtsoftlimR[a]->text().toStdString(), f, rc) ||
                      !SoftLimitCount(txtsoftlimF[a]->text().toStdString(), f, fc))) {
            // A limit that is no number, or an axis without a factor, sends nothing.
            mc_.host.Inform(1469);
            return;
        }
        txtsoftlimR[a]->setEnabled(false);
        txtsoftlimF[a]->setEnabled(false);
        if (known) {
            Send("BL" + commas + rc);
            Send("FL" + commas + fc);
        }
        ComSoftlim[a]->setText("Disable");
    } else {
        txtsoftlimR[a]->setEnabled(true);
        txtsoftlimF[a]->setEnabled(true);
        // The limits are opened to the ends of the 32-bit position range, which takes them out of
        // the way.
        Send("BL" + commas + "-2147483647");
        Send("FL" + commas + "2147483647");
        ComSoftlim[a]->setText("Enable");
    }
    // The typed text is stored, not the counts, so Form_Load can show it again. This happens on
    // enabling and on disabling, but not after the early return for a bad limit.
    WriteIni(keysR[a], txtsoftlimR[a]->text().toStdString());
    WriteIni(keysF[a], txtsoftlimF[a]->text().toStdString());
}

void frmEdgeIndex::LimitHigh_Click() {
    LimitPolarity = LimitHigh->isChecked() ? 1 : -1;
    // The axes are stopped before the meaning of the limit level changes under them. High sends
    // CN1.
    Send("ST");
    Send("CN" + std::to_string(LimitPolarity));
    Send("BN");
}

void frmEdgeIndex::limitLow_Click() {
    // A click leaves this button checked, so Low sends CN-1.
    LimitPolarity = limitLow->isChecked() ? -1 : 1;
    Send("ST");
    Send("CN" + std::to_string(LimitPolarity));
}

} // namespace motion
