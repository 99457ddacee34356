#pragma once
// The application object: owns the shared state objects and the windows of
// every subsystem, and implements what the main window needs of them.
#include <QPointer>
#include <memory>
#include <string>

#include "shell/MainWindowHost.h"
#include "shell/ShellServices.h"
#include "shell/ShellState.h"
#include "shell/StartUp.h"
#include "shell/StatusStore.h"

#include "app/ReportLink.h"
#include "commands/CircleGroup.h"
#include "commands/EdgeGroup.h"
#include "commands/FinishTable.h"
#include "commands/SurfaceGroup.h"
#include "config/frmVECONFIG.h"
#include "config/frmVESYSST.h"
#include "counters/CounterRuntime.h"
#include "counters/CounterWindowHooks.h"
#include "counters/PollingTick.h"
#include "counters/frmCounter.h"
#include "counters/frmSimulator.h"
#include "dialogs/frmExcelSet.h"
#include "dialogs/frmVEMEASU.h"
#include "image/frmIMAGE.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "measuring/UnitSwitch.h"
#include "measuring/frmVEMM.h"
#include "optics/frmSet.h"
#include "partprogram/frmVELNDATA.h"
#include "quickpanel/frmVEQUICK.h"
#include "report/SpreadsheetBook.h"
#include "resultdoc/frmEdit.h"
#include "shell/CommandMenus.h"
#include "shell/MainCommands.h"
#include "view3d/Dx7Canvas.h"

class QWidget;

