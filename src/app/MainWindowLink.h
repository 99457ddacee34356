/*
 * Joins the main window to the rest of the program through one object that carries both the
 * shell's host interface and the seam the other subsystems call. The calls come in as overrides
 * and have the shared AppParts and the seam references to work with. Most seams are given at
 * construction, but four are filled in afterwards by Bind, so Bind has to run before a call that
 * needs one of them. The object owns none of the subsystems it is given.
 */
#pragma once
// What the main window needs of the other subsystems: the child windows of
// its load step, its status panels' actions and the steps of the program's
// end.
#include "app/LateSeam.h"
#include "app/seams/AutoToolsSeam.h"
#include "app/seams/CoordSeam.h"
#include "app/seams/ImageSeam.h"
#include "app/seams/LightsSeam.h"
#include "app/seams/MainWindowSeam.h"
#include "app/seams/MeasuringSeam.h"
#include "app/seams/OpticsSeam.h"
#include "app/seams/ProbeHeadSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/QuickPanelSeam.h"
#include "app/seams/ReaderSeam.h"
#include "app/seams/ReportSeam.h"
#include "app/seams/View3DSeam.h"
#include "config/ConfigHost.h"
#include "counters/CounterWindowHooks.h"
#include "shell/MainWindowHost.h"

namespace app {

// A forward declaration is enough here, because the class keeps only a reference to AppParts.
struct AppParts;

// Copying this object would copy references, not subsystems, and it cannot be assigned. Whatever
// is passed to the constructor has to outlive it.
class MainWindowLink : public shell::MainWindowHost, public MainWindowSeam {
public:
    MainWindowLink(AppParts& parts, counters::CounterWindowHooks& counterHooks, ImageSeam& image,
                   config::ConfigHost& config, OpticsSeam& optics, ProgramSeam& program,
                   View3DSeam& view3d, CoordSeam& coord, ReportSeam& report, LightsSeam& lights,
                   ProbeHeadSeam& probeHead);
    // The counter reader, the measuring window, the quick panel and the
    // automatic tools, which call the main window too.
    void Bind(ReaderSeam& reader, MeasuringSeam& measuring, QuickPanelSeam& quick,
              AutoToolsSeam& autoTools) {
        // The four late slots are filled in one call, so none of them stays unset once Bind has
        // returned.
        reader_.Bind(reader);
        measuring_.Bind(measuring);
        quickLink_.Bind(quick);
        autoTools_.Bind(autoTools);
    }
    // One tick of the polling loop (the measuring window's first timer).
    void PollOnce() override;

    // --- shell::ExitSteps
    shell::RunMode RunMode() override;
    std::string LinearCard() override;
    int16_t BCardType() override;
    int16_t GalilDMC() override;
    bool IsCommOpen(int port) override;
    void SendGalilCmd(const std::string& command) override;
    void UnloadResultDocument() override;
    void UnloadImageWindow() override;
    void UnloadCounterWindow() override;
    void CloseLsiCard() override;
    void CloseCa220Card() override;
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
    // LineRunner in MeasuringLink.cpp reads and writes AppParts::repeatLineNo directly and does
    // not pass through this call.
    int16_t RepeatLineNo() override;
    void SetRepeatStopFlag(int16_t value) override;
    // LineRunner hands the command entry's lines to the panel services through this call.
    void RunRepeatLine(const std::string& line) override;
    void EndTeachAndReplay() override;
    void ShowTaughtSteps() override;
    void SetCircleReticle(int16_t diameter) override;
    void SetImageMeasyType(int16_t type) override;
    void ShowCrossLines() override;
    // The measuring window's DrawImgCrossLine service also ends in this panel call. It passes x
    // and y on and drops its third, float argument.
    void PlaceCrossLines(int16_t x, int16_t y) override;
    void SetArrowPointer() override;
    // This is one of two calculate keys. MeasuringLink::EnableToolCalculate enables this one and
    // button 29 of the automatic tools together, because a replayed tool takes both away; enabling
    // one alone would leave the other dead.
    void EnableQuickButton37(bool enabled) override;

    // --- shell::MainWindowHost
    void CreateImageWindow() override;
    void ShowImageWindow() override;
    void ShowQuickPanel() override;
    void ShowMeasuringWindow() override;
    void ShowCounterWindow() override;
    void HideResultWindow() override;
    void ShowResultWindow() override;
    void ShowResultDocument() override;
    void ShowEdgeOffsetFrame(bool visible) override;
    void ShowPixelsWindow() override;
    void StartScaleCalibration() override;
    void ShowLensListReadOnly() override;
    std::string StartDir() override;
    void SetFolderPanels(const std::string& appPath, const std::string& appPathNoDrive) override;
    void StartNewDrawing() override;
    bool OfferResultSave() override;
    void ResultNodeCommand(const std::string& item) override;
    void GreetProbeHead() override;
    int16_t UCardType() override;
    void SwitchOffPassedZeroClear() override;
    void ZeroSetAxis(int axis) override;
    void ShowConfig() override;
    void ShowSystemSettings() override;
    void ShowExcelOrientation() override;
    void SendFBoxReset() override;

private:
    AppParts& p_;
    counters::CounterWindowHooks& counterHooks_;
    // Members are initialised in the order declared here, whatever order the constructor's list
    // has. The LateSeam members start without a target and get it from Bind.
    LateSeam<ReaderSeam> reader_;
    ImageSeam& image_;
    config::ConfigHost& config_;
    LateSeam<MeasuringSeam> measuring_;
    OpticsSeam& optics_;
    LateSeam<QuickPanelSeam> quickLink_;
    LateSeam<AutoToolsSeam> autoTools_;
    ProgramSeam& program_;
    View3DSeam& view3d_;
    CoordSeam& coord_;
    ReportSeam& report_;
    LightsSeam& lights_;
    ProbeHeadSeam& probeHead_;
};

} // namespace app
