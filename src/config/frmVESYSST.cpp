/*
 * Lets the operator choose the counter's unit, decimals, angle form and axis directions, and
 * stores them in the settings file on OK. Unit, angle and direction take effect as soon as an
 * option is chosen, while the decimals wait for OK. A direction has no variable of its own: it is
 * the sign of that axis's factor in the shared counter state, so the axis options are set again
 * from those signs at each showing. Code that only brings the options in line with the program's
 * state raises mirroring_ first, so that the change is not sent back to the host as a choice.
 */
#include "config/frmVESYSST.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "config/ConfigHost.h"
#include "counters/CounterContext.h"
#include "kernel/NumberText.h"
#include "platform/basic/Basic.h"
#include "platform/forms/CatalogueFont.h"
#include "platform/forms/NamedControls.h"
#include "platform/profile/Profile.h"

namespace config {
namespace b = platform::basic;
namespace {

// Twips, 12 to a pixel as in the configuration dialog: room for the option
// texts inside their frames' titles.
constexpr int kTwips = 12;
// Integer division drops the remainder, so a width of 6375 becomes 531 pixels. Positions count
// from the parent's corner.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}

} // namespace

frmVESYSST::frmVESYSST(ConfigHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("frmVESYSST");
    auto m = [this](int16_t n) { return QString::fromStdString(host_.Msg(n)); };
    setWindowTitle(m(224));
    setFixedSize(6375 / kTwips, 5175 / kTwips);
    // The catalogue's font family for the frames, options and OK.
    QFont catalogueFont = font();
    platform::forms::SetCatalogueFamily(catalogueFont, m(2));
    setFont(catalogueFont);
    auto* outer = platform::forms::Named<QGroupBox>("Frame2", m(224), this);
    Place(outer, 0, 0, 6375, 5175);
    // Builds one titled frame with its own exclusive group and returns the buttons in the order
    // listed, which the assignments below rely on. A frame taller than 1000 twips stacks its
    // options, so 1455 and 1695 give columns and 735 gives a row.
    auto frame = [&](const char* name, int16_t caption, int left, int top, int width, int height,
                     std::initializer_list<std::pair<const char*, int16_t>> options) {
        auto* f = new QGroupBox(m(caption), outer);
        f->setObjectName(name);
        Place(f, left, top, width, height);
        auto* lay =
            new QBoxLayout(height > 1000 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, f);
        auto* group = new QButtonGroup(f);
        std::vector<QRadioButton*> made;
        for (const auto& [n, c] : options) {
            auto* r = new QRadioButton(m(c), f);
            r->setObjectName(n);
            // At its own width: a click beside its text chooses nothing.
            lay->addWidget(r, 0, Qt::AlignLeft | Qt::AlignVCenter);
            group->addButton(r);
            made.push_back(r);
        }
        return made;
    };
    auto unit = frame("Frame3", 225, 240, 480, 1815, 1455, {{"Option1", 318}, {"Option2", 319}});
    Option1 = unit[0], Option2 = unit[1];
    auto dec = frame("Frame4", 320, 240, 2280, 1815, 1695,
                     {{"Option12", 353}, {"Option3", 354}, {"Option4", 355}, {"Option5", 356}});
    Option12 = dec[0], Option3 = dec[1], Option4 = dec[2], Option5 = dec[3];
    auto ang = frame("Frame5", 322, 2160, 480, 3975, 735, {{"Option6", 323}, {"Option7", 324}});
    Option6 = ang[0], Option7 = ang[1];
    auto x = frame("Frame6", 325, 2160, 1400, 3975, 735, {{"Option8", 327}, {"Option9", 326}});
    Option8 = x[0], Option9 = x[1];
    auto y = frame("Frame1", 315, 2160, 2320, 3975, 735, {{"Option14", 317}, {"Option15", 316}});
    Option14 = y[0], Option15 = y[1];
    auto z = frame("Frame7", 312, 2160, 3240, 3975, 735, {{"Option10", 314}, {"Option11", 313}});
    Option10 = z[0], Option11 = z[1];
    Command4 = platform::forms::Named<QPushButton>("Command4", m(10), outer);
    Place(Command4, 240, 4200, 5895, 735);
    // These defaults are set before the handlers are connected, so building the dialog changes
    // nothing in the host or the factors.
    Option1->setChecked(true);
    Option4->setChecked(true);
    Option7->setChecked(true);

    // A change of choice emits toggled twice, once for the button going off and once for the one
    // coming on; testing on lets the effect run once. The effect is captured by copy because the
    // connection outlives the constructor.
    auto onSelect = [this](QRadioButton* r, auto effect) {
        connect(r, &QRadioButton::toggled, this, [this, effect](bool on) {
            if (on && !mirroring_) effect();
        });
    };
    onSelect(Option1, [this] { host_.SelectCounterUnit(false); });
    onSelect(Option2, [this] { host_.SelectCounterUnit(true); });
    onSelect(Option6, [this] { host_.SelectCounterAngle(false); });
    onSelect(Option7, [this] { host_.SelectCounterAngle(true); });
    onSelect(Option8, [this] { SetDirection(0, false); });
    onSelect(Option9, [this] { SetDirection(0, true); });
    onSelect(Option14, [this] { SetDirection(1, false); });
    onSelect(Option15, [this] { SetDirection(1, true); });
    onSelect(Option10, [this] { SetDirection(2, false); });
    onSelect(Option11, [this] { SetDirection(2, true); });
    connect(Command4, &QPushButton::clicked, this, &frmVESYSST::Command4_Click);
}

// Takes the magnitude first and then applies the sign, so repeated calls do not flip the axis
// back: -0.005 stays -0.005 when reversed and becomes 0.005 when not. Axis is 0, 1 or 2 for X, Y
// and Z and is not range-checked.
void frmVESYSST::SetDirection(int axis, bool reversed) {
    counters::CounterState& cs = host_.Counters().cs;
    float* f[3] = {&cs.Xoffset, &cs.Yoffset, &cs.Zoffset};
    *f[axis] = reversed ? -std::fabs(*f[axis]) : std::fabs(*f[axis]);
}

void frmVESYSST::ShowUnit(bool inch) {
    // setChecked emits toggled before it returns, so the flag has to be up around the call and
    // down again afterwards for the operator's next click to count.
    mirroring_ = true;
    (inch ? Option2 : Option1)->setChecked(true);
    mirroring_ = false;
}

void frmVESYSST::ShowAngle(bool dms) {
    mirroring_ = true;
    (dms ? Option7 : Option6)->setChecked(true);
    mirroring_ = false;
}

// Maps 2 to 5 decimals onto the four buttons, so 3 checks Option3. Any other number leaves the
// present choice alone. No flag is needed, as these buttons have no handler.
void frmVESYSST::ShowDecimals(int d) {
    QRadioButton* byDecimals[4] = {Option12, Option3, Option4, Option5};
    if (d >= 2 && d <= 5) byDecimals[d - 2]->setChecked(true);
}

void frmVESYSST::LoadStored() {
    const std::string& ini = host_.Counters().iniFile;
    auto number = [&](const char* key, const char* def) {
        return platform::profile::GetProfileNumber("SYSTEM", key, def, 10, ini);
    };
    // The decimals as the measuring settings hold them (read from the key
    // at start, kept by every OK here).
    ShowDecimals(host_.Decimals());
    // A stored 0, also the default for a missing key, selects Option7, the second of its pair; for
    // the axes 0 selects the first.
    ShowAngle(number("AngleUnit", "0") == 0);
    (number("AxisX", "0") == 0 ? Option8 : Option9)->setChecked(true);
    (number("AxisY", "0") == 0 ? Option14 : Option15)->setChecked(true);
    (number("AxisZ", "0") == 0 ? Option10 : Option11)->setChecked(true);
    const counters::CounterState& cs = host_.Counters().cs;
    // Setting an option that is already checked emits no signal, so the signs are applied here
    // explicitly. Otherwise a stored direction equal to the one shown would not reach its factor.
    SetDirection(0, Option9->isChecked());
    SetDirection(1, Option15->isChecked());
    SetDirection(2, Option11->isChecked());
    (void)cs;
}

void frmVESYSST::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

// Shows the directions from the factors' signs, not from the file, so changes made since loading
// appear. Only a factor above zero selects the first option; zero selects the second.
void frmVESYSST::Form_Activate() {
    const counters::CounterState& cs = host_.Counters().cs;
    mirroring_ = true;
    (cs.Xoffset > 0 ? Option8 : Option9)->setChecked(true);
    (cs.Yoffset > 0 ? Option14 : Option15)->setChecked(true);
    (cs.Zoffset > 0 ? Option10 : Option11)->setChecked(true);
    mirroring_ = false;
}

// Applies the decimals, writes the settings and hides the dialog if every write succeeded. The new
// decimals stay in force even when a write fails.
void frmVESYSST::Command4_Click() {
    counters::CounterContext& ctx = host_.Counters();
    const std::string& ini = ctx.iniFile;
    bool stored = true;
    auto put = [&](const char* key, const std::string& v) {
        // The write stands before the && so that it is still tried after an earlier one has
        // failed; one failure keeps stored false to the end.
        stored = platform::profile::WritePrivateProfileString("SYSTEM", key, v, ini) && stored;
    };
    QRadioButton* byDecimals[4] = {Option12, Option3, Option4, Option5};
    for (int d = 2; d <= 5; ++d)
        if (byDecimals[d - 2]->isChecked()) {
            host_.SetDecimals(static_cast<int16_t>(d));
            ctx.cs.DecimalFmt = kernel::DecimalFmtFor(d);
            put("Decimals ", std::to_string(d));
        }
    put("Unit ", Option1->isChecked() ? "0" : "1");
    put("AngleUnit ", Option7->isChecked() ? "0" : "1");
    put("AxisX ", Option8->isChecked() ? "0" : "1");
    put("AxisY ", Option14->isChecked() ? "0" : "1");
    put("AxisZ ", Option10->isChecked() ? "0" : "1");
    // The factors are kept in millimetres whatever the display unit, as the
    // program reads them at start.
    const bool inch = host_.InchShown() && ctx.cs.LinearCard != "O";
    // With inches in force a factor of 0.0002 is written as 0.00508. The sign passes through, so
    // the stored factor carries the direction too. With LinearCard "O" the factor is written
    // unscaled even while inches are shown.
    auto mm = [&](float f) { return b::CStr(inch ? static_cast<float>(f * 25.4) : f); };
    put("Xoffset", mm(ctx.cs.Xoffset));
    put("Yoffset", mm(ctx.cs.Yoffset));
    put("Zoffset", mm(ctx.cs.Zoffset));
    // Settings that could not be stored were told; the window stays open.
    if (!stored) return;
    hide();
}

} // namespace config
