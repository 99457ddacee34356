#pragma once
// The application object: owns the shared state objects, the windows of
// every subsystem and the link objects that connect the subsystems; each
// link object implements one seam between them.
#include <memory>
#include <string>

#include "app/AppParts.h"
#include "app/AutoToolsLink.h"
#include "app/CncLink.h"
#include "app/ConfigLink.h"
#include "app/CoordLink.h"
#include "app/CounterLink.h"
#include "app/CurveCaptureLink.h"
#include "app/CurvePointLink.h"
#include "app/DevCurveLink.h"
#include "app/DxfLink.h"
#include "app/EdgeGroupLink.h"
#include "app/ElemMemoLink.h"
#include "app/ImageLink.h"
#include "app/IndexSearchLink.h"
#include "app/KeyinLink.h"
#include "app/LightsLink.h"
#include "app/MainWindowLink.h"
#include "app/MarksLink.h"
#include "app/MeasuringLink.h"
#include "app/MotionLink.h"
#include "app/OcardSetLink.h"
#include "app/OpticsLink.h"
#include "app/ProbeHeadLink.h"
#include "app/ProgramLink.h"
#include "app/QuickPanelLink.h"
#include "app/RecallEditLink.h"
#include "app/ReportLink.h"
#include "app/Rs232TestLink.h"
#include "app/SaveFailures.h"
#include "app/SearchLink.h"
#include "app/SurfaceGroupLink.h"
#include "app/TeachLink.h"
#include "app/View3DLink.h"
#include "counters/frmSimulator.h"

namespace platform {
class UserPrompt;
}
namespace shell {
class MDIFormType;
}
struct AppReach;
namespace app {

class Application {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    explicit Application(platform::UserPrompt& ui);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the main window in two halves, so that the frame shows first:
    // the frame with its bars, settings and the menu bar's titles, then the
    // menus' items, the child windows and the commands wired to them.
    shell::MDIFormType& CreateFrame(int versionMajor, int versionMinor);
    void LoadChildWindows();
    // Offers the index search on a motorised stage (start-up's last step).
    void OfferIndexSearch();
    // The end of the start: the settings it could not use are told in one
    // box; any replaced afterwards are told as they come.
    void TellReplacedSettings();
    // The window of the simulated machine, where a person moves the stage.
    void ShowSimulatorWindow();
    // The start makes the simulated machine's window after the first look of
    // the main window's content: until MakeDeferredWindows runs, showing
    // the window makes it there and then, the same way.
    void DeferSimulatorWindow() { simulatorDeferred_ = true; }
    void MakeDeferredWindows() {
        if (simulatorDeferred_) ShowSimulatorWindow();
    }
    // Set when EndProgram ran.
    bool ProgramEnded() const { return p_.ended; }

