/*
 * Carries requests from the counter windows and the position reader to the rest of the program.
 * CounterLink mirrors option changes into the open windows and passes work-system, 3-D and drawing
 * calls on; ReaderLink reaches the motion controller, the CNC box and the box test, and ends the
 * program. Neither class holds state of its own: both work on the shared AppParts and on the seams
 * given at construction.
 */
#include "app/CounterLink.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "app/AppParts.h"
#include "counters/frmUset.h"
#include "image/frmIMAGE.h"
#include "motion/controller/Channel.h"
#include "shell/ExitSequence.h"
#include "shell/MDIFormType.h"

namespace app {

void CounterLink::SelectSystemUnitOption(bool inch) {
    if (p_.w.counter) p_.w.counter->ShowUnitOption(inch);
    if (p_.w.sysSettings) p_.w.sysSettings->ShowUnit(inch);
    if (p_.w.vemm) p_.w.vemm->Redraw(); // unit and probe diameter as converted
}

// Unlike the unit, the angle format is also stored here, before any window is told. The measuring
// window gets message 399 for true and 400 for false.
void CounterLink::SelectSystemAngleOption(bool dms) {
    p_.counters.State().OptDMS = dms;
    if (p_.w.counter) p_.w.counter->ShowAngleOption(dms);
    if (p_.w.sysSettings) p_.w.sysSettings->ShowAngle(dms);
    if (p_.w.vemm) p_.w.vemm->ShowAngleFormat(p_.msg(dms ? 399 : 400));
}

void CounterLink::SelectSystemDecimalsOption(int decimals) {
    if (p_.w.sysSettings) p_.w.sysSettings->ShowDecimals(decimals);
}

// Without the measuring window there are no settings to read, and 4 decimals are used.
int16_t CounterLink::Decimals() const {
    return p_.w.vemm ? p_.w.vemm->Settings().Decimals : 4;
}

// Hands out the address of the cycle's own field, so the caller can change the diameter in place.
// The cycle must exist, and the pointer is good only as long as its state.
float* CounterLink::ProbeDia() {
    return &p_.cycle->State().ProbeDia;
}

// An empty answer, rather than 0, tells the caller that there is no measuring window to ask.
std::optional<float> CounterLink::OrgProbeDimeter() const {
    if (!p_.w.vemm) return std::nullopt;
    return p_.w.vemm->OrgProbeDimeter();
}

void CounterLink::ConvertOrgProbeDimeter(bool inch) {
    if (p_.w.vemm) p_.w.vemm->ConvertOrgProbeDimeter(inch);
}

void CounterLink::ClearCommandPanels() {
    p_.cycle->Model().pnlPointCount = 0;
    p_.cycle->Model().Panel3D12 = {};
    // The fields above are written straight into the model, so the change is announced once, after
    // both are set.
    p_.cycle->Changed();
}

// --- position reader and interface set-up ----------------------------------

void ReaderLink::RequestProgramExit() {
    // The reading that asked stops here; the end runs once it has returned,
    // so no window is taken down under the polling tick.
    if (p_.w.vemm) p_.w.vemm->SetPolling(false);
    // The main window is the timer's context: if it is destroyed first, the end does not run.
    QTimer::singleShot(0, p_.w.main, [this] {
        // Several readings may ask before the event loop gets here; the first end sets the flag
        // and later ones return at once.
        if (p_.ended) return;
        if (!p_.state.StartDir.empty()) QDir::setCurrent(QString::fromStdString(p_.state.StartDir));
        counters::CounterState& cs = p_.counters.State();
        if (cs.LinearCard == "I" || cs.LinearCard == "F") {
            if (cs.Comm1.PortOpen) cs.Comm1.Close();
            if (cs.Comm2.PortOpen) cs.Comm2.Close();
        }
        // The measuring window's unload keeps the light levels.
        if (p_.w.vemm) p_.w.vemm->Form_Unload();
        p_.ended = true;
        QCoreApplication::exit(0);
    });
}

void ReaderLink::ShowCounterStatusDialog() {
    counters::frmUset dialog(p_.counters.Context(), p_.w.counter.data(), p_.w.main);
    dialog.Form_Load();
    dialog.exec();
}

void ReaderLink::ShowFBoxButton() {
    if (p_.w.main) p_.w.main->SetKeyVisible("cmd3dSC112", true);
}

void CounterLink::SwitchMcsWcs() {
    coord_.SwitchMcsWcs();
}

// Teaching is read from the caption of the RUN_V panel, which must equal message 384 exactly; any
// other text counts as not teaching.
bool ReaderLink::RunStateTeaching() const {
    return p_.statusBar.Get_StatusBar("RUN_V") == p_.msg(384);
}

std::array<int32_t, 3> ReaderLink::CncCounts(int16_t readMode) const {
    return cnc_.CncCounts(readMode);
}

void ReaderLink::LoadCncWindow() {
    cnc_.LoadCncWindow();
}

// Null while the CNC link is not active, so the caller has to test the answer at each use.
counters::CncTickLink* ReaderLink::Cnc() {
    return cnc_.Active() ? &cncTick_ : nullptr;
}

bool ReaderLink::GalilCommand(const std::string& command, std::string& reply) {
    return motion_.GalilCommand(command, reply);
}

// The values are copied in the order X, Y, Z, so later changes of the motion state do not show in
// the array.
std::array<float, 3> ReaderLink::GalilZero() const {
    const motion::MotionState& ms = motion_.State();
    return {ms.GalilZeroX, ms.GalilZeroY, ms.GalilZeroZ};
}

std::array<float, 3> ReaderLink::GalilMagEC() const {
    const motion::MotionState& ms = motion_.State();
    return {ms.XMagEC, ms.YMagEC, ms.ZMagEC};
}

int16_t ReaderLink::ManualMoveState() const {
    return motion_.State().ManualMoveState;
}

int16_t ReaderLink::MGLTSTAT() const {
    return motion_.State().MGLTSTAT;
}

void ReaderLink::ZeroGalilAxis(const std::string& axis) {
    motion::ZeroGalilAxis(motion_.Context(), axis);
}

void ReaderLink::SetMotionAbort() {
    motion_.State().MotionAbort = -1;
}

void ReaderLink::BoxBytesIn(const std::string& bytes) {
    boxTest_.BoxBytesIn(bytes);
}

void ReaderLink::BoxRequestOut(const std::string& frame) {
    boxTest_.BoxRequestOut(frame);
}

void ReaderLink::SetupMotionStage() {
    motion_.SetupStage();
}

void ReaderLink::SetImageRepeatAuto(int16_t value) {
    if (p_.w.image) p_.w.image->SetRepeatAuto(value);
}

bool ReaderLink::ControllerTouchTick() {
    return motion_.ControllerTouchTick();
}

void ReaderLink::SendFBoxReset() {
    counters::CounterState& cs = p_.counters.State();
    if (cs.Comm1.PortOpen) {
        cs.Comm1.Output("CS\r\n");
        cs.Comm1.Output("SXY\r\n");
    }
    // The second port needs both exactly three axes and an open port; with two axes only Comm1 is
    // written.
    if (cs.NumAxis == 3 && cs.Comm2.PortOpen) {
        cs.Comm2.Output("CS\r\n");
        cs.Comm2.Output("SZ\r\n");
    }
}

} // namespace app

namespace app {

void CounterLink::View3DToWcs() {
    view3d_.WorkSystemChanged();
}

void CounterLink::View3DZoomAll() {
    view3d_.ZoomAll();
}

bool CounterLink::DxfSimulate() const {
    return dxf_.DxfSimulate();
}

void CounterLink::DxfShowWcs(bool wcs) {
    dxf_.DxfShowWcs(wcs);
}

bool ReaderLink::DxfSimulate() const {
    return dxf_.DxfSimulate();
}

void ReaderLink::DxfCentre(float& x, float& y, float& z) const {
    dxf_.DxfCentre(x, y, z);
}

// Without a command cycle the line is dropped. A break goes before and after the line, so "A"
// followed by "B" leaves an empty line between them.
void ReaderLink::TellResultLog(const std::string& line) {
    if (!p_.cycle) return;
    p_.cycle->Model().Text1 += "\r\n" + line + "\r\n";
    if (p_.w.vemm) p_.w.vemm->Text1_Change();
}

} // namespace app
