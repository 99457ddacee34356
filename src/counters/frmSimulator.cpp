/*
 * Builds a strip of controls through which a person drives a simulated measuring machine, and
 * shows the machine's state back. Buttons, keys, dial and typed values end in calls on the
 * SimMachine, in writes to the joystick's fields, or in calls on the CNC box, lens changer or
 * camera handed in later through the setters. A 100 ms timer and the handlers that change the
 * position directly call Refresh, which reads the state back from those objects. The lens and
 * keypad groups are built hidden and the camera group is made when the first camera arrives, so a
 * machine without these devices shows none of their controls.
 */
#include "counters/frmSimulator.h"

#include "platform/forms/NamedControls.h"
#include "platform/sim/SimCamera.h"
#include "platform/sim/SimMachine.h"
#include "platform/simdevices/CncBoxSim.h"
#include "platform/simdevices/LensChangerSim.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace counters {

namespace {
// The keypad's keys as small as their captions, so that its six columns
// stay narrow.
constexpr const char* kKeyStyle = "QPushButton { padding: 2px 4px; min-width: 0px; }";
} // namespace

// stick_ falls back to the window's own joystick, so it is not null and the handlers use it
// without a check. The machine and a joystick passed in are not owned and must outlive the window.
frmSimulator::frmSimulator(platform::sim::SimMachine& machine, QWidget* parent,
                           platform::devices::SimJoystick* stick)
    : QWidget(parent), m_(machine), stick_(stick ? stick : &ownStick_) {
    setObjectName("frmSimulator");
    setWindowTitle("Simulated machine");
    // A plain QWidget takes no focus by default. With this a click on the strip or Tab gives it
    // the keyboard, which keyPressEvent needs for jogging.
    setFocusPolicy(Qt::StrongFocus);
    // One strip, low enough to stand below the program's windows.
    auto* top = new QHBoxLayout(this);
    auto* state = new QVBoxLayout;
    position_ = new QLabel(this);
    position_->setFont(QFont("Monospace", 11));
    probe_ = new QLabel(this);
    state->addWidget(position_);
    state->addWidget(probe_);
    hint_ = platform::forms::Named<QLabel>("Hint", this);
    hint_->setStyleSheet("color: #b00000; font-weight: bold");
    // Wrapped within the column the position line makes: the buttons beside
    // it stay where the hand expects them.
    hint_->setWordWrap(true);
    // Ignored drops the text's own width from the layout, so a long hint wraps to more lines
    // instead of widening the column.
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hint_->hide();
    state->addWidget(hint_);
    state->addStretch();
    top->addLayout(state);
    top->addWidget(BuildJogGroup());
    top->addWidget(BuildPositionGroup());
    top->addWidget(BuildTouchGroup());
    top->addWidget(BuildJoystickGroup());

    lens_ = new QGroupBox("Lens changer", this);
    auto* ll = new QGridLayout(lens_);
    lensPosition_ = platform::forms::Named<QComboBox>("LensPosition", lens_);
    lensPosition_->setFocusPolicy(Qt::NoFocus);
    lensOn_ = platform::forms::Named<QCheckBox>("LensChangerOn", "Switched on", lens_);
    lensOn_->setFocusPolicy(Qt::NoFocus);
    ll->addWidget(new QLabel("Lens", lens_), 0, 0);
    ll->addWidget(lensPosition_, 0, 1);
    ll->addWidget(lensOn_, 1, 0, 1, 2);
    // activated fires for a choice by the user and not for setCurrentIndex, so Refresh can follow
    // the changer without turning it. The list counts from 0 and the lenses from 1: the third
    // entry has index 2 and turns to lens 3.
    connect(lensPosition_, &QComboBox::activated, this, [this](int index) {
        if (changer_) changer_->Turn(index + 1);
    });
    // toggled fires on setChecked too, so Refresh can land here; it then writes back the value it
    // has just read from the changer.
    connect(lensOn_, &QCheckBox::toggled, this, [this](bool on) {
        if (changer_) changer_->silent = !on;
    });
    lens_->hide();
    top->addWidget(lens_);
    BuildCncKeypad();
    // Beside the stage's position, where the hand finds it without scrolling
    // along the strip; it stands in for the joystick, which only a motion
    // controller has.
    top->insertWidget(1, keypad_);

    refresh_ = new QTimer(this);
    connect(refresh_, &QTimer::timeout, this, &frmSimulator::Refresh);
    // The timer picks up what changes without a click here, such as a move under way or a position
    // set by the program.
    refresh_->start(100);
    // The typed targets start at the stage's present position. Refresh leaves them alone from then
    // on, so a value being typed is not overwritten by the timer.
    auto p = m_.Position();
    target_[0]->setValue(p.x), target_[1]->setValue(p.y), target_[2]->setValue(p.z);
    Refresh();
}

