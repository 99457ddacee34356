#pragma once
// The measuring window: the point-count panels, the command name, the
// point-input switch, the unit, the result log and the command buttons, all
// drawn from the command cycle's model; the two timers that drive the
// program's polling loop; the measure number and the tolerance switch.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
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
class QGridLayout;
class QLayout;

namespace shell {
class StatusBarModel;
}
namespace counters {
class CounterWindowHooks;
}

namespace measuring {

class CommandCycle;
class UnitSwitchHost;

// What the buttons and panels start in other parts of the program. The
// application fills in what the program has; a control whose action is
// missing stays disabled.
struct WindowServices {
    // The number keypad, modal: mode 1 sets the measure number, 4 stores the
    // newest element in element memory.
    std::function<void(int16_t noInputMode)> ShowNumberKeypad;
    std::function<void()> ShowElementKeypad; // element-memory keypad, modeless
    // The element recall dialog, modeless; OK and Cancel only while the armed
    // command still waits for elements.
    std::function<void(bool withButtons)> ShowRecallDialog;
    std::function<void()> StartPointKeyin;     // command 119, modal key-in
    std::function<void()> ShowMeasuPanelModal; // output-item panel, from the log
    // Coordinate-system, probe and construction commands by code, with the
    // argument of their start.
    std::map<std::string, std::function<void(int16_t)>> Commands;
    // Takes the newest stack elements as the ones the armed command waits for.
    std::function<void(int16_t mode)> RecallElement;
    std::function<void()> ShowRepeatWindow;                    // part-program run, modal
    std::function<void(double startSeconds)> ShowFunctionPlot; // velocity plot
    std::function<void()> SwitchMcsWcs;
    std::function<void()> SetProbeDia;
    std::function<void(int16_t flag)> SelWorkPlane;
    std::function<void(const std::string& tipText)> ShowProbeTipKeypad; // modeless
    std::function<void()> ShowTaughtSteps;                              // modeless
    // The teach panel (the run-mode panel): teaching on, or off with the
    // save window.
    std::function<void()> TeachPanel;
    // The image window: reticle circles about its cross hair, and the cross
    // hair drawn at a place and angle (pixels, radians).
    std::function<void()> LayoutReticle;
    std::function<void(int16_t x, int16_t y, float angle)> DrawImgCrossLine;
};

// The light controller behind the window's channel levels: opened at the
// load, sent each level, switched off at the end (two-controller type 2).
class LightControllerLink {
public:
    virtual ~LightControllerLink() = default;
    virtual void LC_initial(int16_t controlType) = 0;
    // One level out; false when the controller failed (it has said why).
    virtual bool Send(int16_t controlType, int16_t channel, int16_t level) = 0;
    // A level asked for while the controller is off.
    virtual void Refused(int16_t controlType) = 0;
    virtual void LC_Finish() = 0;
};

// The result log's font and text colour.
struct LogLook {
    QFont font;
    QColor color;
};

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
    // The light controller switched on (1), on and changed while teaching
    // (2) or off (0).
    void SetUseLightControl(int16_t value) { settings_.UseLightControl = value; }
    // The reference sphere's diameter in the unit of the stored lengths
    // (inches after a switch to inch, but on the motorised stage, which
    // keeps millimetres).
    float OrgProbeDimeter() const { return settings_.OrgProbeDimeter; }
    // A new diameter of `mm` millimetres, held in inches when `heldInInch`:
    // taken only within kSphereDiameterRangeMm; false, nothing stored, for
    // any other value.
    bool SetOrgProbeDimeter(double mm, bool heldInInch);
    // A unit switch: the diameter converted into the new unit (inch: from
    // millimetres to inches, else back).
    void ConvertOrgProbeDimeter(bool inch);
    // The decimals of result values, as the system settings choose them.
    void SetDecimals(int16_t decimals) { settings_.Decimals = decimals; }
    // The display switches the configuration puts into effect: element
    // memos in the 3-D view, absolute report values and the curve mode.
    void SetDisplaySwitches(int16_t adMemo, bool setAbs, int16_t curveType) {
        settings_.AdMEMO = adMemo, settings_.SetABS = setAbs, settings_.CurveType = curveType;
    }
    // Captions from the message catalogue; the font from message 2.
    void ApplyStartupTexts();
    // Stops both timers, closes the motion controller, saves the light
    // levels in [LIGHT] and switches the lit channels off.
    void Form_Unload();

    // [SYSTEM] InitialGoHome: 1 offers the index search at start.
    int16_t InitialGoHome() const { return initialGoHome_; }
    const std::string& StartDir() const { return startDir_; }

    // Tolerance switch: 1 on, 0 off; also shown in the status panel "TOL_V".
    void Set_TOL(int16_t value);

    // Captions and enabled states from the model.
    void Redraw();

