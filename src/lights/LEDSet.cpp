/*
 * Shows the light levels as rows of a slider, a number box and min/max buttons, and sends changed
 * levels to the light controller. Form_Load reads the control type, which then decides ranges,
 * visible rows and channels in the handlers, so it must run before the window is used. Slider and
 * box drive each other: HScroll_Change writes the box and sends the level, CH_Change moves the
 * slider, and the circle ends because setting an equal value raises no signal. For type 3 the
 * first row works on the ring segments picked in the picture. With the lights off, edits are
 * undone or ignored, in most cases with a message.
 */
#include "lights/LEDSet.h"

#include "lights/LightHost.h"
#include "lights/RingPicture.h"
#include "lights/control/LightLevels.h"
#include "lights/control/RingSegments.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/serial/SerialPort.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lights {

namespace b = platform::basic;

// Builds six rows for every control type; Form_Load later hides what the type does not use. Rows
// are numbered from 1 in the handlers and from 0 in the arrays.
LEDSet::LEDSet(LightHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("LEDSet");
    setWindowTitle("Light Control");
    auto* top = new QVBoxLayout(this);
    auto* pictures = new QVBoxLayout;
    Image1 = new RingPicture(this);
    Image1->MouseDown = [this](double x, double y) { Image1_MouseDown(x, y); };
    Image2 = platform::forms::Named<QLabel>("Image2", this);
    Image2->setPixmap(RingLightPicture(17).scaled(120, 60));
    pictures->addWidget(Image1);
    pictures->addWidget(Image2);
    auto* rows = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        const int n = i + 1;
        // The labels skip two numbers: rows 1 to 4 are Label1 to Label4, rows 5 and 6 are Label7
        // and Label8.
        Label[i] = platform::forms::Named<QLabel>(QString("Label%1").arg(n <= 4 ? n : n + 2),
                                                  QString("Channel%1").arg(n), this);
        HScroll[i] =
            platform::forms::Named<QScrollBar>(QString("HScroll%1").arg(n), Qt::Horizontal, this);
        HScroll[i]->setRange(0, 254);
        HScroll[i]->setSingleStep(1);
        HScroll[i]->setPageStep(10);
        HScroll[i]->setMinimumWidth(160);
        CH[i] = platform::forms::Named<QLineEdit>(QString("CH%1").arg(n), "0", this);
        CH[i]->setFixedWidth(60);
        minButton[i] = platform::forms::Named<QPushButton>(QString("min%1").arg(n), "min", this);
        maxButton[i] = platform::forms::Named<QPushButton>(QString("max%1").arg(n), "max", this);
        rows->addWidget(Label[i], i, 0);
        rows->addWidget(HScroll[i], i, 1);
        rows->addWidget(CH[i], i, 2);
        rows->addWidget(minButton[i], i, 3);
        rows->addWidget(maxButton[i], i, 4);
        connect(HScroll[i], &QScrollBar::valueChanged, this, [this, i](int) {
            if (HScroll[i]->isSliderDown()) {
                // Dragging: the box follows, the level goes out on release.
                if (LightsOn(host_)) CH[i]->setText(QString::number(HScroll[i]->value()));
                return;
            }
            HScroll_Change(i + 1);
        });
        connect(HScroll[i], &QScrollBar::sliderReleased, this, [this, i] {
            // A drag that ends on the value last handled sends nothing.
            if (HScroll[i]->value() != lastChange_[i]) HScroll_Change(i + 1);
        });
        connect(CH[i], &QLineEdit::textChanged, this, [this, i] { CH_Change(i + 1); });
        // The filter sees the keys before the box does, so CH_KeyDown and CH_KeyPress can change
        // the text or swallow a key first.
        CH[i]->installEventFilter(this);
        connect(minButton[i], &QPushButton::clicked, this, [this, i] { min_Click(i + 1); });
        connect(maxButton[i], &QPushButton::clicked, this, [this, i] { max_Click(i + 1); });
    }
    // Rows 5 and 6 are never shown.
    for (QWidget* w : {static_cast<QWidget*>(Label[4]), static_cast<QWidget*>(Label[5]),
                       static_cast<QWidget*>(HScroll[4]), static_cast<QWidget*>(HScroll[5]),
                       static_cast<QWidget*>(CH[4]), static_cast<QWidget*>(CH[5]),
                       static_cast<QWidget*>(minButton[4]), static_cast<QWidget*>(minButton[5]),
                       static_cast<QWidget*>(maxButton[4]), static_cast<QWidget*>(maxButton[5])})
        w->hide();
    auto* middle = new QHBoxLayout;
    middle->addLayout(pictures);
    middle->addLayout(rows);
    top->addLayout(middle);
    txt_SetNo = platform::forms::Named<QLineEdit>("txt_SetNo", this);
    // Never visible; it only holds the number of the box picked with Setting1 or Setting2.
    txt_SetNo->hide();
    cmd_Set1 = platform::forms::Named<QPushButton>("cmd_Set1", "Setting1", this);
    cmd_Set2 = platform::forms::Named<QPushButton>("cmd_Set2", "Setting2", this);
    cmdset = platform::forms::Named<QPushButton>("cmdset", "Setting", this);
    cmdCancel = platform::forms::Named<QPushButton>("cmdCancel", "Cancel", this);
    cmdExit = platform::forms::Named<QPushButton>("cmdExit", "Exit", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmd_Set1, cmd_Set2, cmdset, cmdCancel, cmdExit})
        buttons->addWidget(button);
    top->addLayout(buttons);
    StatusBar1 = platform::forms::Named<QStatusBar>("StatusBar1", this);
    StatusBar1->setSizeGripEnabled(false);
    const char* initial[3] = {"Disable", "PortNo : COM2", "BaudRate : 9600"};
    for (int i = 0; i < 3; ++i) {
        statusPanel[i] = new QLabel(initial[i], StatusBar1);
        StatusBar1->addWidget(statusPanel[i], 1);
    }
    top->addWidget(StatusBar1);
    connect(cmdset, &QPushButton::clicked, this, [this] { cmdset_Click(); });
    connect(cmd_Set1, &QPushButton::clicked, this, [this] { cmd_Set_Click(1); });
    connect(cmd_Set2, &QPushButton::clicked, this, [this] { cmd_Set_Click(2); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    Image1->hide();
    Image2->hide();
    cmd_Set1->hide();
    cmd_Set2->hide();
}

// Maps a row to its controller channel. 0 means the row sends nothing. -1 marks the ring row of
// type 3, which has no single channel: HScroll_Change handles it before a channel number would be
// used. For type 3, row 2 gives channel 5.
int LEDSet::ChannelOf(int n) const {
    switch (n) {
    case 1:
    case 2:
        return type_ == 1 || type_ == 2 || type_ == 5 ? n : (type_ == 3 ? (n == 1 ? -1 : 5) : 0);
    case 3:
    case 4:
        return n;
    default:
        return type_ == 3 ? n : 0;
    }
}

// Moving the slider is also how a level is sent: a changed value runs HScroll_Change through the
// signal. An equal value raises no signal and sends nothing.
void LEDSet::SetSlider(int n, int value) {
    QScrollBar* s = HScroll[static_cast<size_t>(n - 1)];
    // Never outside the slider's range.
    s->setValue(std::clamp(value, s->minimum(), s->maximum()));
}

void LEDSet::OffMessage() {
    host_.Prompt().MsgBox(host_.Msg(1494), platform::vbInformation, host_.AppTitle());
}

void LEDSet::SetStatus(bool enable, const QString& port, const QString& baud) {
    statusPanel[0]->setText(enable ? "Enable" : "Disable");
    statusPanel[1]->setText("PortNo : " + port);
    statusPanel[2]->setText("BaudRate : " + baud);
}

// Sets the window up for the host's control type and takes the levels that Cancel returns to.
void LEDSet::Form_Load() {
    type_ = host_.ControlType();
    const std::array<int16_t, 6> levels = host_.Levels();
    // Set before any slider moves, as a move with the lights off already uses it.
    OffMsgToggle = true;
    auto statusPanels = [this] {
        if (!PortTexts) return;
        const auto [port, baud] = PortTexts();
        SetStatus(LightsOn(host_), port, baud);
    };
    if (type_ == 1 || type_ == 5) {
        const int top = type_ == 5 ? 255 : 254;
        for (int n = 1; n <= 4; ++n) {
            // The maximum is set before the level, or SetSlider would cut a type 5 level of 255
            // down to 254.
            HScroll[static_cast<size_t>(n - 1)]->setMaximum(top);
            const int16_t l = levels[static_cast<size_t>(n - 1)];
            // A level outside the range, such as -1, leaves slider and Cancel level as they are.
            if (l >= 0 && l <= top) {
                SetSlider(n, l);
                // "Cancel" of type 1 returns to the levels the window opened with.
                if (type_ == 1) CHBACK[static_cast<size_t>(n - 1)] = l;
            }
        }
        statusPanels();
    } else if (type_ == 2) {
        for (QWidget* w : {static_cast<QWidget*>(Label[2]), static_cast<QWidget*>(Label[3]),
                           static_cast<QWidget*>(HScroll[2]), static_cast<QWidget*>(HScroll[3]),
                           static_cast<QWidget*>(CH[2]), static_cast<QWidget*>(CH[3]),
                           static_cast<QWidget*>(minButton[2]), static_cast<QWidget*>(minButton[3]),
                           static_cast<QWidget*>(maxButton[2]), static_cast<QWidget*>(maxButton[3]),
                           static_cast<QWidget*>(cmdset), static_cast<QWidget*>(StatusBar1)})
            w->hide();
        cmd_Set1->show();
        cmd_Set2->show();
        for (platform::serial::SerialPort* port : {&host_.Comm3(), &host_.Comm4()}) {
            // Each port is tried on its own, so a failure of the first does not keep the second
            // from opening.
            if (port->PortOpen()) continue;
            try {
                port->SetPortOpen(true);
            } catch (const b::RuntimeError&) {
                // A box that cannot be opened stays closed; its levels go nowhere.
            }
        }
        for (size_t i = 0; i < 2; ++i) {
            // The level in use: the one last sent, else the one the start
            // read. Opening the window shows it and sends nothing: neither
            // the new range nor the stored level changes a lamp.
            const int16_t sent = levels[i];
            const int16_t inUse = LightLevelRange(2).Holds(sent)
                                      ? sent
                                      : ReadLightLevel(host_.IniFile(), 2, static_cast<int>(i) + 1);
            {
                // setRange can move the value by itself, for instance from 0 to 1, so the signals
                // are blocked for both calls.
                const QSignalBlocker quiet(HScroll[i]);
                HScroll[i]->setRange(1, 63);
                HScroll[i]->setValue(inUse);
            }
            // HScroll_Change did not run for the blocked change, so its record is set by hand;
            // sliderReleased compares against it.
            lastChange_[i] = inUse;
            CHBACK[i] = inUse;
            // Comes after the slider has its value: CH_Change then finds both equal and sends
            // nothing.
            CH[i]->setText(QString::number(inUse));
        }
    } else if (type_ == 3) {
        for (int i = 0; i < 4; ++i)
            Label[static_cast<size_t>(i)]->hide();
        for (int i = 2; i < 4; ++i)
            for (QWidget* w : {static_cast<QWidget*>(HScroll[static_cast<size_t>(i)]),
                               static_cast<QWidget*>(CH[static_cast<size_t>(i)]),
                               static_cast<QWidget*>(minButton[static_cast<size_t>(i)]),
                               static_cast<QWidget*>(maxButton[static_cast<size_t>(i)])})
                w->hide();
        Image1->show();
        Image2->show();
        Image1->SetPicture(RingPictureFor(RingSegOn));
        // The ring's levels go only into the Cancel store. The sliders do not show them, since row
        // 1 stands for several segments at once.
        for (int n = 0; n < 6; ++n)
            if (levels[static_cast<size_t>(n)] >= 0 && levels[static_cast<size_t>(n)] <= 254)
                CHBACK[static_cast<size_t>(n)] = levels[static_cast<size_t>(n)];
        statusPanels();
    }
}

// Handles a settled slider value: with the lights on it is shown and sent, with the lights off the
// move is taken back.
void LEDSet::HScroll_Change(int n) {
    const size_t i = static_cast<size_t>(n - 1);
    lastChange_[i] = HScroll[i]->value();
    const int channel = ChannelOf(n);
    if (channel == 0) return;
    const int value = HScroll[i]->value();
    if (LightsOn(host_)) {
        CH[i]->setText(QString::number(value));
        if (type_ == 3 && n <= 2) {
            // A ring that did not answer the last probe gets no levels, though the box still
            // follows the slider.
            if (RingNoReply) return;
            if (n == 2) {
                host_.LC_Control(5, static_cast<int16_t>(value));
                return;
            }
            // The level goes to each chosen segment. With segments 1 and 3 on and the slider at
            // 120, channels 1 and 3 get 120 and the others keep theirs.
            for (int k = 0; k < 4; ++k)
                if (RingSegOn[static_cast<size_t>(k)])
                    host_.LC_Control(static_cast<int16_t>(k + 1), static_cast<int16_t>(value));
            return;
        }
        host_.LC_Control(static_cast<int16_t>(channel), static_cast<int16_t>(value));
        return;
    }
    // Here the slider stays where it was moved, with no message and nothing sent.
    if (type_ == 2 && n <= 2) return;
    // Off: back to the level in the box; the nested change shows the message
    // once for the move.
    // A box text beyond a 16-bit level leaves the slider where it is.
    const int back = b::ValOrInt16(CH[i]->text().toStdString(), static_cast<int16_t>(value));
    SetSlider(n, back);
    // Example: the box holds 20 and the slider is moved to 35. SetSlider(20) calls this method
    // again; that inner call changes nothing more, shows the message and clears the flag. The
    // outer call then finds it cleared and only sets it again for the next move.
    if (OffMsgToggle) {
        OffMessage();
        OffMsgToggle = false;
    } else {
        OffMsgToggle = true;
    }
}

// Takes a typed or programmed text over to the slider, which sends it. Putting a text back runs
// this method once more, now with a number that fits.
void LEDSet::CH_Change(int n) {
    const size_t i = static_cast<size_t>(n - 1);
    QScrollBar* s = HScroll[i];
    const std::string text = CH[i]->text().toStdString();
    const bool variantA = type_ == 5 && n <= 4;
    if (!LightsOn(host_)) {
        // Only rows 1 to 4 of type 5 are put back here; the other boxes wait for CH_KeyUp.
        if (variantA) CH[i]->setText(QString::number(s->value()));
        return;
    }
    const QString slider = QString::number(s->value());
    if (!b::IsNumeric(text)) {
        CH[i]->setText(variantA ? "0" : slider);
        return;
    }
    const int lo = variantA ? 0 : s->minimum();
    const int hi = variantA ? 255 : s->maximum();
    // A level outside the slider's range (or beyond a number) is not taken.
    if (const auto v = b::ValChecked(text, {static_cast<double>(lo), static_cast<double>(hi)}))
        SetSlider(n, b::CInt(*v));
    else
        CH[i]->setText(slider);
}

// Runs before the box handles the key. Deleting the last character stands for level 0, so "0" is
// put in first and CH_Change moves the slider there if its range includes 0.
void LEDSet::CH_KeyDown(int n, int key) {
    if (type_ == 5 && n <= 4) return;
    const size_t i = static_cast<size_t>(n - 1);
    if (!LightsOn(host_) || (key != Qt::Key_Delete && key != Qt::Key_Backspace)) return;
    if (CH[i]->text().trimmed().size() == 1) CH[i]->setText("0");
}

// Returns true when the key is used up and must not reach the box. Only rows 1 to 4 of type 5 are
// treated; keys without text, such as the arrows, pass through.
bool LEDSet::CH_KeyPress(int n, QChar c) {
    if (type_ != 5 || n > 4 || c.isNull()) return false;
    const size_t i = static_cast<size_t>(n - 1);
    if (!LightsOn(host_)) {
        CH[i]->setText(QString::number(HScroll[i]->value()));
        OffMessage();
        return true;
    }
    // Swallowed so that Enter does not travel on to the dialog and press its default button.
    if (c == QChar('\r')) return true;
    if (c < QChar('1') || c > QChar('8')) return false;
    QLineEdit* box = CH[i];
    const int at = box->cursorPosition();
    // The character right of the cursor is replaced: in "125" with the cursor in front, a typed 2
    // gives "225". At the end of the text the digit is added.
    if (at < box->text().size()) box->setSelection(at, 1);
    box->insert(QString(c));
    return true;
}

// Tidies the box once a key is released, for the rows that CH_KeyPress does not treat.
void LEDSet::CH_KeyUp(int n, int key) {
    if (type_ == 5 && n <= 4) return;
    const size_t i = static_cast<size_t>(n - 1);
    const QString slider = QString::number(HScroll[i]->value());
    if (!LightsOn(host_)) {
        CH[i]->setText(slider);
        OffMessage();
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The whole part of the typed level; beyond a 16-bit level the
        // slider's own.
        const double v =
            b::Int(b::ValOr(CH[i]->text().toStdString(), HScroll[i]->value(), {-32768, 32767}));
        // Drops fractions and leading zeros, so "007" becomes "7". The range of the slider is then
        // enforced by CH_Change.
        CH[i]->setText(QString::number(static_cast<long long>(v)));
    } else {
        // After any other key the slider's number is restored, which removes signs and letters
        // left in the box.
        CH[i]->setText(slider);
    }
}

// Turns Qt key events into the three key handlers, in the order down, press, up. The result of
// CH_KeyPress decides whether the box still gets the key.
bool LEDSet::eventFilter(QObject* watched, QEvent* e) {
    const auto t = e->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        for (size_t i = 0; i < CH.size(); ++i) {
            if (watched != CH[i]) continue;
            auto* k = static_cast<QKeyEvent*>(e);
            const int n = static_cast<int>(i) + 1;
            if (t == QEvent::KeyRelease) {
                // Holding a key repeats its release events; skipping them keeps the lights-off
                // message from showing for each repeat.
                if (!k->isAutoRepeat()) CH_KeyUp(n, k->key());
                return false;
            }
            CH_KeyDown(n, k->key());
            const QChar c = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
                                ? QChar('\r')
                                : (k->text().isEmpty() ? QChar() : k->text().at(0));
            return CH_KeyPress(n, c);
        }
    }
    return QDialog::eventFilter(watched, e);
}