// The step jog keys and the hand-wheel.
QGroupBox* frmSimulator::BuildJogGroup() {
    auto* jog = new QGroupBox("Move (arrow keys X/Y, Page Up/Down Z)", this);
    auto* jg = new QGridLayout(jog);
    step_ = platform::forms::Named<QComboBox>("Step", jog);
    for (const char* s : {"0.001", "0.01", "0.1", "1", "10"})
        step_->addItem(s);
    // Index 3 is the entry "1", a step of 1 mm.
    step_->setCurrentIndex(3);
    jg->addWidget(new QLabel("Step mm", jog), 0, 0);
    jg->addWidget(step_, 0, 1, 1, 3);
    const char* names[6] = {"-X", "+X", "-Y", "+Y", "-Z", "+Z"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(names[i], jog);
        b->setObjectName(QString("Jog") + names[i]);
        // Without focus on the button, a click leaves the keyboard where it was and the arrow keys
        // go on jogging.
        b->setFocusPolicy(Qt::NoFocus);
        jg->addWidget(b, 1 + i / 2, i % 2);
        // The index holds both axis and direction: i = 3 is "+Y", so axis 1 and direction +1,
        // placed in grid row 2, column 1.
        const int axis = i / 2, dir = i % 2 ? 1 : -1;
        connect(b, &QPushButton::clicked, this, [this, axis, dir] { Jog(axis, dir); });
    }
    wheelAxis_ = new QComboBox(jog);
    wheelAxis_->addItems({"X", "Y", "Z"});
    wheel_ = new QDial(jog);
    wheel_->setWrapping(true);
    wheel_->setRange(0, 99);
    wheel_->setNotchesVisible(true);
    wheel_->setFixedSize(80, 80);
    jg->addWidget(new QLabel("Hand-wheel", jog), 1, 2);
    jg->addWidget(wheelAxis_, 1, 3);
    jg->addWidget(wheel_, 2, 2, 2, 2, Qt::AlignCenter);
    connect(wheel_, &QDial::valueChanged, this, [this](int v) {
        // The dial has 100 positions in a ring, so the raw difference is wrong across the end.
        // From 98 to 3 it is -95, corrected to +5 steps; from 3 to 98 it is 95, corrected to -5. A
        // jump of more than half a turn in one signal counts as the shorter way round.
        int d = v - wheelLast_;
        if (d > 50) d -= 100; // across the wrap
        if (d < -50) d += 100;
        wheelLast_ = v;
        Jog(wheelAxis_->currentIndex(), d);
    });
    return jog;
}

