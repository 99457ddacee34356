#pragma once
// The FlashPoint card's video input dialog "Video Setup": input type, TV
// standard and green sync, and the picture adjustments, each change sent to
// the card at once. The image window's load for that card makes it hidden
// and sets it from the card's present configuration, which runs the same
// handlers an operator's clicks run.
#include <QDialog>

#include "optics/VideoInputDefaults.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace optics {

class frmVideo : public QDialog {
    Q_OBJECT
public:
    frmVideo(platform::devices::FlashPointLib& card, QWidget* parent = nullptr);

    // The image window's part: the default tables from the library, green
    // sync off, the options of the card's present input and standard
    // chosen and the sharpness from the card.
    void LoadFromCard();

    QRadioButton *optComposite, *optSVideo, *optRS170, *optNTSC, *optPAL;
    QCheckBox* chkGreenSync;
    QScrollBar *vsbBrightness, *vsbContrast, *vsbHue, *vsbSaturation, *vsbSharpness;
    QLineEdit *txtBrightness, *txtContrast, *txtHue, *txtSaturation, *txtSharpness;
    QPushButton *cmdVideoReset, *cmdOK;

    int16_t GreenSync = 0; // 0 off, -1 on
    VideoInputDefaults Defaults;

    // The handlers, as the option clicks run them.
    void optComposite_Click();
    void optSVideo_Click();
    void optRS170_Click();
    void optStandard_Click(int16_t standard);
    void chkGreenSync_Click();
    void cmdVideoReset_Click();
    void cmdOK_Click();

private:
    // Brightness, contrast, hue and saturation read back from the card.
    void ReadAdjustmentsBack();
    void Choose(QRadioButton* option);
    platform::devices::FlashPointLib& card_;
};

} // namespace optics