void LEDSet::min_Click(int n) {
    EndClick(n, false);
}

void LEDSet::max_Click(int n) {
    EndClick(n, true);
}

// Moves a row to the end of its range: 1 or 63 for type 2, 0 or 255 for type 5, otherwise 0 or
// 254. With the lights off, rows 1 and 2 of type 2 do nothing and show no message.
void LEDSet::EndClick(int n, bool top) {
    const bool rowOfType = n >= 3 || type_ == 1 || type_ == 2 || type_ == 3 || type_ == 5;
    if (!LightsOn(host_)) {
        if (type_ == 1 || type_ == 3 || type_ == 5 || n >= 3) OffMessage();
        return;
    }
    if (!rowOfType) return;
    int end = 0;
    if (top)
        end = type_ == 2 && n <= 2 ? 63 : (type_ == 5 && n <= 4 ? 255 : 254);
    else
        end = type_ == 2 && n <= 2 ? 1 : 0;
    // SetSlider raises no signal when the slider is already at that end, so segments picked in the
    // meantime would not get the level.
    if (type_ == 3 && n <= 2 && HScroll[static_cast<size_t>(n - 1)]->value() == end) {
        HScroll_Change(n); // the level goes out again to the segments chosen since
        return;
    }
    SetSlider(n, end);
}