// A position typed in: moved to, or taken as the stage's.
QGroupBox* frmSimulator::BuildPositionGroup() {
    auto* go = new QGroupBox("Position", this);
    auto* gl = new QGridLayout(go);
    for (int a = 0; a < 3; ++a) {
        target_[a] = new QDoubleSpinBox(go);
        target_[a]->setObjectName(QString("Target") + "XYZ"[a]);
        target_[a]->setDecimals(3);
        // A QDoubleSpinBox starts with the range 0 to 99.99, which would clip negative and larger
        // coordinates.
        target_[a]->setRange(-10000, 10000);
        gl->addWidget(new QLabel(QString("XYZ"[a]), go), a, 0);
        gl->addWidget(target_[a], a, 1);
    }
    auto* moveBtn = new QPushButton("Move", go);
    auto* setBtn = new QPushButton("Set", go);
    moveBtn->setObjectName("MoveTo");
    setBtn->setObjectName("SetPosition");
    gl->addWidget(moveBtn, 0, 2);
    gl->addWidget(setBtn, 1, 2);
    // Reads the boxes when a button is clicked, not when the handlers are connected; both buttons
    // share it.
    auto target = [this] {
        return platform::sim::Vec3{target_[0]->value(), target_[1]->value(), target_[2]->value()};
    };
    // Move leaves the display to the timer, while Set takes the typed position as the stage's own
    // and refreshes at once.
    connect(moveBtn, &QPushButton::clicked, this, [this, target] { m_.MoveTo(target()); });
    connect(setBtn, &QPushButton::clicked, this, [this, target] {
        m_.SetPosition(target());
        Refresh();
    });
    return go;
}

// Touches of the part in each axis direction, and the foot switch.
QGroupBox* frmSimulator::BuildTouchGroup() {
    auto* touch = new QGroupBox("Touch the part", this);
    auto* tl = new QGridLayout(touch);
    const struct {
        const char* name;
        double d[3];
    } dirs[6] = {{"-X", {-1, 0, 0}}, {"+X", {1, 0, 0}},  {"-Y", {0, -1, 0}},
                 {"+Y", {0, 1, 0}},  {"-Z", {0, 0, -1}}, {"+Z", {0, 0, 1}}};
    for (const auto& d : dirs) {
        auto* b = new QPushButton(d.name, touch);
        b->setObjectName(QString("Touch") + d.name);
        b->setFocusPolicy(Qt::NoFocus);
        // The place in the table gives the grid cell: "+Y" is n = 3, so row 1, column 1. The
        // negative directions fill the upper row and the positive ones the lower, one column an
        // axis.
        const int n = static_cast<int>(&d - dirs);
        tl->addWidget(b, n % 2, n / 2);
        const double x = d.d[0], y = d.d[1], z = d.d[2];
        connect(b, &QPushButton::clicked, this, [this, x, y, z] { TouchToward(x, y, z); });
    }
    auto* foot = new QPushButton("Foot switch", touch);
    foot->setFocusPolicy(Qt::NoFocus);
    // Pressed and released are handled apart, so the switch stays closed as long as the button is
    // held.
    connect(foot, &QPushButton::pressed, this, [this] { m_.SetFootSwitch(true); });
    connect(foot, &QPushButton::released, this, [this] { m_.SetFootSwitch(false); });
    tl->addWidget(foot, 2, 0, 1, 3);
    return touch;
}

