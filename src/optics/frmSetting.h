#pragma once
// The IV4 card's video adjustment: input channel, TV standard, VCR mode,
// demo configuration and the four picture levels. The live picture follows
// every change; Ok stores the settings, Default puts the built-in values in
// place (without storing them), Cancel leaves what was sent to the card as it
// is. Each opening reads the settings afresh.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "image/VideoSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace image {
class frmIMAGE;
}

namespace optics {

class frmSetting : public QDialog {
    Q_OBJECT
public:
    // Works on the image window's settings (its Video and ReadDemo) and card.
    frmSetting(image::frmIMAGE& image, std::string iniFileName, QWidget* parent = nullptr);

    std::array<QRadioButton*, 6> Option{}; // Option1 .. Option6
    QCheckBox *Check1, *Check4;
    // HScroll1 hue, HScroll2 saturation, HScroll3 brightness, HScroll4
    // contrast, each with its text box.
    std::array<QScrollBar*, 4> HScroll{};
    std::array<QLineEdit*, 4> Text{};
    QPushButton *Command1, *Command2, *Command3;

private:
    void Form_Load();
    void ShowVideoSettings();
    void TakeVideoSettings();
    void SnapshotVideoControls();
    void RestoreVideoControls();
    void EnableControls(bool demo);
    void ChannelClick(int channel);
    void StandardClick(int pal);
    void VcrClick(bool ticked);
    void LevelChange(int index, int value);
    void DemoClick(bool ticked);
    void Ok();
    void Default();
    void GrabImage();

    image::frmIMAGE& image_;
    std::string ini_;
    bool loading_ = false;
    bool changed_ = false;
    struct Snapshot {
        bool vcr = false;
        int channel = 0, standard = 0;
        std::array<int, 4> levels{};
    } snapshot_;
};

} // namespace optics