    // What the rest of the program reads and shows through the window.
    // The measure number's entry, as typed or as the program last set it.
    std::string MeasureNumberText() const;
    void ShowMeasureNumber(const std::string& text);
    // The unit shown is inch ("INCH"; else "mm").
    bool UnitIsInch() const;
    // The probe diameter, the current tip's number and the angle format's
    // caption as the panels show them.
    void ShowProbeDiameter(const std::string& text);
    void ShowProbeTip(const std::string& text);
    void ShowAngleFormat(const std::string& caption);
    // The program-folder panel: the folder (and, in the hidden panel beside
    // it, the folder without its drive) or a run's state; empty clears it.
    void ShowProgramFolder(const std::string& text);
    void ShowProgramFolder(const std::string& folder, const std::string& withoutDrive);
    // The drawn-element counter (Panel3D30) counts one more.
    void CountDrawnElement();
    // The motorised probe head's orientation: label i (0 probe number, 1
    // angle A, 2 angle B), which the head window writes, and their showing
    // once a head is fitted.
    QLabel* ProbeHeadLabel(int i) const;
    void ShowProbeHeadLabels();
    // The element kind offered for a refit ("Line", "Arc", "Point",
    // "Circle"); ElementKindChosen runs when the operator picks one.
    void ShowElementKind(const std::string& kind);
    std::function<void(const std::string& kind)> ElementKindChosen;
    // The result log's back colour.
    void SetLogBackColor(const QColor& color);
    // The delete-last button's click, while the button is enabled.
    void DeleteLastPoint();

    // The polling loop (Timer1) and the motion controller's joystick
    // (Timer2): what runs on their ticks, their intervals (milliseconds),
    // on and off.
    void OnPollingTick(std::function<void()> tick);
    void OnJoystickTick(std::function<void()> tick);
    bool PollingOn() const;
    void SetPolling(bool on);
    void SetPollingInterval(int ms);
    void SetJoystick(bool on);
    void SetJoystickInterval(int ms);

    // Set after a part-program file was opened: the next press of the input,
    // memo or recall button only clears it.
    int16_t RepeatLoaded() const { return repeatLoaded_; }
    void SetRepeatLoaded(int16_t value) { repeatLoaded_ = value; }
    // The motion controller opened with `handle`; the unload closes it with
    // `close`.
    void SetMotionController(int32_t handle, std::function<int32_t(int32_t)> close);

    // What the buttons start in the commands library (set by the application).
    std::function<void(const std::string& code, int16_t hidePanel)> StartCommand;
    std::function<void()> PointInput; // point at the cross line
    std::function<void()> EndCommand; // quit: back to idle
    // A part-program run ends (Quit and Cancel end any run); false: none ran.
    std::function<bool()> EndRun;
    // The quit button also takes the measuring tools off the camera image.
    std::function<void()> EraseImageTools;

    // The other parts' actions behind the buttons and panels; enables the
    // controls that have one.
    void SetServices(WindowServices services);

    void cmdPointInput_Click();
    void cmd3dCal_Click();
    void cmdQuit_Click();
    void cmdMemo_Click();
    void cmdRecall_Click();
    void Command3D1_Click(); // recall without the guard
    void Command3D3_Click(); // element-memory keypad
    void Command3D8_Click(); // part-program run window
    // Commands of other groups: "521" plane alignment, "522" inclined plane,
    // "531" origin, "541" axis alignment, "561"/"562" store/recall the
    // coordinate system, "415" probe calibration, "212" intersection, "291"
    // simple combination, "211" projected intersection, "221" mid-point.
    void StartToolCommand(const std::string& code);
    // The velocity plot, timed from now.
    void Command1_Click();
    // The window became the active one: reticle and cross hair.
    void Form_Activate();

    // The ten function pictures (1..10): a click arms the picture's command
    // quietly, a double click also opens the output-item panel; pressing and
    // releasing swap the pressed and released icons.
    void Picture_Click(int n);
    void Picture_DblClick(int n);
    void Picture_MouseDown(int n);
    void Picture_MouseUp(int n);
    // Folder of the pictures' icon files (the program folder by default).
    std::string IconFolder;

    // What the number keypad is for (1 measure number, 4 element memory).
    int16_t NoInputMode = 0;
    int16_t CroseLineXPosi = 320, CroseLineYPosi = 240;
    float CrossAngle = 0;
    std::function<double()> SecondsSinceMidnight; // replaceable clock

    // Channel levels of the light controller (channel n at [n-1]). With a
    // controller link a level goes out while the controller is on and is
    // kept for the channels of its type; without one every level set is
    // remembered.
    const std::array<int16_t, 6>& LightLevels() const { return LightControl; }
    void LC_Control(int16_t channel, int16_t level);
    // A level a part-program line sets, kept for channel 1..6 whether or
    // not it goes out.
    void KeepLightLevel(int16_t channel, int16_t level);
    void LC_Finish();
    LightControllerLink* Lights = nullptr;

