#pragma once
#include <QPointer>

#include "focus/FocusMeasure.h"
#include "optics/frmFocus.h"
// The automatic image tools in the program: their host over the image
// window, the command cycle, the taught-steps list and the simulated camera,
// and their seams into the polling tick (a trigger runs or calculates the
// armed tool), the quick panel's run and calculate buttons and the menus'
// clearing of the tool mode.
#include <memory>
#include <optional>
#include <utility>

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app/LateSeam.h"
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/ImageSeam.h"
#include "app/seams/LightsSeam.h"
#include "app/seams/MotionSeam.h"
#include "app/seams/OpticsSeam.h"
#include "app/seams/View3DSeam.h"
#include "autotools/AutoTools.h"
#include "measuring/CommandCycle.h"

namespace marks {
class frmAFSelCalType;
class frmShowProjectile;
} // namespace marks

namespace shell {
class TeachCommandHost;
class MDIFormType;
} // namespace shell

struct AppReach;
namespace app {

struct AppParts;

class AutoToolsLink : public autotools::AutoToolsHost,
                      public measuring::ToolHandOver,
                      public AutoToolsSeam {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    AutoToolsLink(AppParts& parts, ImageSeam& image, OpticsSeam& optics, MotionSeam& motion,
                  LightsSeam& lights, View3DSeam& view3d);
    // The teaching commands, which call the tools too.
    void Bind(shell::TeachCommandHost& teach) { teach_.Bind(teach); }
    ~AutoToolsLink() override;

    // Once the command cycle exists.
    void Create();
    // The main window's items of the tools (the screen calibration).
    void WireMenus(shell::MDIFormType& main);
    // Image > Screen Calibration: the rescaling check armed, the quick
    // panel's run and calculate keys held until it is left.
    void StartScreenCalibration();
    autotools::AutoTools* Engine() override { return tools_.get(); }
    // Image > Concentric Circle Gauge: the number of rings asked, then the
    // ring table; its OK leads through the magnifications.
    void mnuGuageConcircle_Click();
    // A tool command from the quick panel, a double click or the tick.
    void AutoToolsSub(int16_t command) override;
    // Quick-panel buttons 36 and 28: one pass; with `groupCheck` (36) also
    // the calculation once the groups fill the buffer's table.
    void RunButton(bool groupCheck = true) override;
    void ClearAutoTools() override;
    void ClearfrmVELNTempList() override;

    // --- part-program replay
    // One tool line of a replayed program: a taught record ("[LI ...]",
    // "[BX ...]", "[CI ...]", "[AR ...]", "[PA ...]", "[OB ...]", "[DR ...]",
    // "[PT ...]") or a focus line ("G02 ..."). `calType` 0 places the tool at
    // the work positions it holds and calculates it at once; 1 places it
    // about the replay reference and leaves the run to the operator. False,
    // with the reason shown, when the record or its run failed.
    bool AutoToolsReplay(const std::string& line, int16_t calType) override;
    // The replay reference a re-centred record is placed about: the centre
    // (machine coordinates) and the margin of the record's move line.
    void SetReplayReference(float x, float y, float z, float r) override;
    // The auto focus on the image window's focus window: Z swept through the
    // motion controller and left where the picture is sharpest. False, with
    // the reason shown, when there is no motorised Z or live picture, or no
    // sharp place was found (Z then stands where it started). The focus
    // record "G02" and the main window's Auto Focus run it.
    bool AutoFocus() override;
    // The quick panel's focus button on the motion controller's stage: the
    // rating of the picture asked first (Cancel drops the focus run), then
    // the main window's auto focus.
    void FocusButton() override;
    // The sweep settings a replayed focus record brings (the method, the
    // coarse and fine speeds and distances); the next sweep and the next
    // taught focus record use them.
    void SetFocusSweep(int16_t method, int16_t speed, int16_t fineSpeed, float dist,
                       float fineDist) override;
    // Focus between two Z limits the operator types, on the serial motion
    // box: Z runs between them while `read` rates the focus window, the
    // limits close in on the sharp place and Z ends there; the outcome is
    // said in a message. Nothing moves when a limit typed is no number.
    void FocusBetweenLimits(const std::function<double()>& read,
                            focus::FocusReadingState& s) override;
    // The focus window's corners into [SYSTEM] FocusX1 .. FocusY2.
    void SaveFocusArea() override;
    // Tool command 12 opens the focus indicator window (true: handled); any
    // other command while the image window's focus indicator runs stops it
    // and closes that window first.
    bool FocusCommand(int16_t command) override;
    // The focus indicator window: shown, its sampling on, and the focus
    // window analysed and measured.
    void OpenFocusIndicator();
    // The focus value of a rectangle of the live picture (clipped to it).
    float LiveFocusValue(int left, int top, int w, int h);
    int16_t GroupCount() const override;
    // A tool command or a replayed record is running (its messages may let
    // the run's timer in meanwhile).
    bool Busy() const override { return busy_ > 0; }

    // --- measuring::ToolHandOver
    int32_t AutoToolKind() const override;
    bool ToolCalculationPending() const override;
    void PassTriggerToTool() override;

    // --- autotools::AutoToolsHost
    void ShowMessage(int16_t number, bool info) override;
    void StartCommand(const std::string& code) override;
    void EndMeasuCmd() override;
    void SetFixedPointCount(bool fixed) override;
    void StagePosition(float& x, float& y, float& z) override;
    autotools::RunState RunMode() override;
    void AppendTaught(const std::string& line) override;
    void ClearTaught() override;
    std::vector<std::string> TaughtLightSteps(bool anyOn) override;
    std::string PendingZoomLine() override;
    void ResetToolButtons() override;
    autotools::ImageCalibration Calibration() override;
    int16_t ScaleNo() override;
    autotools::ToolSettings Settings() override;
    std::unique_ptr<imagetools::GraySource> GrabFrame() override;
    int16_t GrabCard() override;
    imagetools::ToolSet& Tools() override;
    imagetools::DrawSurface& Surface() override;
    void Repaint() override;
    std::string IniFile() override;
    char DecimalMark() override;
    int16_t& RepeatStopFlag() override;
    void SetRepeatStop(int16_t value) override { repeatStop_ = value; }
    void MachToWork(float& x, float& y, float& z) override;
    void SetAutoToolKind(int32_t kind) override;
    void ShowError(const std::string& description) override;
    int16_t CalibrationCircleRuns() override;
    bool RescaleTableUsable() override;
    double RescaleFactorAt(double x, double y) override;
    int32_t RescaleCount() override;
    double AddRescaleCircle(double cx, double cy, double radius) override;
    void SaveRescaleTable() override;
    void EnterCalibrationMode() override;
    void EnterScaleCheckMode() override;
    void Beep() override;
    void EnableQuickButton(int index, bool enabled) override;
    void SetTimeTools(bool enabled) override;
    void ShowDirection(int index) override;
    void SetStatus(const std::string& key, const std::string& text) override;
    void AutoFocusCal() override;
    float ImageMeasureZ() override;
    void StartArcCircleVariant() override;
    void ChangeToPick() override;
    void ShowCrossLines() override;
    void ClearTools() override;
    void SetFocusWindow(float x1, float y1, float x2, float y2) override;
    bool AskSilhouetteThreshold(imagetools::Silhouette& region, bool& white) override;
    void StoreImageElements(const std::vector<autotools::ToolSegment>& lines,
                            const std::vector<autotools::ToolArc>& arcs, float x, float y,
                            float z) override;

private:
    bool QuickEnabled(int index) const;
    // The magnifications of the lens table, in its order.
    std::vector<std::string> MagnificationNames();
    void ShowScaleConcentric();

    AppParts& p_;
    ImageSeam& image_;
    LateSeam<shell::TeachCommandHost> teach_;
    OpticsSeam& optics_;
    MotionSeam& motion_;
    LightsSeam& lights_;
    View3DSeam& view3d_;
    // Simulated seconds between the auto focus's frames: the machine's time
    // stands during each jog and goes on by this much at each frame (0:
    // the time runs as it does).
    double framePace_ = 0;
    int32_t afCalType_ = 0; // the focus method of the last focus record
    QPointer<optics::frmFocus> focusWin_;
    std::vector<float> focusCells_; // the focus window's gray values
    // The analysis of the focus window and the start of the window's run.
    void FocusCicle();
    std::unique_ptr<autotools::AutoTools> tools_;
    int busy_ = 0;
    QTimer timeTools_;
    QPointer<QLabel> direction_; // the direction arrow over the image
    autotools::GaugeCalibration gauge_;
    // The command cycle's listener while the screen calibration is armed,
    // and the run and calculate keys' states from before it.
    std::optional<int> screenCheckWatch_;
    std::pair<bool, bool> heldKeys_;
    void GiveBackQuickKeys();
    int16_t numberOfConcircles_ = 0;
    QPointer<QWidget> gaugeTable_, scaleConcentric_; // the gauge dialogs while shown
    QPointer<marks::frmAFSelCalType> afSel_;         // the rating choice while loaded
    QPointer<marks::frmShowProjectile> preview_;     // kept: the chosen colour stays
    // The focus method of a focus run from the rating choice and the lens.
    int16_t ChosenFocusMethod();
    // Stand-ins while the image window is not there.
    imagetools::ToolSet noTools_;
    QImage noLayer_{640, 480, QImage::Format_RGB32};
    imagetools::DrawSurface noSurface_{&noLayer_};
    // The stop of a replay the run panel sets and the trims and fits take.
    int16_t repeatStop_ = 0;
};

} // namespace app