// The joystick: connected or not, its three axes and four buttons.
QGroupBox* frmSimulator::BuildJoystickGroup() {
    auto* joy = platform::forms::Named<QGroupBox>("JoystickGroup", "Joystick", this);
    auto* jl = new QGridLayout(joy);
    auto* connected = platform::forms::Named<QCheckBox>("JoyConnected", "Connected", joy);
    connected->setChecked(stick_->connected);
    connected->setFocusPolicy(Qt::NoFocus);
    connect(connected, &QCheckBox::toggled, this, [this](bool on) { stick_->connected = on; });
    jl->addWidget(connected, 0, 0, 1, 4);
    for (int a = 0; a < 3; ++a) {
        auto* slider = new QSlider(a == 1 ? Qt::Vertical : Qt::Horizontal, joy);
        slider->setObjectName(QString("Stick") + "XYZ"[a]);
        slider->setRange(0, 65535);
        // This is the rest position, near the middle of 0 to 65535. It is set before valueChanged
        // is connected, so building the strip does not write to the joystick.
        slider->setValue(32768);
        slider->setFocusPolicy(Qt::NoFocus);
        // The stick's Y counts down the way the hand pushes it forward.
        slider->setInvertedAppearance(a == 1);
        // The handler below writes straight through this pointer into the joystick's fields, so
        // the joystick must stay at its address while the window lives.
        uint32_t* w = a == 0 ? &stick_->stick.X : a == 1 ? &stick_->stick.Y : &stick_->stick.Z;
        connect(slider, &QSlider::valueChanged, this,
                [w](int v) { *w = static_cast<uint32_t>(v); });
        // Letting go springs the slider back like a real stick. setValue emits valueChanged, which
        // carries the rest position into the joystick as well.
        connect(slider, &QSlider::sliderReleased, slider, [slider] { slider->setValue(32768); });
        if (a == 1) {
            slider->setFixedHeight(60);
            jl->addWidget(slider, 1, 3, 2, 1);
        } else {
            jl->addWidget(new QLabel(QString("XYZ"[a]), joy), a == 0 ? 1 : 2, 0);
            jl->addWidget(slider, a == 0 ? 1 : 2, 1, 1, 2);
        }
    }
    for (int i = 0; i < 4; ++i) {
        auto* b = platform::forms::Named<QPushButton>(QString("JoyButton%1").arg(i + 1),
                                                      QString::number(i + 1), joy);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(36);
        // One bit a button: button 3 has i = 2 and bit 4. Setting and clearing by mask lets
        // several buttons be down together.
        const uint32_t bit = 1u << i;
        connect(b, &QPushButton::pressed, this, [this, bit] { stick_->stick.Buttons |= bit; });
        connect(b, &QPushButton::released, this, [this, bit] { stick_->stick.Buttons &= ~bit; });
        jl->addWidget(b, 3, i);
        joyButtons_[i] = b;
    }
    // The filter sits on the application because the event it waits for goes to the top-level
    // window, which is another widget when this strip is embedded.
    qApp->installEventFilter(this);
    return joy;
}

// The serial CNC box's keypad: its command keys (code sent with the box's
// next status frame) and its jog keys (the box moves the stage).
void frmSimulator::BuildCncKeypad() {
    keypad_ = platform::forms::Named<QGroupBox>("CncKeypad", "CNC box keypad", this);
    auto* kl = new QGridLayout(keypad_);
    kl->setSpacing(1);
    struct Key {
        const char* code;
        const char* caption;
    };
    static const Key keys[] = {{"0004", "Edge"},     {"0104", "Line"},      {"0204", "Plane"},
                               {"0304", "Circle"},   {"0404", "Cylinder"},  {"0002", "Cone"},
                               {"0102", "Sphere"},   {"0202", "Plane aln"}, {"0302", "Origin"},
                               {"0402", "Axis aln"}, {"0001", "Probe cal"}, {"0101", "Delete"},
                               {"0301", "Calc"},     {"0401", "Enter"},     {"0308", "Path pt"},
                               {"0408", "Arc pt"},   {"0700", "Arc on"},    {"0701", "Arc off"}};
    int n = 0;
    for (const Key& k : keys) {
        auto* b = new QPushButton(k.caption, keypad_);
        b->setObjectName(QString("CncKey") + k.code);
        b->setStyleSheet(kKeyStyle);
        b->setToolTip(QString("Key ") + k.code);
        b->setFocusPolicy(Qt::NoFocus);
        const std::string code = k.code;
        // The box is asked for at the click and not kept, since it may come and go; with no
        // function set or no box given, the key does nothing.
        connect(b, &QPushButton::clicked, this, [this, code] {
            if (auto* box = cncBox_ ? cncBox_() : nullptr) box->PressKey(code);
        });
        // Eighteen keys fill rows 0 to 2, six to a row, and the jog keys below take row 3. A
        // nineteenth key would land on the first jog key unless that row is moved down.
        kl->addWidget(b, n / 6, n % 6);
        ++n;
    }
    const char* jogs[6] = {"-X", "+X", "-Y", "+Y", "-Z", "+Z"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString("Jog ") + jogs[i], keypad_);
        b->setObjectName(QString("CncJog") + jogs[i]);
        b->setStyleSheet(kKeyStyle);
        b->setFocusPolicy(Qt::NoFocus);
        // The distance comes from the step list of the jog group: "-Z" is i = 4, so at step 0.01
        // the box is told to jog axis 2 by -0.01.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (auto* box = cncBox_ ? cncBox_() : nullptr)
                box->Jog(i / 2, (i % 2 ? 1 : -1) * Step());
        });
        kl->addWidget(b, 3, i);
    }
    // Refresh compares this hidden state with the presence of a box and swaps keypad and joystick
    // when they disagree.
    keypad_->hide();
}

