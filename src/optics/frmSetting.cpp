/*
 * Edits the video settings held by the image window, which the controls change in place as they
 * move. ReadVideoSettings fills that memory, ShowVideoSettings sets the controls from it and
 * TakeVideoSettings copies the controls back, including fields the handlers leave alone. Setting a
 * control from code runs its handler too, so loading_ keeps a load from grabbing pictures or
 * sending levels to the card. changed_ and snapshot_ serve to carry the operator's values through
 * a switch of the demo box. Ok writes the file; Cancel closes without writing.
 */
#include "optics/frmSetting.h"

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

#include "image/frmIMAGE.h"
#include "platform/forms/NamedControls.h"

namespace optics {
namespace {

struct LevelSpec {
    const char* frame;
    int max;
};
// In the order of HScroll1 .. HScroll4.
constexpr LevelSpec kLevels[4] = {
    {"Hue", 255}, {"Satuartion", 127}, {"Brightness", 255}, {"Contrast", 127}};

} // namespace

frmSetting::frmSetting(image::frmIMAGE& image, std::string iniFileName, QWidget* parent)
    : QDialog(parent), image_(image), ini_(std::move(iniFileName)) {
    setObjectName("frmSetting");
    setWindowTitle(tr("Image Line Video Adjustment"));
    // Closing deletes the dialog, so it must be created with new, and a pointer to it is not valid
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    top->addLayout(choices);

    auto* channels = new QGroupBox(tr("Video Channel"), this);
    auto* cl = new QVBoxLayout(channels);
    const char* channelNames[4] = {"Channel 0 (Red)", "Channel 1 (Green)", "Channel 2 (Blue)",
                                   "Channel 3 (S Video)"};
    for (int i = 0; i < 4; ++i) {
        Option[i] = platform::forms::Named<QRadioButton>(QString("Option%1").arg(i + 1),
                                                         tr(channelNames[i]), channels);
        cl->addWidget(Option[i]);
        // toggled comes from both the button left and the button chosen; reacting only to the
        // latter gives one grab for a switch.
        connect(Option[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) ChannelClick(i);
        });
    }
    choices->addWidget(channels);

    auto* system = new QGroupBox(tr("System"), this);
    auto* sl = new QVBoxLayout(system);
    Option[4] = new QRadioButton(tr("NTSC"), system);
    Option[5] = new QRadioButton(tr("PAL"), system);
    for (int i = 4; i < 6; ++i) {
        Option[i]->setObjectName(QString("Option%1").arg(i + 1));
        sl->addWidget(Option[i]);
        connect(Option[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) StandardClick(i - 4);
        });
    }
    Check1 = platform::forms::Named<QCheckBox>("Check1", tr("VCR Mode"), system);
    sl->addWidget(Check1);
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { VcrClick(on); });
    Check4 = platform::forms::Named<QCheckBox>("Check4", tr("Use IV4XX Demo Config"), system);
    sl->addWidget(Check4);
    // clicked, unlike toggled, is not emitted by setChecked, so ShowVideoSettings can set this box
    // without running DemoClick again.
    connect(Check4, &QCheckBox::clicked, this, [this](bool on) { DemoClick(on); });
    choices->addWidget(system);

    auto* levels = new QGridLayout;
    top->addLayout(levels);
    // Shown as brightness, contrast, hue, saturation.
    const int shownOrder[4] = {2, 3, 0, 1};
    // Only the rows follow shownOrder; HScroll and Text keep the order of kLevels, so row 0 holds
    // HScroll[2].
    for (int row = 0; row < 4; ++row) {
        const int i = shownOrder[row];
        auto* frame = new QGroupBox(tr(kLevels[i].frame), this);
        auto* fl = new QHBoxLayout(frame);
        fl->addWidget(new QLabel("0", frame));
        HScroll[i] = platform::forms::Named<QScrollBar>(QString("HScroll%1").arg(i + 1),
                                                        Qt::Horizontal, frame);
        HScroll[i]->setRange(0, kLevels[i].max);
        HScroll[i]->setSingleStep(1);
        HScroll[i]->setPageStep(10);
        HScroll[i]->setMinimumWidth(256);
        fl->addWidget(HScroll[i], 1);
        fl->addWidget(new QLabel(QString::number(kLevels[i].max), frame));
        Text[i] = platform::forms::Named<QLineEdit>(QString("Text%1").arg(i + 1), frame);
        Text[i]->setReadOnly(true);
        Text[i]->setMaximumWidth(60);
        fl->addWidget(Text[i]);
        levels->addWidget(frame, row, 0);
        connect(HScroll[i], &QScrollBar::valueChanged, this,
                [this, i](int value) { LevelChange(i, value); });
    }

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    Command1 = new QPushButton(tr("&Ok"), this);
    Command2 = new QPushButton(tr("&Default"), this);
    Command3 = new QPushButton(tr("&Cancel"), this);
    Command1->setObjectName("Command1");
    Command2->setObjectName("Command2");
    Command3->setObjectName("Command3");
    for (QPushButton* b : {Command1, Command2, Command3}) {
        // In a QDialog, Enter could otherwise press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(Command1, &QPushButton::clicked, this, [this] { Ok(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Default(); });
    connect(Command3, &QPushButton::clicked, this, [this] { close(); });

    Form_Load();
}

