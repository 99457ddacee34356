#pragma once
// "Home Sensor": the home search of the motion controller's axes (jog each
// chosen axis onto its limit switch, then start the controller's index
// routine), the home direction and speed of X, Y, Z and W, the software
// limits of X, Y and Z, the limit-switch polarity and the switch status.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "motion/controller/Channel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace motion {

// The settings text of a soft-limit box as the count the controller takes:
// v x 1000 / |f| written as a single-precision number with "." (false when
// the text is no finite number or f is 0).
bool SoftLimitCount(const std::string& text, float factor, std::string& count);

class frmEdgeIndex : public QDialog {
    Q_OBJECT
public:
    explicit frmEdgeIndex(MotionContext& mc, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Unload();
    void cmdGo_Click();
    void cmdStop_Click();
    void cmdQuit_Click() { Form_Unload(); }
    void Timer1_Timer();
    // The direction handlers: axis 0..3 (X, Y, Z, W), value 1 or -1.
    void ComDirection_Click(int axis, int16_t value);
    void ComSoftlim_Click(int axis);
    void LimitHigh_Click();
    void limitLow_Click();
    void SlidSpeed_Change(int axis);
    // The W axis's home speed, which has no slider: 100000 in the home
    // direction, sent as its speed (the motor zoom's home search).
    void SlidSpeedW_Change();

    // The machine settings' OK, run at the unload.
    std::function<void()> MachineSettingOK;
    // Motor types the controller reported at load (X, Y, Z, W).
    std::array<double, 4> MotorTypes{};
    int16_t LimitPolarity = -1;

    QCheckBox *Checkx = nullptr, *Checky = nullptr, *Checkz = nullptr;
    std::array<QSlider*, 3> SlidSpeed{};
    std::array<QPushButton*, 4> ComND{}, ComRD{};
    std::array<QLineEdit*, 3> txtsoftlimR{}, txtsoftlimF{};
    std::array<QPushButton*, 3> ComSoftlim{};
    QRadioButton *LimitHigh = nullptr, *limitLow = nullptr;
    QPushButton *cmdGo = nullptr, *cmdStop = nullptr, *cmdQuit = nullptr;
    // Indicators per row X, Y, Z, W: in motion (W: home), forward, reverse.
    std::array<QLabel*, 4> ImageH{}, ImageF{}, ImageR{};
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Send(const std::string& command) { SendGalilCmd(mc_, command); }
    void ShowStates();
    std::string Ini(const char* key, const char* def) const;
    // False when the settings could not be written (the failure was told).
    bool WriteIni(const char* key, const std::string& value) const;
    MotionContext& mc_;
    bool loadedWithController_ = false;
    bool unloading_ = false;
};

} // namespace motion
