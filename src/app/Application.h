#pragma once
// The application object: owns the shared state objects, the windows of
// every subsystem and the link objects that connect the subsystems; each
// link object implements one seam between them.
#include <memory>
#include <string>

#include "app/AppParts.h"
#include "app/AutoToolsLink.h"
#include "app/CncLink.h"
#include "app/CounterLink.h"
#include "app/DevCurveLink.h"
#include "app/DxfLink.h"
#include "app/ImageLink.h"
#include "app/IndexSearchLink.h"
#include "app/KeyinLink.h"
#include "app/LightsLink.h"
#include "app/MainWindowLink.h"
#include "app/MeasuringLink.h"
#include "app/MotionLink.h"
#include "app/OpticsLink.h"
#include "app/ProbeHeadLink.h"
#include "app/ProgramLink.h"
#include "app/QuickPanelLink.h"
#include "app/RecallEditLink.h"
#include "app/ReportLink.h"
#include "app/SaveFailures.h"
#include "app/TeachLink.h"
#include "app/View3DLink.h"
#include "counters/frmSimulator.h"

namespace platform {
class UserPrompt;
}
namespace shell {
class MDIFormType;
}
namespace app {

class Application {
public:
    explicit Application(platform::UserPrompt& ui);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the main window and runs its load step (the child windows come
    // up inside it); the window is not shown yet.
    shell::MDIFormType& CreateMainWindow(int versionMajor, int versionMinor);
    // The same in two halves, for a start that shows the frame first: the
    // frame with its menus, bars and settings, then its child windows and the
    // commands wired to them.
    shell::MDIFormType& CreateFrame(int versionMajor, int versionMinor);
    void LoadChildWindows();
    // Offers the index search on a motorised stage (start-up's last step).
    void OfferIndexSearch();
    // The window of the simulated machine, where a person moves the stage.
    void ShowSimulatorWindow();
    // One tick of the polling loop (the measuring window's first timer).
    void PollOnce() { mainLink_.PollOnce(); }
    // Set when EndProgram ran.
    bool ProgramEnded() const { return p_.ended; }
    // A command started by its code, as the menus start it.
    bool StartCommand(const std::string& code, int16_t hidePanel) {
        return commandLink_.StartCommand(code, hidePanel);
    }

    shell::ShellState& State() { return p_.state; }
    shell::StatusBarModel& StatusBar() { return p_.statusBar; }
    shell::MDIFormType* MainWindow() { return main_.get(); }
    measuring::frmVEMM* MeasuringWindow() { return p_.w.vemm; }
    image::frmIMAGE* ImageWindow() { return p_.w.image; }
    resultdoc::frmEdit* ResultDocument() { return p_.w.edit; }
    counters::frmCounter* CounterWindow() { return p_.w.counter; }
    dialogs::frmVEMEASU* MeasuPanel() { return p_.w.measu; }
    counters::frmSimulator* SimulatorWindow() { return simulator_; }
    ReaderLink& Reader() { return readerLink_; }
    counters::CounterRuntime& Counters() { return p_.counters; }
    kernel::KernelState& Kernel() { return p_.kernel; }
    // The shared state of every link.
    AppParts& Parts() { return p_; }
    measuring::CommandCycle& Cycle() { return *p_.cycle; }
    ReportLink& Reports() { return *p_.report; }
    MeasuringLink& Measuring() { return measuringLink_; }
    View3DLink& View3D() { return view3dLink_; }
    ImageLink& Image() { return imageLink_; }
    ProgramLink& Program() { return programLink_; }
    RecallEditLink& RecallEdit() { return recallEditLink_; }
    AutoToolsLink& AutoTools() { return autoToolsLink_; }
    MotionLink& Motion() { return motionLink_; }
    OpticsLink& Optics() { return opticsLink_; }
    DevCurveLink& DevCurve() { return devCurveLink_; }
    LightsLink& Lights() { return lightsLink_; }
    CncLink& Cnc() { return cncLink_; }
    ProbeHeadLink& ProbeHead() { return probeHeadLink_; }
    QuickPanelLink& QuickPanel() { return quickLink_; }
    DxfLink& Dxf() { return dxfLink_; }
    // The workbook behind the "Excel" button.
    report::SpreadsheetBook* Spreadsheet() { return p_.book.get(); }

private:
    AppParts p_;
    // Failed settings writes told to the operator.
    SaveFailures saveFailures_{p_.ui, p_.msg, p_.state.AppTitle};
    CounterLink counterLink_{p_};
    ReaderLink readerLink_{p_};
    ImageLink imageLink_{p_};
    OpticsLink opticsLink_{p_, imageLink_};
    MainWindowLink mainLink_{p_, counterLink_, readerLink_, imageLink_};
    MeasuringLink measuringLink_{p_, mainLink_, counterLink_};
    ProgramLink programLink_{p_, mainLink_, measuringLink_};
    TeachLink teachLink_{p_, mainLink_};
    CommandStartLink commandLink_{p_, measuringLink_};
    AutoToolsLink autoToolsLink_{p_, imageLink_, teachLink_};
    IndexSearchLink indexLink_{p_};
    MotionLink motionLink_{p_, mainLink_};
    View3DLink view3dLink_{p_, [this] { return measuringLink_.Memory(); }};
    KeyinLink keyinLink_{p_};
    RecallEditLink recallEditLink_{p_, [this] { return measuringLink_.Memory(); }};
    DevCurveLink devCurveLink_{p_};
    LightsLink lightsLink_{p_, imageLink_};
    CncLink cncLink_{p_};
    ProbeHeadLink probeHeadLink_{p_};
    QuickPanelLink quickLink_{p_, programLink_, motionLink_};
    DxfLink dxfLink_{p_};
    // In a strip docked below the child windows; owned by the main window.
    QPointer<counters::frmSimulator> simulator_;
    std::unique_ptr<shell::MDIFormType> main_;
};

} // namespace app
