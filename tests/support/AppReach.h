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
