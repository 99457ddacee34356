#pragma once
// The measuring window: owner of the point-count panels, the command caption,
// the unit label, the tolerance switch and the two timers that drive the
// program's polling loop. Its load step mirrors the interface settings the
// rest of the start-up relies on.
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QTimer;

namespace shell {
class StatusBarModel;
}

namespace measuring {

class frmVEMM : public QWidget {
    Q_OBJECT
public:
    frmVEMM(shell::StatusBarModel& statusBar, std::string iniFile, QWidget* parent = nullptr);

    // Notes the start folder and the index-search setting. The counter
    // interface itself is opened by the counter subsystem right after.
    void Form_Load();
    // Stops both timers.
    void Form_Unload();

    // [SYSTEM] InitialGoHome: 1 offers the index search at start.
    int16_t InitialGoHome() const { return initialGoHome_; }
    const std::string& StartDir() const { return startDir_; }

    // Tolerance switch: 1 on, 0 off; also shown in the status panel "TOL_V".
    int16_t Get_TOL() const { return tol_; }
    void Set_TOL(int16_t value);

    QLabel* Panel3D29 = nullptr; // program folder
    QLabel* Panel3D37 = nullptr; // program folder without its drive
    QLabel* Panel3D12 = nullptr; // name of the current command
    QLabel* pnlPointCount = nullptr;
    QLabel* lblPointCount = nullptr;
    QLabel* Unit = nullptr;   // "mm" or "INCH"
    QTimer* Timer1 = nullptr; // polling loop
    QTimer* Timer2 = nullptr; // joystick of the motion controller

private:
    shell::StatusBarModel& bar_;
    std::string iniFile_;
    int16_t initialGoHome_ = 0;
    std::string startDir_;
    int16_t tol_ = 0;
};

} // namespace measuring
