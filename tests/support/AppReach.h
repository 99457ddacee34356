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
