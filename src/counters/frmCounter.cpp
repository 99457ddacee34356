/*
 * Builds and drives a window with three axis readouts, a letter button per axis and four pairs of
 * options for coordinate form, angle format, shown system and length unit. Selecting an option
 * fires its toggled handler, which updates the shared state in ctx_.cs, the settings file or the
 * rest of the program through hooks_, then the labels here. Calls that only mirror a state set
 * elsewhere, such as ShowUnitOption, block those signals so that nothing is sent back. The
 * constructor sets defaults before it connects the handlers; Form_Load then applies the stored
 * settings, once. The small panel small_ gets the same axis texts and letters as this window.
 */
#include "counters/frmCounter.h"

#include <QSignalBlocker>

#include "counters/CounterContext.h"
#include "counters/CounterWindowHooks.h"
#include "counters/DisplayUnit.h"
#include "counters/PositionReader.h"
#include "counters/frmVECount.h"
#include "platform/basic/Basic.h"
#include "platform/forms/Twips.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace counters {
namespace b = platform::basic;

// Pictures go in pairs for X, Y, Z, R and A: the odd number is the normal one, the next even
// number the pressed one in a lighter blue. Picture 7 takes letters[6], a dark R, and 8 the light
// R. A number outside 1 to 10 gives an empty icon.
QIcon CounterLabelPicture(int picture) {
    static const char letters[] = "XXYYZZRRAA";
    if (picture < 1 || picture > 10) return {};
    const bool pressed = picture % 2 == 0;
    QPixmap pm(32, 32);
    pm.fill(pressed ? QColor(90, 110, 255) : QColor(0, 0, 170));
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.setFont(QFont("Arial", 18, QFont::Bold));
    p.drawText(pm.rect(), Qt::AlignCenter, QString(QChar(letters[picture - 1])));
    return QIcon(pm);
}

namespace {

// Returns the first button and hands the second back through the reference. The frame is a child
// of parent, and the buttons and their group are children of the frame, so Qt deletes them all
// with the window.
QRadioButton* Pair(QWidget* parent, QVBoxLayout* column, const char* title, const char* a,
                   const char* b, QRadioButton*& second) {
    auto* frame = new QGroupBox(title, parent);
    auto* l = new QHBoxLayout(frame);
    auto* first = new QRadioButton(a, frame);
    second = new QRadioButton(b, frame);
    auto* group = new QButtonGroup(frame);
    group->addButton(first);
    group->addButton(second);
    l->addWidget(first);
    l->addWidget(second);
    column->addWidget(frame);
    return first;
}

} // namespace

frmCounter::frmCounter(CounterContext& ctx, CounterWindowHooks& hooks, QWidget* parent)
    : QWidget(parent), ctx_(ctx), hooks_(hooks) {
    setWindowTitle("Counter");
    auto* top = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid, 1);
    QFont big("Arial", 22, QFont::Bold);
    // Addresses of the member pointers, so that one loop can create and store the widgets of all
    // three axes.
    QLabel** disp[3] = {&DispX_Axis, &DispY_Axis, &DispZ_Axis};
    QLabel** unit[3] = {&SPlmmX, &SPlmmY, &SPlmmZ};
    QToolButton** letter[3] = {&XCounterLabel, &YCounterLabel, &ZCounterLabel};
    for (int i = 0; i < 3; ++i) {
        *letter[i] = new QToolButton(this);
        (*letter[i])->setIconSize(QSize(32, 32));
        // Rows 0, 1 and 2 give pictures 1, 3 and 5: the normal X, Y and Z.
        SetPicture(*letter[i], 2 * i + 1);
        *disp[i] = new QLabel("-0000.0000", this);
        (*disp[i])->setFont(big);
        (*disp[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*disp[i])->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        (*disp[i])->setMinimumWidth(230);
        (*disp[i])->installEventFilter(this);
        *unit[i] = new QLabel("mm", this);
        grid->addWidget(*letter[i], i, 0);
        grid->addWidget(*disp[i], i, 1);
        grid->addWidget(*unit[i], i, 2);
        // CounterLabel_Click counts axes from 1, the loop from 0.
        const int axis = i + 1;
        connect(*letter[i], &QToolButton::clicked, this,
                [this, axis] { CounterLabel_Click(axis); });
        // Pressed and normal pictures by the coordinate form.
        QToolButton* btn = *letter[i];
        // The pressed picture follows the normal one.
        auto show = [this, btn, i](bool pressed) {
            // Read at each press, so a changed coordinate form needs no new connection. With form
            // '2' the second button shows 9, and 10 while pressed; Z is 5 and 6 in each form.
            // Another form gives 0 for the first two buttons and leaves their pictures alone.
            const char form = ctx_.cs.CoordType;
            const int normal = i == 2        ? 5
                               : form == '1' ? (i == 0 ? 1 : 3)
                               : form == '2' ? (i == 0 ? 7 : 9)
                                             : 0;
            if (normal) SetPicture(btn, normal + (pressed ? 1 : 0));
        };
        connect(btn, &QToolButton::pressed, this, [show] { show(true); });
        connect(btn, &QToolButton::released, this, [show] { show(false); });
    }
    auto* options = new QVBoxLayout;
    top->addLayout(options);
    OptCoordXYZ = Pair(this, options, "", "XYZ", "RAZ", OptCoordRAZ);
    OptDMS = Pair(this, options, "", "D.M.S.", "Degree", OptDegree);
    OptMCS = Pair(this, options, "", "MCS", "WCS", OptWCS);
    OptMM = Pair(this, options, "", "mm", "inch", OptINCH);
    Command3D18 = new QPushButton(QIcon::fromTheme("zoom-in"), "", this);
    Command3D18->setToolTip("Counter");
    options->addWidget(Command3D18);
    // Checked before the handlers are connected, so these defaults write no setting and call no
    // hook.
    OptCoordXYZ->setChecked(true);
    OptDMS->setChecked(true);
    OptMCS->setChecked(true);
    OptMM->setChecked(true);

    // Must exist before an option handler can run, since SetCoordForm writes to its buttons.
    small_ = new frmVECount(ctx_, this);

    // Each option acts when it becomes selected, by a click or by another part.
    connect(OptCoordXYZ, &QRadioButton::toggled, this, [this](bool on) {
        // A change fires toggled on both buttons of a pair; the test lets only the newly selected
        // one act.
        if (on) OptCoordXYZ_Click();
    });
    connect(OptCoordRAZ, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OptCoordRAZ_Click();
    });
    connect(OptDMS, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        ctx_.cs.OptDMS = true;
        hooks_.SelectSystemAngleOption(true);
    });
    connect(OptDegree, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        ctx_.cs.OptDMS = false;
        hooks_.SelectSystemAngleOption(false);
    });
    connect(OptMM, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetDisplayUnit(ctx_, hooks_, false), SetLengthUnitPanels();
    });
    connect(OptINCH, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetDisplayUnit(ctx_, hooks_, true), SetLengthUnitPanels();
    });
    connect(OptMCS, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OptMCS_Click();
    });
    connect(OptWCS, &QRadioButton::toggled, this, [this](bool on) {
        if (on) OptWCS_Click();
    });
    connect(Command3D18, &QPushButton::clicked, this, &frmCounter::ShowSmallPanel);
}