// The changer is not owned: pass null before it is destroyed, as the timer reads it. The list is
// refilled from the changer's number of positions, and Refresh then selects the lens in place.
void frmSimulator::SetLensChanger(platform::simdevices::LensChangerSim* changer) {
    changer_ = changer;
    lens_->setVisible(changer_ != nullptr);
    if (!changer_) return;
    const QSignalBlocker block(lensPosition_);
    lensPosition_->clear();
    for (int p = 1; p <= changer_->Positions(); ++p)
        lensPosition_->addItem(QString::number(p));
    Refresh();
}

// The group is built once, for the first camera; later calls swap the pointer and show or hide the
// group. The handler looks up camera_ at each toggle, so it acts on the camera now set.
void frmSimulator::SetCamera(platform::sim::SimCamera* camera) {
    camera_ = camera;
    if (!cameraBox_ && camera_) {
        // The camera's looks: a fine matte pattern on the part's faces,
        // which shows how sharp the focus is on a face without edges.
        cameraBox_ = platform::forms::Named<QGroupBox>("CameraGroup", "Camera", this);
        auto* cl = new QVBoxLayout(cameraBox_);
        auto* textured =
            platform::forms::Named<QCheckBox>("CameraTexture", "Textured faces", cameraBox_);
        textured->setFocusPolicy(Qt::NoFocus);
        // Set before the signal is connected, so a camera that already has a texture keeps its own
        // level: one of 12 shows as ticked and stays 12.
        textured->setChecked(camera_->texture > 0);
        cl->addWidget(textured);
        connect(textured, &QCheckBox::toggled, this, [this](bool on) {
            if (!camera_) return;
            camera_->texture = on ? kFaceTexture : 0.0;
            camera_->Changed();
        });
        if (auto* top = qobject_cast<QBoxLayout*>(layout())) top->addWidget(cameraBox_);
    }
    if (cameraBox_) cameraBox_->setVisible(camera_ != nullptr);
}

double frmSimulator::Step() const {
    return step_->currentText().toDouble();
}

// Reads the whole position, changes one coordinate and writes it back: 3 steps of 0.01 on axis 1
// add 0.03 to Y. An axis outside 0 to 2, such as the -1 of a list with no selection, is ignored,
// and so are zero steps.
void frmSimulator::Jog(int axis, int steps) {
    if (steps == 0 || axis < 0 || axis > 2) return;
    auto p = m_.Position();
    double d = Step() * steps;
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += d;
    m_.SetPosition(p);
    Refresh();
}

void frmSimulator::TouchToward(double dx, double dy, double dz) {
    m_.Touch({dx, dy, dz}, 50);
    Refresh();
}

// Runs ten times a second as well as after direct changes, so it must stay quick.
void frmSimulator::Refresh() {
    auto p = m_.Position();
    // One line an axis: a narrow column leaves the strip's width to the
    // controls.
    position_->setText(QString("Stage X %1 mm\n      Y %2 mm\n      Z %3 mm")
                           .arg(p.x, 10, 'f', 4)
                           .arg(p.y, 10, 'f', 4)
                           .arg(p.z, 10, 'f', 4));
    probe_->setText(QString("Probe %1, touches %2%3")
                        .arg(m_.ProbeDeflected() ? "deflected" : "free")
                        .arg(m_.TouchCount())
                        .arg(m_.Moving() ? ", moving" : ""));
    if (changer_) {
        // A change command turns the lens too.
        const QSignalBlocker block(lensPosition_);
        lensPosition_->setCurrentIndex(changer_->Lens() - 1);
        lensOn_->setChecked(!changer_->silent);
    }
    if (keypad_) {
        const bool box = cncBox_ && cncBox_();
        // True in the two cases that need a swap: a box is there and the keypad hidden, or no box
        // and the keypad shown. isHidden looks at the keypad's own flag; isVisible would also be
        // false while the whole window is closed.
        if (box == keypad_->isHidden()) {
            keypad_->setVisible(box);
            // Found by its object name, which must stay the one BuildJoystickGroup gives.
            if (auto* joy = findChild<QGroupBox*>("JoystickGroup")) joy->setVisible(!box);
        }
    }
}