    shell::ShellState& State() { return p_.state; }
    shell::MDIFormType* MainWindow() { return main_.get(); }
    counters::frmCounter* CounterWindow() { return p_.w.counter; }
    ReaderLink& Reader() { return readerLink_; }
    // The shared state of every link.
    AppParts& Parts() { return p_; }

private:
    AppParts p_;
    // Failed settings writes told to the operator.
    SaveFailures saveFailures_{p_.ui, p_.msg, p_.state.AppTitle};
    // Each link receives the seams of the links it calls, all declared above
    // it. Where two links call each other, the one declared first receives
    // the other's seam late (its Bind, in the constructor), as noted below.
    // The part programs' link: nearly every link calls it and it calls
    // nearly every link; it receives all its seams late.
    ProgramLink programLink_{p_};
    // The edge commands' compensation axis, shared by the cycle and the report.
    EdgeGroupLink edgeGroupLink_;
    ReportLink reportLink_{p_.cycle, edgeGroupLink_, p_.ui, p_.msg, p_.state.AppTitle};
    SurfaceGroupLink surfaceGroupLink_{p_, reportLink_};
    MarksLink marksLink_{p_};
    View3DLink view3dLink_{p_, [this] { return measuringLink_.Memory(); }, programLink_,
                           reportLink_};
    KeyinLink keyinLink_{p_, programLink_, reportLink_, view3dLink_};
    RecallEditLink recallEditLink_{p_, [this] { return measuringLink_.Memory(); }, programLink_,
                                   view3dLink_};
    DevCurveLink devCurveLink_{p_, reportLink_};
    ConfigLink configLink_{p_, programLink_, view3dLink_};
    // Late: the tools (they call the drawing's view too).
    DxfLink dxfLink_{p_, programLink_};
    // Late: the probe head (it calls the coordinate commands too).
    CoordLink coordLink_{p_, programLink_, view3dLink_, reportLink_};
    CncLink cncLink_{p_, coordLink_, dxfLink_, programLink_};
    // Late: the element search, the tools and the lenses (they call the image window too).
    ImageLink imageLink_{p_, cncLink_, view3dLink_, marksLink_};
    LightsLink lightsLink_{p_, imageLink_};
    CounterLink counterLink_{p_, coordLink_, view3dLink_, dxfLink_};
    // Late: the tools (they call the lenses too).
    OpticsLink opticsLink_{p_, imageLink_, programLink_, reportLink_};
    ProbeHeadLink probeHeadLink_{p_, coordLink_, dxfLink_, programLink_};
    // Late: the reader, the measuring window and the quick panel (they call it too).
    MainWindowLink mainLink_{p_,          counterLink_, imageLink_,    configLink_,
                             opticsLink_, programLink_, view3dLink_,   coordLink_,
                             reportLink_, lightsLink_,  probeHeadLink_};
    // Late: the serial box's test window (it calls the stage too).
    MotionLink motionLink_{p_, mainLink_, programLink_};
    Rs232TestLink rs232TestLink_{p_, motionLink_};
    OcardSetLink ocardSetLink_{p_, motionLink_, programLink_};
    // Late: the teaching commands (they call the tools too).
    AutoToolsLink autoToolsLink_{p_,          imageLink_,  opticsLink_,
                                 motionLink_, lightsLink_, view3dLink_};
    QuickPanelLink quickLink_{p_,
                              programLink_,
                              motionLink_,
                              opticsLink_,
                              autoToolsLink_,
                              probeHeadLink_,
                              imageLink_.Freeze()};
    ElemMemoLink elemMemoLink_{p_, programLink_, view3dLink_, dxfLink_};
    // Late: the curve capture and the curve point (they call it too).
    MeasuringLink measuringLink_{p_,
                                 mainLink_,
                                 counterLink_,
                                 elemMemoLink_,
                                 programLink_,
                                 view3dLink_,
                                 autoToolsLink_,
                                 coordLink_,
                                 keyinLink_,
                                 reportLink_,
                                 surfaceGroupLink_.StepValues};
    CurveCaptureLink curveCaptureLink_{p_, measuringLink_, view3dLink_};
    CurvePointLink curvePointLink_{p_, measuringLink_};
    ReaderLink readerLink_{p_, motionLink_, rs232TestLink_, cncLink_, cncLink_, dxfLink_};
    TeachLink teachLink_{p_, programLink_, autoToolsLink_, cncLink_, view3dLink_};
    SearchLink searchLink_{p_, autoToolsLink_};
    CommandStartLink commandLink_{p_,         measuringLink_, autoToolsLink_,
                                  coordLink_, keyinLink_,     view3dLink_};
    IndexSearchLink indexLink_{p_, motionLink_};
    // In a strip docked below the child windows; owned by the main window.
    QPointer<counters::frmSimulator> simulator_;
    // Its making is left to MakeDeferredWindows.
    bool simulatorDeferred_ = false;
    std::unique_ptr<shell::MDIFormType> main_;
};

} // namespace app