void frmCounter::SetPicture(QToolButton* b, int picture) {
    b->setIcon(CounterLabelPicture(picture));
}

// Later calls do nothing, so a window shown again keeps its place and options.
void frmCounter::Form_Load() {
    if (loaded_) return;
    loaded_ = true;
    auto key = [&](const char* k, const char* def, int len) {
        return platform::profile::GetPrivateProfileString("SYSTEM", k, def, len, ctx_.iniFile);
    };
    // A value beyond `range` reads as the key's default, the key told as
    // replaced.
    auto number = [&](const char* k, const char* def, int len,
                      b::NumberRange range = b::kAnyFinite) {
        return platform::profile::GetCheckedNumber("SYSTEM", k, def, len, ctx_.iniFile, range);
    };
    // A place in twips on any screen.
    constexpr b::NumberRange kPlacement{-1e6, 1e6};
    counterZeroSet_ = b::CStr(number("CounterZeroSet", "0", 10));
    const double top = number("CounterPosiTop", "7890", 256, kPlacement);
    const double left = number("CounterPosiLeft", "9600", 256, kPlacement);
    try {
        move(platform::forms::TwipsToPixelsX(left), platform::forms::TwipsToPixelsY(top));
    } catch (const b::RuntimeError&) {
        // A place beyond the screen's range keeps the window where it is.
    }
    const std::string coord = key("CoordType", "1.直角座標系", 10);
    // Only the first character counts: the default text gives '1', an empty value '\0'.
    ctx_.cs.CoordType = coord.empty() ? '\0' : coord[0];
    // setChecked signals only a change. The constructor has already checked mm, so a stored 0 runs
    // no handler, while a non-zero Unit runs the inch handler and with it SetDisplayUnit.
    if (number("Unit", "0", 10) != 0)
        OptINCH->setChecked(true);
    else
        OptMM->setChecked(true);
    if (ctx_.cs.CoordType == '2')
        OptCoordRAZ->setChecked(true);
    else
        OptCoordXYZ->setChecked(true);
    small_->Form_Load();
}

void frmCounter::ShowAxes(const std::string& x, const std::string& y, const std::string& z) {
    const QString qx = QString::fromStdString(x), qy = QString::fromStdString(y),
                  qz = QString::fromStdString(z);
    DispX_Axis->setText(qx);
    DispY_Axis->setText(qy);
    DispZ_Axis->setText(qz);
    small_->pnl3DX->setText(qx);
    small_->pnl3DY->setText(qy);
    small_->pnl3DZ->setText(qz);
}

