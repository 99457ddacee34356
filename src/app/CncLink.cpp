/*
 * Joins the driver of the serial CNC box to the program's windows, command cycle, held program
 * lines and counters. Box commands from the program are sent only while Active holds, that is with
 * the driver loaded, its port open and "W" as the counter interface. In the other direction the
 * driver calls back here to arm commands, press keys, teach moves and store latched points. A
 * replay goes through RunStarts, RunLine for its lines and RunEnds, and the driver's own flags
 * decide when the next line may start.
 */
#include "app/CncLink.h"
#include "programlines/CommandCodes.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "app/AppParts.h"
#include "app/WindowTimers.h"
#include "commands/Arming.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "image/frmIMAGE.h"
#include "kernel/Transforms.h"
#include "measuring/frmVEMM.h"
#include "motion/controller/Coordinates.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "programlines/DeviceLines.h"
#include "shell/MDIFormType.h"
#include "shell/MainCommands.h"

namespace codes = partprogram::codes;

namespace app {

CncLink::CncLink(AppParts& parts, CoordSeam& coord, DxfSeam& dxf, ProgramSeam& program)
    : p_(parts), coord_(coord), dxf_(dxf), program_(program) {
    // The driver is given this object as its host, so it is made in the body, after the references
    // its callbacks use are set.
    driver_ = std::make_unique<motion::cncbox::frmCNC>(*this, p_.ui, p_.state.IniFileName);
}

void CncLink::LoadCncWindow() {
    driver_->Form_Load();
    // Brought up to date after the load, because the item's state depends on the driver being
    // loaded and its port open.
    ShowMenuState();
}

void CncLink::ShowMenuState() {
    if (!p_.w.main) return;
    if (QAction* item = p_.w.main->MenuItem("mnuCNCConsole")) {
        // Offered with the serial CNC box as the counter interface; greyed,
        // with the reason, while its driver has no port.
        item->setVisible(p_.counters.State().LinearCard == "W");
        item->setEnabled(Active()); // as the main window's own enabling judges it
        // The empty text removes a reason set by an earlier call.
        item->setToolTip(QString::fromStdString(Active() ? std::string() : p_.msg(1834)));
    }
}

// The port is asked only once the driver is loaded, as the checks stop at the first one that
// fails.
bool CncLink::Active() const {
    return driver_->Loaded() && driver_->Comm1.PortOpen() && p_.counters.State().LinearCard == "W";
}

// Mode 0 gives Enc and mode 2 gives Return; every other value, 1 included, gives LATF.
std::array<int32_t, 3> CncLink::CncCounts(int16_t readMode) const {
    if (readMode == 0) return driver_->Enc;
    if (readMode == 2) return driver_->Return;
    return driver_->LATF;
}

void CncLink::WireMenu() {
    if (!p_.w.main) return;
    // Usable while the box's driver has its port, whenever the menu items'
    // enabling is brought up to date.
    p_.w.main->SetItemCondition("mnuCNCConsole", [this] { return Active(); });
    p_.w.main->WireItem("mnuCNCConsole", [this] { mnuCNCConsole_Click(); });
    ShowMenuState();
}

void CncLink::mnuCNCConsole_Click() {
    if (!Active()) return;
    if (!console_) {
        console_ = new motion::cncbox::frmCNCWindow(
            *driver_, p_.ui, p_.state.AppTitle,
            [this] {
                // The main window is looked up when the callback runs, not when the console is
                // made.
                if (p_.w.main) p_.w.main->close();
            },
            p_.w.main);
        // Closing the console deletes it, so console_ must read as null afterwards for the next
        // click to build a new one.
        console_->setAttribute(Qt::WA_DeleteOnClose);
    }
    console_->show();
    console_->raise();
    console_->activateWindow();
}

// False covers three cases the caller cannot tell apart: the box is not active, the driver
// reported failure, or the port threw.
bool CncLink::Command(int16_t no, int16_t sendType) {
    if (!Active()) return false;
    try {
        return driver_->DoCMD(no, sendType);
    } catch (const std::exception&) {
        return false; // the port failed: the driver's reader reports nothing more
    }
}

void CncLink::RunStarts() {
    if (Active()) Command(3, 0);
}

void CncLink::RunEnds() {
    if (!Active()) return;
    // Cleared before the commands go out, so it is zero even when the first one fails and the
    // function returns early.
    driver_->TouchPts = 0;
    // A box that did not take the hand-back has been reported; a second
    // try would only hold the windows for another eight seconds.
    if (!Command(2, 1)) return;
    // The hand-back is sent twice, with a pause of 0.2 s between; the second is sent only when the
    // box took the first.
    driver_->DelayTime(0.2, 1);
    Command(2, 1);
}

void CncLink::TeachingEnds() {
    if (!Active()) return;
    // The result is not looked at: the flags below are cleared whether or not the box took the
    // command.
    Command(11, 0);
    driver_->RepCMDNow = false;
    driver_->TouchPts = 0;
}

// Later means the line was not sent and can be offered again; Refused means the box is not active
// or the driver turned the move down. Codes other than G09 and G01 are run as the G03 kind, the
// only one here whose start the driver can refuse.
CncLink::LineStart CncLink::RunLine(const std::string& code, float g1x, float g1y, float g1z,
                                    float g3x, float g3y, float g3z) {
    if (!Active()) return LineStart::Refused;
    // Cleared even when the answer is Later, so a result from an earlier line is not taken for
    // this one.
    driver_->Measu_OK = false;
    if (driver_->TouchPts != 0 || !driver_->Buffer_0 || driver_->RepCMDNow) return LineStart::Later;
    if (code == "G09") {
        driver_->C_REPG09();
    } else if (code == "G01") {
        driver_->C_REPG01(g1x, g1y, g1z);
    } else {
        const auto goHead = static_cast<float>(partprogram::ProbeOvertravel(p_.state.IniFileName));
        if (!driver_->C_REPG03(g1x, g1y, g1z, g3x, g3y, g3z, goHead)) return LineStart::Refused;
    }
    return LineStart::Started;
}

// --- CncHost -------------------------------------------------------------------

double CncLink::Monotonic() {
    return p_.counters.Context().Monotonic();
}

void CncLink::WaitRound(bool events) {
    p_.counters.Context().Service();
    // Handling events lets clicks and timers run in the middle of the driver's wait, so it happens
    // only when the caller asks for it.
    if (events) QCoreApplication::processEvents();
}

std::string CncLink::LinearCard() {
    return p_.counters.State().LinearCard;
}

int16_t CncLink::GalilDMC() {
    return p_.counters.State().GalilDMC;
}

std::string CncLink::PortDevice() {
    auto* box = p_.counters.CncBox();
    return box ? box->Device() : std::string();
}

void CncLink::SetPollingTimer(bool on) {
    // The qualifier is needed: inside this method the plain name would find the member itself,
    // which takes only one argument.
    app::SetPollingTimer(p_, on);
}

std::string CncLink::Msg(int16_t number) {
    return p_.msg(number);
}

std::string CncLink::AppTitle() {
    return p_.state.AppTitle;
}

// The run state is judged by the text shown in the status bar, so this holds only while that field
// is filled with exactly message 387; Teaching does the same with 384.
bool CncLink::ReplayRunning() {
    return p_.statusBar.Get_StatusBar("RUN_V") == p_.msg(387);
}

bool CncLink::Teaching() {
    return p_.statusBar.Get_StatusBar("RUN_V") == p_.msg(384);
}

void CncLink::EndRepeatRun() {
    program_.EndRepeatRun();
}

void CncLink::StepDone() {
    if (stepDone) stepDone();
}

void CncLink::ArmCommand(int16_t code) {
    if (!p_.cycle) return;
    const std::string armed = std::to_string(code);
    // Four codes are started through the coordinate side under their item names; the rest give
    // null and are started as ordinary commands below.
    const char* item = armed == codes::kPlaneAlign  ? "PlanALN"
                       : armed == codes::kOrgSet    ? "org"
                       : armed == codes::kAxisAlign ? "Axis"
                       : armed == codes::kProbeCal  ? "Probe"
                                                    : nullptr;
    if (item) {
        coord_.Run(item);
        // Takes off one override cursor; Qt does nothing here when none is set.
        QApplication::restoreOverrideCursor();
        return;
    }
    // Set ahead of the start, so that it already holds while the command is being armed.
    p_.state.FixedPointCount = true;
    commands::StartByCode(*p_.cycle, armed, 1);
}

void CncLink::DeleteLast() {
    if (p_.w.vemm) p_.w.vemm->DeleteLastPoint();
}

void CncLink::Calculate() {
    // Goes through the toolbar item, so the calculation starts only when the operator could start
    // it too.
    QAction* cal = p_.w.main ? p_.w.main->ToolbarButton("cmd3dCal") : nullptr;
    if (cal && cal->isEnabled()) cal->trigger();
}

void CncLink::PressEnter() {
    // Only the program's own modal dialog takes the key.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // The key goes to the field or button with the focus, or to the dialog itself when nothing in
    // it has the focus.
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take the event over, so events on the
    // stack are enough.
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void CncLink::TeachG01() {
    if (p_.w.main) p_.w.main->TeachStraightMove();
}

void CncLink::TeachG03() {
    if (p_.w.main) p_.w.main->TeachArcPoint();
}

// Stores the latched position as a measured point and returns true. Without a cycle, or when it is
// not waiting for points or has none left to take, nothing is read and the answer is false.
bool CncLink::TakeLatchedPoint() {
    if (!p_.cycle) return false;
    measuring::CommandCycle& link = *p_.cycle;
    if (!(link.RemainingPoints() > 0 && link.WaitingForPoints())) return false;
    counters::CounterContext& ctx = p_.counters.Context();
    counters::CounterState& cs = ctx.cs;
    cs.LastTouchTime = static_cast<float>(ctx.Clock());
    counters::StoreTriggerPoint(ctx, link, counters::ReadTouch(ctx, counters::ReadMode::Latched));
    return true;
}

// --- CncTickLink ---------------------------------------------------------------------

void CncLink::R_STAT() {
    if (Active()) driver_->R_STAT();
}

void CncLink::ReadAxis() {
    if (Active()) driver_->ReadAxis();
}

std::vector<std::string> CncLink::HeldLines() {
    return program_.Program().Pending();
}

// Swaps only the newest line: of three held lines the first two keep their places and the third
// becomes `line`.
void CncLink::ReplaceLastHeld(const std::string& line) {
    program_.Program().RemoveLastPending();
    program_.Program().AppendPending(line);
}

void CncLink::RemoveLastHeld() {
    program_.Program().RemoveLastPending();
}

void CncLink::AppendHeld(const std::string& line) {
    program_.Program().AppendPending(line);
}

bool CncLink::ToolRecInWCS() {
    return p_.w.image && p_.w.image->ToolsInWorkSystem();
}

// Two steps in a fixed order: the stage reading becomes machine coordinates first, because the
// second conversion starts from those.
void CncLink::StageToWork(float& x, float& y, float& z) {
    motion::StageToMachPoint(p_.counters.Context(), x, y, z);
    kernel::MachToWorkPoint(p_.kernel, x, y, z);
}

bool CncLink::MotionHeld() {
    return dxf_.DxfSimulate();
}

} // namespace app
