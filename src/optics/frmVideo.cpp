/*
 * Builds the video setup dialog and turns each operator action into calls on the capture card. An
 * input or standard handler configures the card first, then reads four adjustments back into the
 * scroll bars; a bar that moves writes its value to the card again through its own signal.
 * LoadFromCard runs those same handlers to match the dialog to the card. It also fills the
 * Defaults that the reset handler copies from, so it has to run before a reset can restore real
 * values. GreenSync is shared state: loading clears it, its check box flips it and the standard
 * handler sends it.
 */
#include "optics/frmVideo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/devices/CaptureLibs.h"
#include "platform/forms/NamedControls.h"

namespace optics {

frmVideo::frmVideo(platform::devices::FlashPointLib& card, QWidget* parent)
    : QDialog(parent), card_(card) {
    setObjectName("frmVideo");
    setWindowTitle("Video Setup");
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    auto option = [](const char* name, const char* caption, QWidget* parent) {
        return platform::forms::Named<QRadioButton>(name, caption, parent);
    };
    // Radio buttons exclude each other per parent widget. Giving the inputs and the standards a
    // group box each lets one of both kinds be chosen at once.
    auto* input = new QGroupBox("Input Type", this);
    auto* il = new QVBoxLayout(input);
    optComposite = option("optComposite", "Comp", input);
    optSVideo = option("optSVideo", "SVideo", input);
    optRS170 = option("optRS170", "RS170", input);
    for (QRadioButton* o : {optComposite, optSVideo, optRS170})
        il->addWidget(o);
    left->addWidget(input);

    auto* standard = new QGroupBox("Standard", this);
    auto* sl = new QVBoxLayout(standard);
    optNTSC = option("optNTSC", "NTSC", standard);
    optPAL = option("optPAL", "PAL", standard);
    sl->addWidget(optNTSC);
    sl->addWidget(optPAL);
    left->addWidget(standard);

    chkGreenSync = platform::forms::Named<QCheckBox>("chkGreenSync", "Green Sync", this);
    left->addWidget(chkGreenSync);
    left->addStretch();
    top->addLayout(left);

    auto* adjust = new QGroupBox("Adjustments", this);
    auto* al = new QGridLayout(adjust);
    // Pairs each adjustment's card code with the addresses of the members to fill, so one loop can
    // build all five columns. The name gets the prefix "vsb" or "txt" to form the object names.
    struct Row {
        const char* name;
        const char* caption;
        int16_t code;
        QScrollBar** bar;
        QLineEdit** text;
    } rows[] = {
        {"Brightness", "Brightness", kAdjustBrightness, &vsbBrightness, &txtBrightness},
        {"Contrast", "Contrast", kAdjustContrast, &vsbContrast, &txtContrast},
        {"Hue", "Hue", kAdjustHue, &vsbHue, &txtHue},
        {"Saturation", "Saturation", kAdjustSaturation, &vsbSaturation, &txtSaturation},
        {"Sharpness", "Sharpness", kAdjustSharpness, &vsbSharpness, &txtSharpness},
    };
    int column = 0;
    for (const Row& r : rows) {
        auto* bar =
            platform::forms::Named<QScrollBar>(QString("vsb") + r.name, Qt::Vertical, adjust);
        // setValue clamps to this range, so a reading above 63 shows as 63. Zero lies inside it,
        // so the bar starts at 0 without a value change.
        bar->setRange(0, 63);
        bar->setMinimumHeight(120);
        auto* text = platform::forms::Named<QLineEdit>(QString("txt") + r.name, adjust);
        text->setReadOnly(true);
        text->setMaximumWidth(48);
        text->setText(QString::number(bar->value()));
        al->addWidget(new QLabel(r.caption, adjust), 0, column, Qt::AlignHCenter);
        al->addWidget(bar, 1, column, Qt::AlignHCenter);
        al->addWidget(text, 2, column, Qt::AlignHCenter);
        *r.bar = bar;
        *r.text = text;
        // The handler outlives the local rows table, so the code is copied out rather than
        // captured through r.
        const int16_t code = r.code;
        // Runs for values set by the program as well as for the operator's moves, but not when the
        // value stays the same. It uses cmdVideoReset, which is created only after this loop, so
        // no bar may change its value before then.
        connect(bar, &QScrollBar::valueChanged, this, [this, code, text](int v) {
            card_.FPV_SetVideoAdjustments(code, static_cast<int16_t>(v));
            text->setText(QString::number(v));
            cmdVideoReset->setEnabled(true);
        });
        ++column;
    }
    top->addWidget(adjust);

    auto* buttons = new QVBoxLayout;
    cmdVideoReset = platform::forms::Named<QPushButton>("cmdVideoReset", "Reset", this);
    cmdOK = platform::forms::Named<QPushButton>("cmdOK", "OK", this);
    cmdOK->setAutoDefault(false);
    cmdVideoReset->setAutoDefault(false);
    buttons->addWidget(cmdVideoReset);
    buttons->addWidget(cmdOK);
    buttons->addStretch();
    top->addLayout(buttons);

    // The clicked signal comes from the operator alone: setChecked does not emit it. That lets
    // Choose mark a button without running its handler, and is why LoadFromCard calls the handlers
    // itself.
    connect(optComposite, &QRadioButton::clicked, this, [this] { optComposite_Click(); });
    connect(optSVideo, &QRadioButton::clicked, this, [this] { optSVideo_Click(); });
    connect(optRS170, &QRadioButton::clicked, this, [this] { optRS170_Click(); });
    connect(optNTSC, &QRadioButton::clicked, this, [this] { optStandard_Click(0); });
    connect(optPAL, &QRadioButton::clicked, this, [this] { optStandard_Click(1); });
    connect(chkGreenSync, &QCheckBox::clicked, this, [this] { chkGreenSync_Click(); });
    connect(cmdVideoReset, &QPushButton::clicked, this, [this] { cmdVideoReset_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Closed, the dialog is unloaded.
    setAttribute(Qt::WA_DeleteOnClose);
}

void frmVideo::LoadFromCard() {
    Defaults.Fill(card_);
    // Cleared before any handler runs, because optStandard_Click below sends this value to the
    // card.
    GreenSync = 0;
    switch (card_.FPV_GetVideoType()) {
    case 0:
        Choose(optComposite);
        optComposite_Click();
        break;
    case 1:
        Choose(optSVideo);
        optSVideo_Click();
        break;
    case 4:
        Choose(optRS170);
        optRS170_Click();
        break;
    default:
        break; // the green-sync input keeps its configuration
    }
    // Standard 1 is PAL; any other reading is shown as NTSC and sent back to the card as 0.
    const int16_t standard = card_.FPV_GetVideoStandard();
    Choose(standard == 1 ? optPAL : optNTSC);
    optStandard_Click(standard == 1 ? 1 : 0);
    // ReadAdjustmentsBack leaves sharpness out, so this is where its bar takes the card's value.
    vsbSharpness->setValue(card_.FPV_GetVideoAdjustments(kAdjustSharpness));
    txtSharpness->setText(QString::number(vsbSharpness->value()));
}

// Checking one option unchecks the others in its group box and sends nothing to the card.
void frmVideo::Choose(QRadioButton* option) {
    option->setChecked(true);
}

// Called after each input or standard change, so that the bars show what the card now reports.
// Each bar that moves here also writes its value back to the card and enables Reset, exactly as if
// it had been dragged.
void frmVideo::ReadAdjustmentsBack() {
    const std::pair<QScrollBar*, int16_t> bars[] = {{vsbBrightness, kAdjustBrightness},
                                                    {vsbContrast, kAdjustContrast},
                                                    {vsbHue, kAdjustHue},
                                                    {vsbSaturation, kAdjustSaturation}};
    for (const auto& [bar, code] : bars)
        bar->setValue(card_.FPV_GetVideoAdjustments(code));
    txtBrightness->setText(QString::number(vsbBrightness->value()));
    txtContrast->setText(QString::number(vsbContrast->value()));
    txtHue->setText(QString::number(vsbHue->value()));
    txtSaturation->setText(QString::number(vsbSaturation->value()));
}

void frmVideo::optComposite_Click() {
    // The arguments are input type, standard, source and green sync. The standard is read from the
    // card and passed on unchanged, so choosing an input does not alter it.
    card_.FPV_SetVideoConfig(0, card_.FPV_GetVideoStandard(), 1, 0);
    ReadAdjustmentsBack();
    Choose(optComposite);
    vsbSaturation->setEnabled(true);
    vsbHue->setEnabled(true);
    // setChecked emits no click, so chkGreenSync_Click does not run here and the card is not
    // switched to input type 2.
    chkGreenSync->setChecked(false);
    chkGreenSync->setEnabled(false);
    vsbSharpness->setEnabled(true);
}

void frmVideo::optSVideo_Click() {
    card_.FPV_SetVideoConfig(1, card_.FPV_GetVideoStandard(), 1, 0);
    ReadAdjustmentsBack();
    vsbSharpness->setEnabled(false);
}

void frmVideo::optRS170_Click() {
    card_.FPV_SetVideoConfig(4, card_.FPV_GetVideoStandard(), 1, 0);
    ReadAdjustmentsBack();
    Choose(optRS170);
}

// Changes the standard alone: input type and source go back as the card reports them, with the
// current GreenSync.
void frmVideo::optStandard_Click(int16_t standard) {
    card_.FPV_SetVideoConfig(card_.FPV_GetVideoType(), standard, card_.FPV_GetVideoSource(),
                             GreenSync);
    ReadAdjustmentsBack();
}

// Flips GreenSync between 0 and -1. In both directions the card is put on input type 2 with source
// 0, keeping its standard.
void frmVideo::chkGreenSync_Click() {
    if (GreenSync == 0)
        GreenSync = -1;
    else if (GreenSync == -1)
        GreenSync = 0;
    card_.FPV_SetVideoConfig(2, card_.FPV_GetVideoStandard(), 0, GreenSync);
}

// Restores brightness, contrast, hue and saturation for the card's present input and standard;
// sharpness is left alone. Index picks the table entry, and a negative result ends the handler
// before anything is sent.
void frmVideo::cmdVideoReset_Click() {
    const int16_t type = card_.FPV_GetVideoType();
    const int16_t standard = card_.FPV_GetVideoStandard();
    const int16_t source = card_.FPV_GetVideoSource();
    // The card keeps no defaults for the RS170 input: nothing to put back.
    const int i = VideoInputDefaults::Index(type, standard);
    if (i < 0) return;
    card_.FPV_SetVideoConfig(type, standard, source, 0);
    const auto n = static_cast<size_t>(i);
    const struct {
        QScrollBar* bar;
        QLineEdit* text;
        int16_t code;
        int16_t value;
    } rows[] = {{vsbBrightness, txtBrightness, kAdjustBrightness, Defaults.Brightness[n]},
                {vsbContrast, txtContrast, kAdjustContrast, Defaults.Contrast[n]},
                {vsbHue, txtHue, kAdjustHue, Defaults.Hue[n]},
                {vsbSaturation, txtSaturation, kAdjustSaturation, Defaults.Saturation[n]}};
    for (const auto& r : rows) {
        // Written directly because the bar's signal fires only on a change: a bar already at the
        // default would send nothing.
        card_.FPV_SetVideoAdjustments(r.code, r.value);
        r.bar->setValue(r.value);
        r.text->setText(QString::number(r.bar->value()));
    }
}

// Hides the dialog instead of closing it, so WA_DeleteOnClose does not delete it. It also stays
// disabled, so it must be enabled again before it can be used when next shown.
void frmVideo::cmdOK_Click() {
    setEnabled(false);
    hide();
}

} // namespace optics