// The lowest byte of bgr is red: 0x0000FF becomes "#ff0000". Axes count from 0 here, unlike in
// CounterLabel_Click, and a value other than 0 or 1 means the Z readout.
void frmCounter::SetAxisColor(int axis, uint32_t bgr) {
    QLabel* d = axis == 0 ? DispX_Axis : axis == 1 ? DispY_Axis : DispZ_Axis;
    QColor c(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    d->setStyleSheet(QString("color: %1").arg(c.name()));
}

// With both buttons blocked, SetDisplayUnit is not called again from here; the unit labels, which
// the handler would have set, are therefore refreshed directly.
void frmCounter::ShowUnitOption(bool inch) {
    const QSignalBlocker mm(OptMM), in(OptINCH);
    (inch ? OptINCH : OptMM)->setChecked(true);
    SetLengthUnitPanels();
}

// Leaves ctx_.cs.OptDMS as it is; the toggled handlers are what write it.
void frmCounter::ShowAngleOption(bool dms) {
    const QSignalBlocker d(OptDMS), g(OptDegree);
    (dms ? OptDMS : OptDegree)->setChecked(true);
}

void frmCounter::SetLengthUnitPanels() {
    const char* u = OptINCH->isChecked() ? "INCH" : "mm";
    SPlmmX->setText(u);
    SPlmmZ->setText(u);
    // In the RAZ form the second axis is an angle, so its label stays DEG whichever length unit is
    // chosen.
    SPlmmY->setText(OptCoordXYZ->isChecked() ? u : "DEG");
}

// Writes the file first and ctx_.cs.CoordType only on success, so the two agree. On failure the
// signals are blocked while the option goes back; otherwise the toggled handler would call
// SetCoordForm and try another write.
bool frmCounter::StoreCoordType(char type) {
    if (platform::profile::WritePrivateProfileString("SYSTEM", "CoordType", std::string(1, type),
                                                     ctx_.iniFile)) {
        ctx_.cs.CoordType = type;
        return true;
    }
    // Not stored (the failure was told): the option shows what is stored.
    const QSignalBlocker xyz(OptCoordXYZ), raz(OptCoordRAZ);
    (ctx_.cs.CoordType == '2' ? OptCoordRAZ : OptCoordXYZ)->setChecked(true);
    return false;
}

void frmCounter::SetCoordForm(char type) {
    // A failed store leaves letters, pictures and unit label in the old form, matching the option
    // just put back.
    if (!StoreCoordType(type)) return;
    // X/Y/Z, or R/A/Z with the angle in degrees.
    const bool polar = type == '2';
    small_->cmdX->setText(polar ? "R" : "X");
    small_->Command3D2->setText(polar ? "A" : "Y");
    small_->Command3D3->setText("Z");
    SetPicture(XCounterLabel, polar ? 7 : 1);
    SetPicture(YCounterLabel, polar ? 9 : 3);
    SPlmmY->setText(polar ? "DEG" : OptMM->isChecked() ? "mm" : "INCH");
}

void frmCounter::OptCoordXYZ_Click() {
    SetCoordForm('1');
}

void frmCounter::OptCoordRAZ_Click() {
    SetCoordForm('2');
}

void frmCounter::SetShownSystem(bool machine) {
    // Set before the hooks run, so one that reads it finds the new system.
    ctx_.cs.Sts_MCS = machine;
    if (hooks_.DxfSimulate()) hooks_.DxfShowWcs(!machine);
    hooks_.SwitchMcsWcs();
    if (!machine) hooks_.View3DToWcs();
    hooks_.View3DZoomAll();
    hooks_.ClearCommandPanels();
    QRadioButton* option = machine ? OptMCS : OptWCS;
    // After a click the option is already checked and this ends here. When called with the other
    // option selected, setChecked comes back through the toggled handler for a second pass, which
    // finds it checked and stops.
    if (!option->isChecked()) option->setChecked(true);
}

void frmCounter::OptMCS_Click() {
    SetShownSystem(true);
}

void frmCounter::OptWCS_Click() {
    SetShownSystem(false);
}

void frmCounter::CounterLabel_Click(int axis) {
    CounterState& cs = ctx_.cs;
    const int16_t n = static_cast<int16_t>(axis);
    // The tests in this method are independent, so one click may meet more than one. This one
    // leaves out axis 3.
    if (axis != 3 && cs.LinearCard == "B" && cs.BCardType == 2) ZeroCounterReported(ctx_, n);
    if (b::Val(counterZeroSet_) == 1) ZeroCounterReported(ctx_, n);
    if (cs.LinearCard == "U" && cs.UCardType == 1 && ctx_.libs.esusb) {
        try {
            if (axis == 1) ctx_.libs.esusb->zero_x_axis();
            if (axis == 2) ctx_.libs.esusb->zero_y_axis();
            if (axis == 3) ctx_.libs.esusb->zero_z_axis();
        } catch (const std::exception&) {
            // The box's failure shows at the next reading.
        }
    }
}

void frmCounter::ShowSmallPanel() {
    small_->exec();
}

bool frmCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == DispX_Axis || watched == DispY_Axis || watched == DispZ_Axis)) {
        ShowSmallPanel();
        // True ends the double click here; other events go on to the base class and the label.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace counters