void frmSetting::Form_Load() {
    loading_ = true;
    changed_ = false;
    ReadVideoSettings(image_.Video, image_.ReadDemo, ini_);
    ShowVideoSettings();
    loading_ = false;
}

void frmSetting::EnableControls(bool demo) {
    for (QWidget* w : findChildren<QWidget*>()) {
        // These three stay usable in demo mode, so the operator can untick the box or leave the
        // dialog; Command2, the Default button, is disabled with the rest.
        if (w == Check4 || w == Command1 || w == Command3) continue;
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QScrollBar*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QPushButton*>(w))
            w->setEnabled(!demo);
    }
}

void frmSetting::ShowVideoSettings() {
    const image::Iv4VideoSettings& v = image_.Video;
    const bool demo = image_.ReadDemo == 1;
    Check4->setChecked(demo);
    EnableControls(demo);
    Check1->setChecked(v.DefaultVCRMode != 0);
    // Demo mode shows VideoChannel and TVStandardPAL, the fields the click handlers write;
    // otherwise ChannelSetting and TVStandardSetting count, which those handlers do not touch. A
    // number outside the choices leaves the buttons as they were.
    const int channel = demo ? v.VideoChannel : v.ChannelSetting;
    if (channel >= 0 && channel <= 3) Option[channel]->setChecked(true);
    const int standard = demo ? v.TVStandardPAL : v.TVStandardSetting;
    if (standard == 0 || standard == 1) Option[4 + standard]->setChecked(true);
    // Brightness, contrast, hue, saturation, as each handler copies its
    // value into memory.
    const int values[4] = {v.VideoHue, v.VideoSaturation, v.VideoBrightness, v.VideoContrast};
    for (int i : {2, 3, 0, 1}) {
        // The text is set here as well because setValue emits nothing when the bar already stands
        // at the value.
        Text[i]->setText(QString::number(values[i]));
        HScroll[i]->setValue(values[i]);
    }
}

void frmSetting::TakeVideoSettings() {
    image::Iv4VideoSettings& v = image_.Video;
    image_.ReadDemo = Check4->isChecked() ? 1 : 0;
    // The same tick is kept in two forms: -1 or 0 in VCRMode, 1 or 0 in DefaultVCRMode.
    v.VCRMode = Check1->isChecked() ? -1 : 0;
    v.DefaultVCRMode = Check1->isChecked() ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        if (Option[i]->isChecked()) {
            // Both channel fields get the choice, so ShowVideoSettings finds it with or without
            // demo mode.
            v.ChannelSetting = v.VideoChannel = static_cast<int16_t>(i);
            break;
        }
    if (Option[4]->isChecked()) {
        v.TVStandardSetting = 0;
        v.TVStandardPAL = 0;
    } else if (Option[5]->isChecked()) {
        v.TVStandardSetting = 1;
        v.TVStandardPAL = 1;
    }
    v.VideoBrightness = static_cast<uint8_t>(HScroll[2]->value());
    v.VideoContrast = static_cast<uint8_t>(HScroll[3]->value());
    v.VideoHue = static_cast<int16_t>(HScroll[0]->value());
    v.VideoSaturation = static_cast<uint8_t>(HScroll[1]->value());
}

// A group without a ticked button keeps the value it had in the snapshot before.
void frmSetting::SnapshotVideoControls() {
    snapshot_.vcr = Check1->isChecked();
    for (int i = 0; i < 4; ++i)
        if (Option[i]->isChecked()) {
            snapshot_.channel = i;
            break;
        }
    if (Option[4]->isChecked())
        snapshot_.standard = 0;
    else if (Option[5]->isChecked())
        snapshot_.standard = 1;
    for (int i = 0; i < 4; ++i)
        snapshot_.levels[static_cast<size_t>(i)] = HScroll[i]->value();
}

