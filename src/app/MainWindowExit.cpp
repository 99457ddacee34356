// The main window's exit steps and what its status panels, keys and
// replay commands ask of the other subsystems.
#include "app/MainWindowLink.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "app/AppParts.h"
#include "counters/PollingTick.h"
#include "counters/Setup.h"
#include "measuring/StartupTexts.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/spreadsheet/SheetWindow.h"
#include "preview/report/frmPrintPreview.h"
#include "shell/MDIFormType.h"
#include "shell/NumberText.h"
#include "shell/ShellSettings.h"
#include "view3d/Dx7Canvas.h"

namespace app {

// --- exit steps ------------------------------------------------------------

shell::RunMode MainWindowLink::RunMode() {
    return p_.statusBar.GetRunMode();
}
std::string MainWindowLink::LinearCard() {
    return p_.counters.State().LinearCard;
}
int16_t MainWindowLink::BCardType() {
    return p_.counters.State().BCardType;
}
int16_t MainWindowLink::GalilDMC() {
    return p_.counters.State().GalilDMC;
}

// Ports other than 1 and 2 read as closed here, and CloseComm ignores them, so the exit steps can
// ask about any number.
bool MainWindowLink::IsCommOpen(int port) {
    const counters::CounterState& cs = p_.counters.State();
    return port == 1 ? cs.Comm1.PortOpen : port == 2 ? cs.Comm2.PortOpen : false;
}

void MainWindowLink::CloseComm(int port) {
    counters::CounterState& cs = p_.counters.State();
    if (port == 1) cs.Comm1.PortOpen = false;
    if (port == 2) cs.Comm2.PortOpen = false;
}

void MainWindowLink::SendGalilCmd(const std::string& command) {
    // The motion controller is opened by its own subsystem; through the
    // counter side's link when it is there.
    std::string reply;
    // The reply is required by the call but not used; a caller learns nothing about whether the
    // command was carried out.
    p_.counters.Context().Neighbours().GalilCommand(command, reply);
}

// A null library pointer means there is no card to close. The handle is the one kept in the
// counter state, which ZeroSetAxis also uses.
void MainWindowLink::CloseLsiCard() {
    if (platform::devices::Lsi3113Lib* card = p_.counters.Context().libs.lsi3113)
        card->lsi3113_close(p_.counters.State().LsiHandle);
}

void MainWindowLink::CloseCa220Card() {
    counters::CloseCA220(p_.counters.Context());
}

void MainWindowLink::UnloadResultDocument() {
    AppWindows::UnloadChild(p_.w.edit);
}
void MainWindowLink::UnloadImageWindow() {
    // The image link lets go first, while the window still exists; the window itself is unloaded
    // after it.
    image_.Unload();
    AppWindows::UnloadChild(p_.w.image);
}
void MainWindowLink::UnloadCounterWindow() {
    AppWindows::UnloadChild(p_.w.counter);
}
void MainWindowLink::UnloadView3D() {
    AppWindows::UnloadChild(p_.w.canvas);
}

void MainWindowLink::UnloadMeasuringWindow() {
    // The form's own unload step needs a living window, so it runs before the child is taken down.
    if (p_.w.vemm) p_.w.vemm->Form_Unload();
    AppWindows::UnloadChild(p_.w.vemm);
}

void MainWindowLink::UnloadQuickPanel() {
    AppWindows::UnloadChild(p_.w.quick);
}

void MainWindowLink::RestoreStartFolder() {
    // An empty start folder leaves the current folder as it is.
    if (!p_.state.StartDir.empty()) QDir::setCurrent(QString::fromStdString(p_.state.StartDir));
}

void MainWindowLink::EndProgram() {
    // The flag is set first because exit() just asks the event loop to stop and then returns: code
    // after this call still runs and can tell from p_.ended that the program is over.
    p_.ended = true;
    QCoreApplication::exit(0);
}

// --- status panels -----------------------------------------------------------

int16_t MainWindowLink::ProbeType() {
    // Read from the settings file at every call, so a changed entry counts from the next call. A
    // missing entry gives 0.
    return shell::TextToInt16(platform::profile::GetPrivateProfileString("Probe", "ProbeType", "0",
                                                                         10, p_.state.IniFileName),
                              "0");
}

void MainWindowLink::SelProbeTip(int16_t flag) {
    coord_.SelProbeTip(flag);
}

void MainWindowLink::ShowProbeHeadWindow() {
    probeHead_.ShowWindow();
}

int16_t MainWindowLink::AutoZoom() {
    return shell::ReadSystemInt("AutoZoom", "0", 10, p_.state.IniFileName);
}

void MainWindowLink::ShowLensList() {
    // Passes on the current SelectMag choice, whereas the read-only variant below passes false for
    // both arguments.
    optics_.ShowLensList(p_.state.SelectMag, true);
}

void MainWindowLink::StartScaleCalibration() {
    // The quick panel is optional, and cmdRepeat may give no button for an index, so both are
    // tested. Button 36 goes off and 37 on before the calibration starts; EnableQuickButton37 can
    // switch 37 again later.
    if (p_.w.quick) {
        if (QPushButton* b = p_.w.quick->cmdRepeat(36)) b->setEnabled(false);
        if (QPushButton* b = p_.w.quick->cmdRepeat(37)) b->setEnabled(true);
    }
    optics_.StartScaleCalibration();
}

void MainWindowLink::ShowLensListReadOnly() {
    optics_.ShowLensList(false, false);
}

void MainWindowLink::ShowMeasuNoKeypad() {
    measuring_->ShowNumberKeypad(1);
}

void MainWindowLink::SelWorkPlane(int16_t flag) {
    coord_.SelWorkPlane(flag);
}

int16_t MainWindowLink::Get_TOL() {
    // Reading and setting the tolerance both need the measuring cycle to exist already; neither
    // call tests for it.
    return p_.cycle->Get_TOL();
}

void MainWindowLink::Set_TOL(int16_t value) {
    p_.cycle->Set_TOL(value);
}

void MainWindowLink::ShowResultLayout(int16_t resultViewType) {
    resultdoc::frmEdit* edit = p_.w.edit;
    if (!edit) return;
    // The type is stored before the layout switches. Type 1 takes the tolerance-off layout and
    // every other value the tolerance-on one, so 0 and 2 look the same here. Without a result
    // document nothing is kept for a later one.
    edit->ResultViewType = resultViewType;
    if (resultViewType == 1)
        edit->ChangeINTolOFF();
    else
        edit->ChangeInTolON();
}

int32_t MainWindowLink::TaughtLineCount() {
    return program_.Program().Count();
}
int16_t MainWindowLink::EdgeGroupCount() {
    return autoTools_->GroupCount();
}
int16_t MainWindowLink::RepeatLineNo() {
    // The number lives in the shared application parts, so this returns whatever was last stored
    // there.
    return p_.repeatLineNo;
}

void MainWindowLink::SetRepeatStopFlag(int16_t value) {
    autoTools_->SetRepeatStop(value);
}

void MainWindowLink::RunRepeatLine(const std::string& line) {
    program_.RunRepeatLine(line);
}

void MainWindowLink::EndTeachAndReplay() {
    // Ends teaching and replay through the handler of the program panel's button, so that a call
    // from here and a click take the same path.
    program_.Command3D5_Click();
}

void MainWindowLink::ShowTaughtSteps() {
    program_.ShowTaughtSteps();
}

void MainWindowLink::SetCircleReticle(int16_t diameter) {
    // This and the three calls below do nothing while there is no image window, and the request is
    // not remembered for one opened later.
    if (p_.w.image) p_.w.image->SetCircleReticle(diameter);
}

void MainWindowLink::SetImageMeasyType(int16_t type) {
    if (p_.w.image) p_.w.image->SetMeasureMode(type);
}

void MainWindowLink::ShowCrossLines() {
    if (p_.w.image) p_.w.image->ShowCrossLines();
}

void MainWindowLink::PlaceCrossLines(int16_t x, int16_t y) {
    if (p_.w.image) p_.w.image->PlaceCrossLines(x, y);
}

void MainWindowLink::SetArrowPointer() {
    // Qt keeps override cursors on a stack and this removes one entry. After two setOverrideCursor
    // calls, one call here brings back the first override, not the arrow.
    QApplication::restoreOverrideCursor();
}

void MainWindowLink::EnableQuickButton37(bool enabled) {
    // Without a quick panel or without this button the request is dropped.
    if (p_.w.quick)
        if (QPushButton* b = p_.w.quick->cmdRepeat(37)) b->setEnabled(enabled);
}

} // namespace app