void LEDSet::cmdset_Click() {
    if (ShowPortDialog) ShowPortDialog();
    // The ring is probed again because the port settings may have changed.
    Form_Activate();
}

void LEDSet::cmd_Set_Click(int box) {
    // Stored before the dialog is asked for, so the number is there when the port is set up.
    txt_SetNo->setText(QString::number(box));
    if (ShowPortDialog) ShowPortDialog();
}

void LEDSet::cmdExit_Click() {
    if (host_.Teaching() && host_.UseLightControl() == 1) host_.SetUseLightControl(2);
    // Type 5 has no levels saved at opening; its Cancel returns to those kept here at the last
    // Exit.
    if (host_.UseLightControl() != 0 && type_ == 5)
        for (size_t i = 0; i < 4; ++i)
            exitsave[i] = static_cast<int16_t>(HScroll[i]->value());
    hide();
    if (isModal()) done(QDialog::Accepted);
}

// Returns to the saved levels and leaves the window open. The sliders do the sending, so a row
// already at its saved level sends nothing.
void LEDSet::cmdCancel_Click() {
    const bool on = LightsOn(host_);
    if (type_ == 1 || type_ == 5) {
        if (!on) {
            OffMessage();
            return;
        }
        for (int n = 1; n <= 4; ++n)
            SetSlider(n, type_ == 1 ? CHBACK[static_cast<size_t>(n - 1)]
                                    : exitsave[static_cast<size_t>(n - 1)]);
    } else if (type_ == 2) {
        if (!on) return;
        SetSlider(1, CHBACK[0]);
        SetSlider(2, CHBACK[1]);
    } else if (type_ == 3) {
        if (!on) {
            OffMessage();
            return;
        }
        // The segments are cleared before slider 1 goes to 0. In the other order HScroll_Change
        // would send 0 to each chosen segment.
        RingSegOn = {};
        Image1->SetPicture(16);
        SetSlider(1, 0);
        CH[0]->setText("0");
        if (RingNoReply) return;
        // Sent directly, as no segment is chosen now and slider 1 would reach none of them.
        for (int16_t ch = 1; ch <= 4; ++ch)
            host_.LC_Control(ch, CHBACK[static_cast<size_t>(ch - 1)]);
        SetSlider(2, CHBACK[4]);
    }
}

// Asks the ring whether it answers and keeps the result for HScroll_Change and Cancel. Without a
// ProbeRing callback the old result stays.
void LEDSet::Form_Activate() {
    if (type_ != 3 || !LightsOn(host_) || !ProbeRing) return;
    RingNoReply = !ProbeRing();
}

// Switches the clicked segment in or out of the choice. No level is sent yet: the segment gets one
// at the next slider move or min/max click.
void LEDSet::Image1_MouseDown(double x, double y) {
    if (type_ != 3 || !LightsOn(host_)) return;
    const int k = RingSegmentAt(x, y);
    // Segments count from 1, the array from 0, so RingSegmentAt must give at least 1.
    RingSegOn[static_cast<size_t>(k - 1)] = !RingSegOn[static_cast<size_t>(k - 1)];
    Image1->SetPicture(RingPictureFor(RingSegOn));
}

// Probes again each time the window becomes active, after the base class has handled the event.
bool LEDSet::event(QEvent* e) {
    const bool done = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return done;
}

} // namespace lights