// The function is kept and called on each refresh and keypad click, so it must be quick and its
// captures must stay valid. It may return null.
void frmSimulator::SetCncBox(std::function<platform::simdevices::CncBoxSim*()> box) {
    cncBox_ = std::move(box);
    Refresh();
}

void frmSimulator::SetHint(const QString& text) {
    hint_->setText(text);
    hint_->setVisible(!text.isEmpty());
}

bool frmSimulator::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first because the filter sees the events of the whole application.
    // The event is passed on, not consumed.
    if (event->type() == QEvent::WindowBlocked && stick_->stick.Buttons != 0 &&
        watched == window()) {
        // setDown below emits no released signal, so the button bits have to be cleared here.
        stick_->stick.Buttons = 0;
        for (QPushButton* b : joyButtons_)
            if (b) b->setDown(false);
    }
    return QWidget::eventFilter(watched, event);
}

// Collects the window's Tab stops, finds the one holding the focus and moves to its neighbour,
// wrapping at both ends. It sets the focus itself, since the base class would go on to widgets
// outside this strip.
bool frmSimulator::focusNextPrevChild(bool next) {
    // The controls that take the focus by Tab, in the window's tab order.
    // A spin box's own line edit is not a stop of its own.
    QList<QWidget*> chain;
    auto inChain = [&chain, this](QWidget* w) {
        for (; w && w != this; w = w->parentWidget())
            if (chain.contains(w)) return true;
        return false;
    };
    // The focus chain is a ring through the whole top-level window, so widgets outside the strip
    // are skipped and the walk ends on coming back to this one.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !inChain(w))
            chain.append(w);
    if (chain.isEmpty()) return QWidget::focusNextPrevChild(next);
    QWidget* from = focusWidget();
    while (from && from != this && !chain.contains(from))
        from = from->parentWidget(); // a spin box's line edit counts as its box
    qsizetype at = chain.indexOf(from);
    // With the focus on no stop, the start is chosen so that the step below reaches the first stop
    // going forward and the last going back. With 5 stops: (4 + 1) % 5 = 0 and (0 + 4) % 5 = 4.
    if (at < 0) at = next ? chain.size() - 1 : 0;
    // Going back adds size - 1 instead of subtracting 1, which keeps the left side of % from
    // becoming negative.
    QWidget* to = chain[(at + (next ? 1 : chain.size() - 1)) % chain.size()];
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The nearest scroll area around the strip, if there is one, brings the new stop into view.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(to);
            break;
        }
    return true;
}

// Arrives here when the focused child has not used the key: a spin box with the focus keeps Up and
// Down for its own value.
void frmSimulator::keyPressEvent(QKeyEvent* event) {
    // The arrow keys jog X and Y, page down and up jog Z.
    struct JogKey {
        int key, axis, steps;
    };
    static constexpr JogKey kJogKeys[] = {
        {Qt::Key_Left, 0, -1}, {Qt::Key_Right, 0, 1},     {Qt::Key_Down, 1, -1},
        {Qt::Key_Up, 1, 1},    {Qt::Key_PageDown, 2, -1}, {Qt::Key_PageUp, 2, 1},
    };
    for (const JogKey& k : kJogKeys)
        if (event->key() == k.key) {
            Jog(k.axis, k.steps);
            event->accept();
            return;
        }
    QWidget::keyPressEvent(event);
}

} // namespace counters
