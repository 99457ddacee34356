#pragma once
// "Machine Settings": the motion controller's speeds, accelerations and
// smoothing, the joystick and mouse jog, the focus search, the probing
// speeds, the zoom positions, and the motor type, auto-zoom model and start
// homing. The load step also takes the settings at controller set-up
// without showing the window; OK sends the motion values and stores them.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "motion/controller/Channel.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace motion {

class frmMachineSetting : public QDialog {
    Q_OBJECT
public:
    explicit frmMachineSetting(MotionContext& mc, QWidget* parent = nullptr);

    void Form_Load();
    void cmdok_Click();
    void CmdGoHomeChk_Click();
    void cmdMotorType_Click();
    void CmbAutoZoomModel_Click();

    // Motors, gear test and servo gains (they act at once, without OK).
    void ShowMotorStates();
    // A motor button pressed: axis 0..3 (X, Y, Z, W), on or off.
    void MotorButton_Click(int axis, bool on);
    void cmdCheckPGearRatio_Click();
    void ReadAxisPID();
    void cmdSendMotorPID_Click();
    // After OK: the quick panel takes the new settings.
    std::function<void()> QuickPanelLoad;

    QGroupBox *frmMotorControl, *fraMotor;
    std::array<QPushButton*, 4> MotorOnButton{}, MotorOffButton{}; // MotorXon, MotorXoff ...
    std::array<bool, 3> MotorPressed{}; // an on button of X, Y, Z pressed by the mouse
    QLineEdit *txtPulse, *txtGearTestMotionSpeed;
    QPushButton* cmdCheckPGearRatio;
    std::array<QRadioButton*, 3> opnPID{}; // opnXPID, opnYPID, opnZPID
    QLineEdit *txtMotorP, *txtMotorI, *txtMotorD;
    QPushButton* cmdSendMotorPID;

    QLineEdit *txtDMC_SP, *txtVAC, *txtVDC, *txtACW, *txtDCW;
    std::array<QLineEdit*, 3> txtAC{}, txtDC{}, txtSmoothV{}, txtMaxJoy{}, txtLowJoy{},
        txtGearRatio{};
    std::array<QSlider*, 3> Slider1{};
    std::array<QRadioButton*, 6> Option1{};           // X, Y, Z: normal, reverse
    std::array<QRadioButton*, 6> SSOptionMouseMove{}; // X, Y, Z: index 0, 1
    QLineEdit *txtReturnSpeed, *txtReturnDist, *txtSearchDist, *txtMeasureSpeed;
    QLineEdit *txtFDirection, *txtAutoFocusDist, *txtFocusSpeed, *txtAutoFocusDist1,
        *txtFocusSpeed1;
    std::array<QLineEdit*, 5> txtZoomPosition{};
    QComboBox* CmbAutoZoomModel;
    QPushButton *cmdMotorType, *CmdGoHomeChk, *cmdok;
    QGroupBox *FraGear, *frmMotorPID, *FraProbe;

private:
    // The window's four tab groups.
    QTabWidget* BuildMotionTabs();
    QTabWidget* BuildDriveTabs();
    QTabWidget* BuildProbeTabs();
    QTabWidget* BuildOtherTabs();
    void SetLamps(int axis, bool on);
    void SetCaptions();
    char PidAxis() const;
    std::string Field(const QLineEdit* e) const;
    void SetField(QLineEdit* e, const std::string& text);
    std::string Ini(const char* section, const char* key, const char* def) const;
    // False when the settings could not be written (the failure was told);
    // a failed write also marks the OK unstored.
    bool WriteIni(const char* section, const char* key, const std::string& value);
    MotionContext& mc_;
    bool unstored_ = false;
    QTabWidget* tabs2_ = nullptr; // "Servo" (the gains), "Stepper" (the gear test)
};

} // namespace motion
