#pragma once
// The measuring window: the point-count panels, the command name, the
// point-input switch, the unit, the result log and the command buttons, all
// drawn from the command cycle's model; the two timers that drive the
// program's polling loop; the measure number and the tolerance switch.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "measuring/MeasuringSettings.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QComboBox;
class QLineEdit;

namespace shell {
class StatusBarModel;
}

namespace measuring {

class CommandCycle;

class frmVEMM : public QWidget {
    Q_OBJECT
public:
    frmVEMM(shell::StatusBarModel& statusBar, std::string iniFile, QWidget* parent = nullptr);
    ~frmVEMM() override;

    // The command cycle whose model the captions show and whose dispatcher
    // the buttons drive.
    void AttachCycle(CommandCycle& cycle);
    CommandCycle* Cycle() const { return cycle_; }

    // The load: start folder, texts and fonts, the [SYSTEM] mirrors, the
    // measuring state reset to the machine system with no command armed.
    // The counter interface itself is opened by the counter subsystem right
    // after. Each failing step is reported and the load goes on.
    void Form_Load();
    const MeasuringSettings& Settings() const { return settings_; }
    // Captions from the message catalogue; the font from message 2.
    void ApplyStartupTexts();
    // Stops both timers.
    void Form_Unload();

    // [SYSTEM] InitialGoHome: 1 offers the index search at start.
    int16_t InitialGoHome() const { return initialGoHome_; }
    const std::string& StartDir() const { return startDir_; }

    // Tolerance switch: 1 on, 0 off; also shown in the status panel "TOL_V".
    int16_t Get_TOL() const;
    void Set_TOL(int16_t value);
    // Measure number, shown in the status panel "MeasuNo_V".
    int32_t Get_MeasuNo() const;
    void Set_MeasuNo(int32_t n);

    // Captions and enabled states from the model.
    void Redraw();

    // What the buttons start in the commands library (set by the application).
    std::function<void(const std::string& code, int16_t hidePanel)> StartCommand;
    std::function<void()> PointInput; // point at the cross line
    std::function<void()> EndCommand; // quit: back to idle

    void cmdPointInput_Click();
    void cmd3dCal_Click();
    void cmdQuit_Click();
    // The command pictures: a click arms with the stored ticks, a double
    // click also opens the output-item panel.
    void Picture_Click(const std::string& code, bool doubleClick);

    QLabel* Panel3D29 = nullptr; // program folder
    QLabel* Panel3D37 = nullptr; // program folder without its drive
    QLabel* Panel3D12 = nullptr; // name of the current command
    QLabel* pnlPointCount = nullptr;
    QLabel* pnlNonLimitPointCount = nullptr;
    QLabel* lblPointCount = nullptr;
    QLabel* Panel3D17 = nullptr; // point-input switch
    QLabel* Unit = nullptr;      // "mm" or "INCH"
    QLabel* pnlProbeDimeter = nullptr;
    QTextEdit* Text1 = nullptr; // result log
    QLineEdit* txtMNo = nullptr;
    QComboBox* cboEleType = nullptr;
    QPushButton* cmdPointInput = nullptr;
    QPushButton* cmdRecall = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdMemo = nullptr;
    QPushButton* cmd3dCal = nullptr;
    QPushButton* cmdQuit = nullptr;
    QPushButton* Command3D4 = nullptr; // delete last point
    QPushButton* Picture1 = nullptr;   // edge point
    QPushButton* Picture2 = nullptr;   // point
    QPushButton* Picture3 = nullptr;   // line
    QTimer* Timer1 = nullptr;          // polling loop
    QTimer* Timer2 = nullptr;          // joystick of the motion controller

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MeasuringSettings settings_;
    shell::StatusBarModel& bar_;
    std::string iniFile_;
    CommandCycle* cycle_ = nullptr;
    int16_t initialGoHome_ = 0;
    std::string startDir_;
    int16_t tol_ = 0;
    int32_t measuNo_ = 0;
};

} // namespace measuring
