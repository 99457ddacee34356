#pragma once
// The measuring window: the point-count panels, the command name, the
// point-input switch, the unit, the result log and the command buttons, all
// drawn from the command cycle's model; the two timers that drive the
// program's polling loop; the measure number and the tolerance switch.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "measuring/MeasuringSettings.h"
#include "measuring/Periphery.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QComboBox;
class QLineEdit;

namespace shell {
class StatusBarModel;
}
namespace counters {
class CounterWindowHooks;
}

namespace measuring {

class CommandCycle;
class UnitSwitchHost;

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

    // The unit switch (Unit and Panel3D21): converts the stored lengths and
    // the formats; see UnitSwitch.h.
    void Unit_Click();
    // The result log changed: cut above its limit, print button follows.
    void Text1_Change();
    // Prints the log (the selection when there is one); into `pdfFile`
    // when given or when the system has no printer.
    bool Command3D13_Click(const std::string& pdfFile = {});
    // Enter in the command entry.
    void Text2_Enter();
    // Clicks of the switch panels.
    void Panel3D16_Click(); // point input
    void Panel3D4_Click();  // printing
    void Panel3D24_Click(); // tolerance heading
    void Panel3D29_Click(); // retry of a part-program step
    void Panel3D25_Click(); // angle format: D.M.S. <-> decimal degrees
    // The quit button's click, for other windows.
    void cmdQuitClick() { cmdQuit_Click(); }
    // Right button on the log: colour, then font; a cancel ends the choice.
    // The two dialogs are replaceable for tests (nullopt = cancelled).
    void Text1_RightClick();
    std::function<std::optional<QColor>(const QColor&)> ChooseColor;
    std::function<std::optional<QFont>(const QFont&)> ChooseFont;

    // Set by the application: the neighbours of the unit switch, the
    // part-program line runner, the shut-down's controllers and values, the
    // end of the printer document of the result lines, the retry state.
    counters::CounterWindowHooks* UnitHooks = nullptr;
    UnitSwitchHost* UnitHost = nullptr;
    RepeatLineRunner* LineRunner = nullptr;
    ShutdownHost* Shutdown = nullptr;
    std::function<ShutdownState()> ShutdownValues;
    std::function<void()> EndPrintDoc;
    std::function<RetryState*()> Retry;
    std::string PrintPdfFile; // where the printout goes without a printer

    QLabel* Panel3D29 = nullptr; // program folder
    QLabel* Panel3D37 = nullptr; // program folder without its drive
    QLabel* Panel3D12 = nullptr; // name of the current command
    QLabel* pnlPointCount = nullptr;
    QLabel* pnlNonLimitPointCount = nullptr;
    QLabel* lblPointCount = nullptr;
    QLabel* Panel3D17 = nullptr; // point-input switch
    QLabel* Unit = nullptr;      // "mm" or "INCH"
    QLabel* pnlProbeDimeter = nullptr;
    QTextEdit* Text1 = nullptr;         // result log
    QLineEdit* Text2 = nullptr;         // command entry
    QPushButton* Command3D13 = nullptr; // prints the result log
    QLabel* Panel3D5 = nullptr;         // printing: message 451 on, 389 off
    QLabel* Panel3D35 = nullptr;        // tolerance mode "ON" / "OFF"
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