// The snapshot's channel must be 0 to 3 and its standard 0 or 1, since both index Option: standard
// 1 ticks Option[5]. Controls that change here run their handlers.
void frmSetting::RestoreVideoControls() {
    Check1->setChecked(snapshot_.vcr);
    Option[snapshot_.channel]->setChecked(true);
    Option[4 + snapshot_.standard]->setChecked(true);
    for (int i = 0; i < 4; ++i) {
        HScroll[i]->setValue(snapshot_.levels[static_cast<size_t>(i)]);
        Text[i]->setText(QString::number(HScroll[i]->value()));
    }
}

void frmSetting::GrabImage() {
    image_.GrabImage();
}

// Memory is set before the grab, and also while loading. ChannelSetting does not follow until
// TakeVideoSettings.
void frmSetting::ChannelClick(int channel) {
    image_.Video.VideoChannel = static_cast<int16_t>(channel);
    if (loading_) return;
    GrabImage();
    changed_ = true;
}

void frmSetting::StandardClick(int pal) {
    image_.Video.TVStandardPAL = static_cast<uint8_t>(pal);
    if (loading_) return;
    GrabImage();
    // Choosing PAL does not count as a change.
    if (pal == 0) changed_ = true;
}

void frmSetting::VcrClick(bool ticked) {
    // The card's VCR mode takes the box only when the dialog's values are
    // taken; the next set-up sends it.
    image_.Video.DefaultVCRMode = ticked ? 1 : 0;
    if (loading_) return;
    GrabImage();
    changed_ = true;
}

void frmSetting::LevelChange(int index, int value) {
    image::Iv4VideoSettings& v = image_.Video;
    Text[index]->setText(QString::number(value));
    // The bars end at 255 or 127, so the cast loses nothing.
    const auto level = static_cast<uint8_t>(value);
    switch (index) {
    case 0:
        v.VideoHue = static_cast<int16_t>(value);
        break;
    case 1:
        v.VideoSaturation = level;
        break;
    case 2:
        v.VideoBrightness = level;
        break;
    default:
        v.VideoContrast = level;
        break;
    }
    if (loading_) return;
    // With a null Iv4 the card call is skipped; text and memory already hold the value.
    if (platform::devices::Iv4Lib* iv4 = image_.Iv4()) {
        try {
            switch (index) {
            case 0:
                image_.CheckIV4Result(iv4->IV4SetHue(level));
                break;
            case 1:
                image_.CheckIV4Result(iv4->IV4SetSaturation(level));
                break;
            case 2:
                image_.CheckIV4Result(iv4->IV4SetBrightness(level));
                break;
            default:
                image_.CheckIV4Result(iv4->IV4SetContrast(level));
                break;
            }
        } catch (const std::exception&) {
            // No card library: the value stays in memory.
        }
    }
    // The contrast counts as changed only while its thumb is dragged.
    if (index != 3 || HScroll[3]->isSliderDown()) changed_ = true;
}

void frmSetting::DemoClick(bool ticked) {
    EnableControls(ticked);
    image_.ReadDemo = ticked ? 1 : 0;
    // The controls still show the values from before the click, as ShowVideoSettings runs last. A
    // false result saves them in the snapshot; a true one, if something was changed, puts the last
    // snapshot back over what was just read.
    if (!ReadVideoSettings(image_.Video, image_.ReadDemo, ini_)) {
        SnapshotVideoControls();
    } else if (changed_) {
        RestoreVideoControls();
        // The handlers leave ChannelSetting and TVStandardSetting alone, so without this step
        // ShowVideoSettings would, outside demo mode, go back to the choices just read.
        TakeVideoSettings();
    }
    ShowVideoSettings();
}

void frmSetting::Ok() {
    // The controls are taken first so that the fields no handler writes reach the file too; close
    // comes last because it gives up the dialog.
    TakeVideoSettings();
    WriteVideoSettings(image_.Video, image_.ReadDemo, ini_);
    close();
}

// Only memory is reset; the file keeps its values until Ok. loading_ holds back the handlers' own
// grabs, so a single one follows at the end.
void frmSetting::Default() {
    image_.Video = image::DefaultVideoSettings();
    image_.ReadDemo = 0;
    loading_ = true;
    ShowVideoSettings();
    loading_ = false;
    GrabImage();
}

} // namespace optics