namespace platform {
class UserPrompt;
}
namespace shell {
class MDIFormType;
}
namespace app {

class Application;

// What the counter windows and the unit switch touch of the other windows:
// the option mirrors (they convert nothing), the probe diameters that a unit
// switch converts, the decimals setting and the measuring window's panels.
class AppCounterHooks : public counters::CounterWindowHooks {
public:
    explicit AppCounterHooks(Application& app) : app_(app) {}
    void SelectSystemUnitOption(bool inch) override;
    void SelectSystemAngleOption(bool dms) override;
    int16_t Decimals() const override;
    float* ProbeDia() override;
    float* OrgProbeDimeter() override;
    void ClearCommandPanels() override;

private:
    Application& app_;
};

class Application : public shell::MainWindowHost,
                    public shell::IndexSearchSteps,
                    public measuring::MeasuringHost,
                    public shell::CommandStarts,
                    public shell::TeachCommandHost,
                    public commands::EdgeGroupHost,
                    public commands::SurfaceGroupHost {
public:
    explicit Application(platform::UserPrompt& ui);
    ~Application() override;

    // Creates the main window and runs its load step (the child windows come
    // up inside it); the window is not shown yet.
    shell::MDIFormType& CreateMainWindow(int versionMajor, int versionMinor);
    // Offers the index search on a motorised stage (start-up's last step).
    void OfferIndexSearch();

    shell::ShellState& State() { return state_; }
    shell::StatusBarModel& StatusBar() { return statusBar_; }
    shell::MDIFormType* MainWindow() { return main_.get(); }
    measuring::frmVEMM* MeasuringWindow() { return vemm_; }
    image::frmIMAGE* ImageWindow() { return image_; }
    resultdoc::frmEdit* ResultDocument() { return edit_; }
    counters::frmCounter* CounterWindow() { return counter_; }
    counters::CounterRuntime& Counters() { return counters_; }
    kernel::KernelState& Kernel() { return kernel_; }
    measuring::CommandCycle& Cycle() { return *cycle_; }
    // One tick of the polling loop (the measuring window's first timer).
    void PollOnce();
    // The window of the simulated machine, where a person moves the stage.
    void ShowSimulatorWindow();
    // Set when EndProgram ran.
    bool ProgramEnded() const { return ended_; }

    // --- shell::ExitSteps
    std::string RunMode() override;
    std::string LinearCard() override;
    int16_t BCardType() override;
    int16_t GalilDMC() override;
    bool IsCommOpen(int port) override;
    void SendGalilCmd(const std::string& command) override;
    void UnloadResultDocument() override;
    void UnloadImageWindow() override;
    void UnloadCounterWindow() override;
    void CloseLsiCard() override;
    void UnloadView3D() override;
    void UnloadMeasuringWindow() override;
    void UnloadQuickPanel() override;
    void RestoreStartFolder() override;
    void CloseComm(int port) override;
    void EndProgram() override;

    // --- shell::StatusPanelServices
    int16_t ProbeType() override;
    void SelProbeTip(int16_t flag) override;
    void ShowProbeHeadWindow() override;
    int16_t AutoZoom() override;
    void ShowLensList() override;
    void ShowMeasuNoKeypad() override;
    void SelWorkPlane(int16_t flag) override;
    int16_t Get_TOL() override;
    void Set_TOL(int16_t value) override;
    void ShowResultLayout(int16_t resultViewType) override;
    int32_t TaughtLineCount() override;
    int16_t EdgeGroupCount() override;
    int16_t RepeatLineNo() override;
    void SetRepeatStopFlag(int16_t value) override;
    void RunRepeatLine(const std::string& line) override;
    void EndTeachAndReplay() override;
    void ShowTaughtSteps() override;
    void SetCircleReticle(int16_t diameter) override;
    void SetImageMeasyType(int16_t type) override;
    void ShowCrossLines() override;
    void PlaceCrossLines(int16_t x, int16_t y) override;
    void SetArrowPointer() override;
    void EnableQuickButton37(bool enabled) override;

    // --- shell::MainWindowHost
    void CreateImageWindow() override;
    void ShowImageWindow() override;
    void ShowQuickPanel() override;
    void ShowMeasuringWindow() override;
    void ShowCounterWindow() override;
    void HideResultWindow() override;
    void ShowResultDocument() override;
    void ShowEdgeOffsetFrame(bool visible) override;
    std::string StartDir() override;
    void SetFolderPanels(const std::string& appPath, const std::string& appPathNoDrive) override;
    void StartNewDrawing() override;
    void GreetProbeHead() override;
    int16_t UCardType() override;
    void SwitchOffPassedZeroClear() override;
    void ShowConfig() override;
    void ShowSystemSettings() override;
    void ShowExcelOrientation() override;

    // --- measuring::MeasuringHost
    void ZoomAll() override;
    void WaitApproachPoint(kernel::ElemRecord& slot) override;
    void ReportMeasuResult(int16_t mode) override;
    void OpenResultBlock(int16_t ringNo, int32_t measureNo, const std::string& code) override;
    void MarkProbedResult(float x, float y) override;
    void EnableToolCalculate() override { EnableQuickButton37(true); }
    // The output-item panel with the ticks the arming code set.
    void ShowMeasuPanel() override;
    dialogs::frmVEMEASU* MeasuPanel() { return measu_; }
    void AutoRecognize() override;
    // The measuring window's quit: the command, the point counts and the
    // image-tool state back to idle.
    void EndMeasuringMode();
    // What the last automatic recognition started from (the refit reads it).
    commands::AutoRecogState& AutoRecog() { return autoRecog_; }

    // --- commands::SurfaceGroupHost
    void MarkResultProbed() override;
    void SetResultExtraValues(const std::vector<float>& values) override;
    ReportLink& Reports() { return *report_; }
    // The workbook behind the "Excel" button.
    report::SpreadsheetBook* Spreadsheet() { return book_.get(); }

    // --- shell::CommandStarts
    bool StartCommand(const std::string& code, int16_t hidePanel) override;

    // --- shell::TeachCommandHost
    void MotionPosition(float& x, float& y, float& z) override;
    std::string ArcPositionText(float x, float y, float z) override;
    int32_t RemainingPoints() override;
    int16_t MeasuPtCount() override;
    std::string CurMeasuCode() override;
    void AppendTaught(const std::string& line) override;
    std::vector<std::string> HeldLines() override;
    void AppendHeld(const std::string& line) override;
    void RemoveLastHeld() override;
    void ClearHeld() override;
    void NewGraph() override;

    // --- shell::IndexSearchSteps
    void RunHomeSearch() override;
    void EnableMeasuringTimers() override;
    void WaitForHome() override;

private:
    // Puts `w` into the main window's frame at `geometry` and shows it.
    void ShowChild(QWidget* w, const QRect& geometry);
    void UnloadChild(QWidget* w);

    platform::UserPrompt& ui_;
    shell::MessageText msg_;
    shell::ShellState state_;
    shell::StatusBarModel statusBar_;
    kernel::KernelState kernel_;
    counters::CounterRuntime counters_;
    friend class AppCounterHooks;
    AppCounterHooks counterHooks_{*this};
    // The command cycle: the measuring window's model and dispatcher.
    commands::CommandFinishTable finishTable_;
    commands::AutoRecogState autoRecog_;
    std::unique_ptr<measuring::CommandCycle> cycle_;
    // The result report and the result document it writes.
    std::unique_ptr<ReportLink> report_;
    std::unique_ptr<counters::frmSimulator> simulator_;
    std::unique_ptr<shell::MDIFormType> main_;

    // Child windows; QPointer because closing a frame deletes its window.
    QPointer<image::frmIMAGE> image_;
    QPointer<quickpanel::frmVEQUICK> quick_;
    QPointer<measuring::frmVEMM> vemm_;
    QPointer<dialogs::frmVEMEASU> measu_;
    QPointer<counters::frmCounter> counter_;
    QPointer<resultdoc::frmRESULT> result_;
    QPointer<resultdoc::frmEdit> edit_;
    QPointer<view3d::Dx7Canvas> canvas_;
    QPointer<partprogram::frmVELNDATA> steps_;
    QPointer<optics::frmSet> edgeSet_;
    QPointer<config::frmVECONFIG> config_;
    QPointer<config::frmVESYSST> sysSettings_;
    QPointer<dialogs::frmExcelSet> excelSet_;
    int16_t repeatLineNo_ = 0;
    bool ended_ = false;
    // The workbook of the spreadsheet link and the command entry's runner.
    std::unique_ptr<report::SpreadsheetBook> book_;
    std::unique_ptr<measuring::RepeatLineRunner> lineRunner_;
    // Element memory, opened on the first store.
    std::unique_ptr<kernel::ElementMemory> memo_;
    std::unique_ptr<kernel::ElemMemoHost> memoHost_;
    std::unique_ptr<measuring::UnitSwitchHost> unitHost_;
    // The number keypad in its mode (1 measure number, 4 element memory).
    void ShowNumberKeypad(int16_t noInputMode);
    bool SaveElemToMemo();
    void ShowFunctionPlot(double startSeconds);
    // The output-item panel, modeless from the starts, modal from the log.
    void ShowMeasuPanelAs(Qt::WindowModality modality);
    void WireMeasuringButtons();
    void WireMeasuringPeriphery();
};

} // namespace app
