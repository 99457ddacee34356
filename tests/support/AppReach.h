#pragma once
// A started application's child windows, reached as the links reach them
// (the application's parts), and its start in one step.
#include "app/Application.h"
#include "counters/frmSimulator.h"
#include "dialogs/frmVEMEASU.h"
#include "image/frmIMAGE.h"
#include "measuring/frmVEMM.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"

#include <cstdint>
#include <string>

// The frame, its child windows, and the settings replaced at the start told,
// as the program's start does them without showing the frame first.
inline shell::MDIFormType& StartMainWindow(app::Application& a, int versionMajor = 1,
                                           int versionMinor = 0) {
    shell::MDIFormType& main = a.CreateFrame(versionMajor, versionMinor);
    a.LoadChildWindows();
    a.TellReplacedSettings();
    return main;
}

inline measuring::frmVEMM* MeasuringWindowOf(app::Application& a) {
    return a.Parts().w.vemm;
}
inline image::frmIMAGE* ImageWindowOf(app::Application& a) {
    return a.Parts().w.image;
}
inline resultdoc::frmEdit* ResultDocumentOf(app::Application& a) {
    return a.Parts().w.edit;
}
inline dialogs::frmVEMEASU* MeasuPanelOf(app::Application& a) {
    return a.Parts().w.measu;
}
// The simulated machine's window, once the application has made it.
inline counters::frmSimulator* SimulatorWindowOf(app::Application& a) {
    return a.MainWindow() ? a.MainWindow()->findChild<counters::frmSimulator*>() : nullptr;
}

// What the application and its links keep to themselves, for the tests that
// look at it: the links the program reaches only from inside, and the state
// of a link no window shows.
struct AppReach {
    // One tick of the polling loop (the measuring window's first timer).
    static void PollOnce(app::Application& a) { a.mainLink_.PollOnce(); }
    // A command started by its code, as the menus start it.
    static bool StartCommand(app::Application& a, const std::string& code, int16_t hidePanel) {
        return a.commandLink_.StartCommand(code, hidePanel);
    }
    static shell::StatusBarModel& StatusBar(app::Application& a) { return a.p_.statusBar; }
    static counters::CounterRuntime& Counters(app::Application& a) { return a.p_.counters; }
    static kernel::KernelState& Kernel(app::Application& a) { return a.p_.kernel; }
    static measuring::CommandCycle& Cycle(app::Application& a) { return *a.p_.cycle; }
    static app::CoordLink& Coord(app::Application& a) { return a.coordLink_; }
    static app::SurfaceGroupLink& SurfaceGroup(app::Application& a) { return a.surfaceGroupLink_; }
    static app::ImageLink& Image(app::Application& a) { return a.imageLink_; }
    static app::ProgramLink& Program(app::Application& a) { return a.programLink_; }
    static app::AutoToolsLink& AutoTools(app::Application& a) { return a.autoToolsLink_; }
    static app::MotionLink& Motion(app::Application& a) { return a.motionLink_; }
    static app::DevCurveLink& DevCurve(app::Application& a) { return a.devCurveLink_; }
    static app::LightsLink& Lights(app::Application& a) { return a.lightsLink_; }
    static app::CncLink& Cnc(app::Application& a) { return a.cncLink_; }
    static app::ProbeHeadLink& ProbeHead(app::Application& a) { return a.probeHeadLink_; }
    static app::DxfLink& Dxf(app::Application& a) { return a.dxfLink_; }

    // The drawing's view, while it is open.
    static drawfiles::glDxfDisplay* View(app::DxfLink& l) { return l.view_; }
    // The deviation curve's window, while it is open.
    static preview::frmDevCu* Window(app::DevCurveLink& l) { return l.window_; }
    static platform::devices::SimScanner& Scanner(app::ImageLink& l) { return *l.scanner_; }
    // The marks' database, once the marks are attached to an image window.
    static marks::MarkDatabase& Database(app::MarksLink& l) { return *l.db_; }
    // The element number of the 3-D view's element table's current row.
    static int16_t ElemTableRow(const app::View3DLink& l) { return l.tableRow_; }
    // Simulated seconds between the auto focus's frames: the machine's time
    // stands during each jog and goes on by this much at each frame.
    static void SetFramePace(app::AutoToolsLink& l, double seconds) { l.framePace_ = seconds; }

    static app::ReportLink& Reports(app::Application& a) { return a.reportLink_; }
    static app::View3DLink& View3D(app::Application& a) { return a.view3dLink_; }
    static app::MarksLink& Marks(app::Application& a) { return a.marksLink_; }
    static app::OpticsLink& Optics(app::Application& a) { return a.opticsLink_; }
    static app::QuickPanelLink& QuickPanel(app::Application& a) { return a.quickLink_; }

    // The mark editor, once the marks are attached to an image window.
    static marks::MarkEditor& Editor(app::MarksLink& l) { return *l.editor_; }
    static optics::EdgeOffsetCalibration& EdgeOffsets(app::OpticsLink& l) { return *l.offsets_; }
    static platform::devices::SimFlashPoint& FlashPoint(app::ImageLink& l) {
        return *l.flashPoint_;
    }
    // The concentric-gauge calibration the gauge dialogs arm.
    static autotools::GaugeCalibration& Gauge(app::AutoToolsLink& l) { return l.gauge_; }
    // The simulated devices on the ports, null where the settings turn them off.
    static platform::simdevices::LightSim* Sim(app::LightsLink& l) { return l.sim_.get(); }
    static platform::simdevices::ProbeHeadSim* Sim(app::ProbeHeadLink& l) { return l.sim_.get(); }
    // The deviation curve and its title block, which the curve window draws.
    static preview::DevCurve& Curve(app::DevCurveLink& l) { return l.curve_; }
    static preview::DevTitleBlock& Title(app::DevCurveLink& l) { return l.title_; }

    // The replay tick's interval; 0 means stopped.
    static int TickInterval(app::ProgramLink& l) {
        return l.tick_.isActive() ? l.tick_.interval() : 0;
    }
    // The test fires the replay's ticks itself: the timer runs on, and its
    // timeout reaches the replay no more.
    static void SetHandTicks(app::ProgramLink& l) {
        QObject::disconnect(&l.tick_, &QTimer::timeout, &l, nullptr);
    }
    static partprogram::Replay& Replay(app::ProgramLink& l) { return l.replay_; }
};