    // The unit switch (Unit and Panel3D21): converts the stored lengths and
    // the formats; see UnitSwitch.h.
    void Unit_Click();
    // The result log changed: cut above its limit, print button follows.
    void Text1_Change();
    // Prints the log (the selection when there is one); into `pdfFile`
    // when given or when the system has no printer.
    bool Command3D13_Click(const std::string& pdfFile = {});
    // Prints `text` on the printer, or without one into a new PDF beside the
    // earlier printouts (PrintPdfFile) and says where; `pdfFile` forces a file.
    bool PrintOut(const std::string& text, const std::string& pdfFile);
    // Ends the printer document of the result lines: the lines printed since
    // it began go out as one job.
    void EndPrintDoc();
    // Enter in the command entry.
    void Text2_Enter();
    // Clicks of the switch panels.
    void Panel3D16_Click(); // point input
    void Panel3D4_Click();  // printing
    void Panel3D24_Click(); // tolerance heading
    void Panel3D29_Click(); // retry of a part-program step
    void Panel3D25_Click(); // angle format: D.M.S. <-> decimal degrees
    void Panel3D22_Click(); // measure number keypad
    void Panel3D23_Click(); // machine <-> work coordinates
    void Panel3D26_Click(); // probe diameter
    void Panel3D27_Click(); // probe tip keypad
    void Panel3D28_Click(); // working plane
    void Panel3D18_Click(); // taught steps (not in normal mode)
    // The end of the measuring mode for other windows (the image freeze):
    // back to idle, the tools drawn on the image stay.
    void Pub_cmdQuit_Click();
    // Right button on the log: back colour, then font and text colour; a
    // cancel ends the choice. The two dialogs are replaceable (nullopt =
    // cancelled); without them the colour dialog and the font dialog with
    // its text colour show.
    void Text1_RightClick();
    // Double click on the log: the output-item panel, modal.
    void Text1_DblClick();
    std::function<std::optional<QColor>(const QColor&)> ChooseColor;
    std::function<std::optional<LogLook>(const LogLook&)> ChooseFont;

    // Set by the application: the neighbours of the unit switch, the
    // part-program line runner, the retry state.
    counters::CounterWindowHooks* UnitHooks = nullptr;
    UnitSwitchHost* UnitHost = nullptr;
    RepeatLineRunner* LineRunner = nullptr;
    std::function<RetryState*()> Retry;
    std::string PrintPdfFile; // where the printout goes without a printer

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's own controls and state.
    QLabel* pnlPointCount = nullptr;
    QLabel* pnlNonLimitPointCount = nullptr;
    QLabel* lblPointCount = nullptr;
    QLabel* Unit = nullptr;             // "mm" or "INCH"
    QTextEdit* Text1 = nullptr;         // result log
    QLineEdit* Text2 = nullptr;         // command entry
    QPushButton* Command3D13 = nullptr; // prints the result log
    QPushButton* cmdPointInput = nullptr;
    QPushButton* cmdRecall = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdMemo = nullptr;
    QPushButton* cmd3dCal = nullptr;
    QPushButton* cmdQuit = nullptr;
    QPushButton* Command3D4 = nullptr;       // delete last point
    std::array<QPushButton*, 10> Pictures{}; // Picture1..Picture10
    QLabel* Panel3D29 = nullptr;             // program folder
    QLabel* Panel3D37 = nullptr;             // program folder without its drive
    QLabel* Panel3D12 = nullptr;             // name of the current command
    QLabel* Panel3D17 = nullptr;             // point-input switch
    QLabel* pnlProbeDimeter = nullptr;
    QLabel* Panel3D5 = nullptr;  // printing: message 451 on, 389 off
    QLabel* Panel3D35 = nullptr; // tolerance mode "ON" / "OFF"
    QLineEdit* txtMNo = nullptr;
    QComboBox* cboEleType = nullptr;
    QLabel* Panel3D2 = nullptr;  // run mode: message 396 in normal measuring
    QLabel* Panel3D32 = nullptr; // number of the current probe tip
    QTimer* Timer1 = nullptr;    // polling loop
    QTimer* Timer2 = nullptr;    // joystick of the motion controller
    // The motion controller's handle (-1: not open) and its close.
    int32_t GalilHandle = -1;
    int32_t GalilRC = 0;
    std::function<int32_t(int32_t)> DMCClose;
    double PlotStartTime = 0; // seconds since midnight
    std::array<int16_t, 6> LightControl{};

    // The window's controls, built in the order they take the focus.
    QLabel* NewPanel(const char* name, const QString& text);
    QPushButton* NewButton(const char* name, const QString& text);
    void BuildCountControls();
    void LayOutCountArea(QGridLayout& grid);
    QLayout* BuildFunctionArea();
    QWidget* BuildProbeTipFrame();
    void WatchClickPanels();
    void ConnectButtons();
    QPushButton* Button(const char* name) const;
    void TakePoint();
    bool GuardRepeatLoaded();
    void EnableServedControls();
    void SetPictureIcon(int n, const std::string& file);
    void SetMeasuringPointer(bool busy);
    WindowServices services_;
    MeasuringSettings settings_;
    shell::StatusBarModel& bar_;
    std::string iniFile_;
    CommandCycle* cycle_ = nullptr;
    int16_t initialGoHome_ = 0;
    std::string startDir_;
    int16_t repeatLoaded_ = 0;
};

} // namespace measuring
