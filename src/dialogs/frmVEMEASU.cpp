#include "dialogs/frmVEMEASU.h"
#include "programlines/CommandCodes.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commands/Arming.h"
#include "counters/CounterContext.h"
#include "dialogs/ClickActivation.h"
#include "dialogs/HelpViewer.h"
#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace dialogs {

namespace {
namespace it = kernel::item;
namespace b = platform::basic;

constexpr std::array<const char*, 50> kCaptions = {
    "",   "X",  "XD", "LC", "Y",  "Z",  "I",  "J",  "K",  "A",   "B",   "C",  "W",
    "L",  "S",  "D1", "R",  "T",  "F",  "P",  "YD", "ZD", "ID",  "JD",  "KD", "AD",
    "BD", "CD", "D2", "LD", "SD", "LS", "LL", "SC", "SS", "SL",  "CA2", "U",  "Q",
    "V",  "N",  "UD", "CA", "WA", "PA", "VT", "NN", "H",  "MMC", "E"};

// The three columns from top to bottom, and the narrow column beside the
// first (H level with K, D2 level with D1, E below D2).
constexpr int kColumn1[] = {it::X, it::Y, it::Z, it::I, it::J, it::K,  it::U,  it::A,
                            it::B, it::C, it::W, it::Q, it::L, it::S,  it::D1, it::R,
                            it::T, it::F, it::P, it::V, it::N, it::MMC};
// The items that carry a typed value (a number of points, a value, a count),
// each with its field.
constexpr std::array<std::pair<int, const char*>, 6> kValueBoxes{{{it::P, "TxtP"},
                                                                  {it::V, "TxtV"},
                                                                  {it::N, "TxtN"},
                                                                  {it::PA, "TxtPA"},
                                                                  {it::VT, "TxtVT"},
                                                                  {it::NN, "TxtNN"}}};

constexpr int kColumn2[] = {it::XD, it::YD, it::ZD, it::ID, it::JD, it::KD,
                            it::UD, it::AD, it::BD, it::CD, it::LD, it::SD};
constexpr int kColumn3[] = {it::LC, it::LS, it::LL, it::SC, it::SS, it::SL,
                            it::CA, it::WA, it::PA, it::VT, it::NN, it::CA2};
// The six items X, Y, Z, I, J, K that item H stands in for.
constexpr int kHRuled[] = {it::X, it::Y, it::Z, it::I, it::J, it::K};

// Keypad keys and their digits, telephone style.
constexpr const char* kDigits[] = {"", "7", "8", "9", "4", "5", "6", "1", "2", "3", "0"};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

const char* frmVEMEASU::Caption(int box) {
    return box >= 1 && box <= 49 ? kCaptions[static_cast<size_t>(box)] : "";
}

frmVEMEASU::frmVEMEASU(measuring::CommandCycle& cycle, QWidget* parent)
    : QWidget(parent), cycle_(cycle) {
    setObjectName("frmVEMEASU");
    setWindowTitle(Q(cycle_.Msg(28)));
    auto& state = cycle_.State().Panel;
    if (!state.OptPL && !state.OptMin && !state.OptMax && !state.OptAvg) state.OptPL = true;

    auto* outer = new QVBoxLayout(this);
    auto* frame1 = platform::forms::Named<QGroupBox>("Frame1", Q(cycle_.Msg(28)), this);
    outer->addWidget(frame1);
    auto* grid = new QGridLayout(frame1);
    auto heading = [&](const char* name, int msg, int col) {
        auto* l = new QLabel(Q(cycle_.Msg(static_cast<int16_t>(msg))), frame1);
        l->setObjectName(name);
        grid->addWidget(l, 0, col);
    };
    heading("Label3", 274, 0);
    heading("Label4", 553, 3);
    heading("Label1", 275, 4);

    for (int i = 1; i <= 49; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(Caption(i)), frame1);
        box->setObjectName(QStringLiteral("Check3D%1").arg(i));
        boxes_[static_cast<size_t>(i)] = box;
        box->installEventFilter(this); // F1
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (loading_) return;
            cycle_.State().Panel.Check3D(i) = on;
            if (i == it::H) ApplyHRule();
            if (QLineEdit* field = ValueField(i)) field->setVisible(on);
        });
    }
    for (size_t i = 0; i < kValueBoxes.size(); ++i) {
        const auto box = kValueBoxes[i].first;
        auto* e = platform::forms::Named<QLineEdit>(kValueBoxes[i].second, frame1);
        e->setMaximumWidth(80);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this,
                [this, box](const QString& text) { *ValueText(box) = text.toStdString(); });
        valueFields_[i] = e;
    }

    int row = 1;
    for (int box : kColumn1) {
        grid->addWidget(Check3D(box), row, 0);
        if (QLineEdit* f = ValueField(box)) grid->addWidget(f, row, 1);
        ++row;
    }
    grid->addWidget(Check3D(it::H), 1 + 5, 2);
    grid->addWidget(Check3D(it::D2), 1 + 14, 2);
    grid->addWidget(Check3D(it::E), 1 + 15, 2);
    row = 1;
    for (int box : kColumn2)
        grid->addWidget(Check3D(box), row++, 3);
    row = 1;
    for (int box : kColumn3) {
        grid->addWidget(Check3D(box), row, 4);
        if (QLineEdit* f = ValueField(box)) grid->addWidget(f, row, 5);
        ++row;
    }

    // How the distance of two lines is formed; not part of any setting.
    auto* frame2 = platform::forms::Named<QGroupBox>("Frame2", "L-LCalLC", frame1);
    auto* opts = new QHBoxLayout(frame2);
    auto option = [&](const char* name, const char* caption, bool kernel::MeasuPanelState::*flag) {
        auto* o = new QRadioButton(caption, frame2);
        o->setObjectName(name);
        opts->addWidget(o);
        connect(o, &QRadioButton::toggled, this, [this, flag](bool on) {
            if (!loading_) cycle_.State().Panel.*flag = on;
        });
        return o;
    };
    OptPL = option("OptPL", "P-L", &kernel::MeasuPanelState::OptPL);
    OptMin = option("OptMin", "MIN", &kernel::MeasuPanelState::OptMin);
    OptMax = option("OptMax", "MAX", &kernel::MeasuPanelState::OptMax);
    OptAvg = option("OptAvg", "AVG", &kernel::MeasuPanelState::OptAvg);
    grid->addWidget(frame2, 14, 3, 2, 3);

    // Point count row and keypad.
    auto* countRow = new QHBoxLayout;
    Panel3D2 = platform::forms::Named<QLabel>("Panel3D2", Q(cycle_.Msg(273)), this);
    Panel3D4 = platform::forms::Named<QLabel>("Panel3D4", "=", this);
    Panel3D1 = platform::forms::Named<QLabel>("Panel3D1", this);
    Panel3D1->setFrameShape(QFrame::Panel);
    Panel3D1->setMinimumWidth(60);
    countRow->addWidget(Panel3D2);
    countRow->addWidget(Panel3D4);
    countRow->addWidget(Panel3D1);
    countRow->addStretch();
    // Below the distance option, beside the lower half of the first column,
    // so the panel stays short enough to leave the simulated machine's strip
    // and the counts free.
    grid->addLayout(countRow, 16, 3, 1, 3);

    BuildKeypad();
    grid->addWidget(Panel3D3, 17, 3, 6, 3, Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    Command35 = platform::forms::Named<QPushButton>("Command35", Q(cycle_.Msg(10)), this);
    Command1 = platform::forms::Named<QPushButton>("Command1", Q(cycle_.Msg(81)), this);
    Command2 = platform::forms::Named<QPushButton>("Command2", "HELP", this);
    Command2->setEnabled(false); // until the help file is named
    buttons->addWidget(Command35);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    connect(Command2, &QPushButton::clicked, this, [this] { ShowItemHelp({}); });
    outer->addLayout(buttons);
    connect(Command35, &QPushButton::clicked, this, [this] { Command35_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // Each time the panel becomes active; a click that activates it counts
    // after that, not before it.
    (new ClickActivation(*this, [this] { Form_Activate(); }))->Watch();

    Load();
    listener_ = cycle_.AddChangeListener([this] { Load(); });
}

// The keypad of the point count: digits, and C to clear the count.
void frmVEMEASU::BuildKeypad() {
    Panel3D3 = platform::forms::Named<QFrame>("Panel3D3", this);
    auto* pad = new QGridLayout(Panel3D3);
    for (int k = 1; k <= 10; ++k) {
        auto* key = new QPushButton(kDigits[k], Panel3D3);
        key->setObjectName(QStringLiteral("Command3D%1").arg(k));
        Command3D[static_cast<size_t>(k)] = key;
        connect(key, &QPushButton::clicked, this, [this, k] {
            auto& panel = cycle_.State().Panel;
            // No count beyond the point buffer: a digit that would pass it
            // is refused with a beep.
            const std::string longer = panel.Panel3D1 + kDigits[k];
            if (b::ValChecked(longer).value_or(1e300) > kernel::kPointBufLast) {
                cycle_.Counters().prompt.Beep();
                return;
            }
            panel.Panel3D1 = longer;
            Panel3D1->setText(Q(panel.Panel3D1));
        });
        if (k <= 9)
            pad->addWidget(key, (k - 1) / 3, (k - 1) % 3);
        else
            pad->addWidget(key, 3, 0, 1, 2);
    }
    auto* clear = platform::forms::Named<QPushButton>("Command3D12", "C", Panel3D3);
    Command3D[12] = clear;
    connect(clear, &QPushButton::clicked, this, [this] {
        cycle_.State().Panel.Panel3D1.clear();
        Panel3D1->clear();
    });
    pad->addWidget(clear, 3, 2);
    pad->setContentsMargins(0, 0, 0, 0);
}

frmVEMEASU::~frmVEMEASU() {
    cycle_.RemoveChangeListener(listener_);
}

std::string* frmVEMEASU::ValueText(int box) const {
    return kernel::ValueBox(cycle_.State().Panel, box);
}

QLineEdit* frmVEMEASU::ValueField(int box) const {
    for (size_t i = 0; i < kValueBoxes.size(); ++i)
        if (kValueBoxes[i].first == box) return valueFields_[i];
    return nullptr;
}

void frmVEMEASU::ApplyHRule() {
    // H stands in for X, Y, Z, I, J, K: while it is ticked they are unticked
    // and locked; unticked, they are free again whatever the command offers.
    auto& st = cycle_.State();
    const bool h = st.Panel.Check3D(it::H);
    for (int box : kHRuled) {
        if (h) st.Panel.Check3D(box) = false;
        st.ItemEnabled[static_cast<size_t>(box)] = !h;
    }
    Load();
}

void frmVEMEASU::Load() {
    const auto& st = cycle_.State();
    const auto& panel = st.Panel;
    loading_ = true;
    for (int i = 1; i <= 49; ++i) {
        QCheckBox* box = boxes_[static_cast<size_t>(i)];
        box->setChecked(panel.Check3D(i));
        box->setEnabled(st.ItemEnabled[static_cast<size_t>(i)]);
    }
    if (panel.Check3D(it::H))
        for (int box : kHRuled)
            Check3D(box)->setEnabled(false);
    for (const auto& [box, name] : kValueBoxes) {
        QLineEdit* f = ValueField(box);
        const QString text = Q(*ValueText(box));
        if (f->text() != text) f->setText(text);
        f->setVisible(panel.Check3D(box));
    }
    OptPL->setChecked(panel.OptPL);
    OptMin->setChecked(panel.OptMin);
    OptMax->setChecked(panel.OptMax);
    OptAvg->setChecked(panel.OptAvg);
    Panel3D1->setText(Q(panel.Panel3D1));
    Panel3D3->setEnabled(st.KeypadEnabled);
    loading_ = false;
}

std::string frmVEMEASU::SettingsKey() const {
    const auto& code = cycle_.State().CurMeasuCode;
    if (cycle_.ArcArmedAsCircle()) return std::string(codes::kArcAsCircle);
    return code.substr(0, 3);
}

void frmVEMEASU::Form_Activate() {
    auto& ks = cycle_.Kernel();
    auto& panel = cycle_.State().Panel;
    panel.Panel3D1 = b::CStr(ks.MeasuPtCount);
    Panel3D1->setText(Q(panel.Panel3D1));
    const bool fixed = cycle_.Shell().FixedPointCount;
    for (QWidget* w : {static_cast<QWidget*>(Panel3D2), static_cast<QWidget*>(Panel3D4),
                       static_cast<QWidget*>(Panel3D1), static_cast<QWidget*>(Panel3D3)})
        w->setVisible(fixed);

    // The stored choice as it is now, for the toolbar's restore.
    const std::string key = SettingsKey();
    // A missing entry reads as the shipped setting, as the command armed
    // with it (empty for a code shipped without one).
    const std::string stored = kernel::StoredMeasuSetting(key, cycle_.Counters().iniFile, 256);
    cycle_.Shell().PendingMeasuSet = key + stored;
}

bool frmVEMEASU::Confirm() {
    auto& ks = cycle_.Kernel();
    auto& st = cycle_.State();
    // A count beyond every number is beyond every command's count.
    const double typed = b::ValChecked(st.Panel.Panel3D1).value_or(1e300);
    // The most the armed command's finish holds; an idle panel is bound by
    // the point buffer.
    int most = commands::MostPointCount(st.CurMeasuCode);
    if (most <= 0) most = kernel::kPointBufLast;
    const bool openCount = typed == 500 && !cycle_.Shell().FixedPointCount;
    if (typed > most && !openCount) {
        cycle_.ShowMessage(372, platform::vbCritical);
        st.Panel.Panel3D1 = b::CStr(ks.MeasuPtCount);
        Panel3D1->setText(Q(st.Panel.Panel3D1));
        return false;
    }
    int16_t count = static_cast<int16_t>(typed);
    if (count < ks.MinPointCount) count = ks.MinPointCount;
    ks.MeasuPtCount = count;
    st.Panel.Panel3D1 = b::CStr(count);
    Panel3D1->setText(Q(st.Panel.Panel3D1));
    cycle_.SetPointCount(count);

    std::string value;
    if (count == 500)
        value = b::CStr(ks.MinPointCount);
    else if (count != ks.MinPointCount)
        value = b::CStr(count);
    value += kernel::BuildMeasuSetting(ks, st.Panel);
    platform::profile::WritePrivateProfileString("SETMEASU", SettingsKey(), value,
                                                 cycle_.Counters().iniFile);
    return true;
}

void frmVEMEASU::Command35_Click() {
    if (Confirm()) hide();
}

void frmVEMEASU::Command1_Click() {
    if (!Confirm()) return;
    cycle_.Shell().PendingMeasuSet.clear();
    hide();
}

void frmVEMEASU::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Load();
    Form_Activate();
}

void frmVEMEASU::keyPressEvent(QKeyEvent* event) {
    // Return presses the focused button, else OK, as in every dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused && focused->isEnabled() ? focused : Command35)->click();
        event->accept();
        return;
    }
    // Typed keys never change the count (the keypad does); anything but a
    // digit or backspace is answered with a beep.
    const QString t = event->text();
    const bool digit = t.size() == 1 && t[0].isDigit();
    if (!digit && event->key() != Qt::Key_Backspace && !t.isEmpty())
        cycle_.Counters().prompt.Beep();
    event->accept();
}

void frmVEMEASU::SetHelpFile(std::string name) {
    helpFile_ = std::move(name);
    Command2->setEnabled(!helpFile_.empty());
}

void frmVEMEASU::ShowItemHelp(const std::string& keyword) {
    if (helpFile_.empty()) return;
    // The viewer is a window of the panel's, so it stays usable while the
    // panel is shown modal.
    ShowHelp(this, helpFile_, keyword, cycle_.Counters().prompt, cycle_.Shell().AppTitle);
}

bool frmVEMEASU::eventFilter(QObject* watched, QEvent* event) {
    // F1 on an item opens its help; H, MMC and CA2 have none.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        auto* box = qobject_cast<QCheckBox*>(watched);
        if (box && box != Check3D(it::H) && box != Check3D(it::MMC) && box != Check3D(it::CA2)) {
            ShowItemHelp(box->text().toStdString());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field && field->isVisible()) {
            const std::string text = field->text().toStdString();
            if (!text.empty() && !kernel::IsStorableItemNumber(text)) {
                auto& ctx = cycle_.Counters();
                ctx.prompt.MsgBox(cycle_.Msg(364), platform::vbExclamation, cycle_.Msg(362));
                field->setFocus();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dialogs
