/*
 * Connects the program's windows and menus to the motorised stage, which is driven either by a
 * Galil motion controller or by a box on a serial port. SetupStage comes first: it copies the
 * reply settings, opens the controller path if the settings name one, and then adjusts menus,
 * joystick timer and quick panel to the outcome. The motion routines work on the shared state in
 * ms_ through the context mc_, and call back into this object for timers, event handling, messages
 * and serial output. ControllerOpen is the gate for commands, jogging and joystick ticks, while
 * the serial box frames depend on MotorisedStage alone.
 */
#include "app/MotionLink.h"
#include "app/WindowTimers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <chrono>
#include <cmath>

#include "app/AppParts.h"
#include "app/RunState.h"
#include "motion/controller/Joystick.h"
#include "motion/controller/Moves.h"
#include "motion/controller/Setup.h"
#include "motion/serialbox/BoxFrames.h"
#include "platform/files/Files.h"
#include "platform/prompt/UserPrompt.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/AccessCode.h"
#include "shell/MDIFormType.h"

namespace app {

// mc_ is built from ms_ and from this object as its host, so the motion routines and the methods
// here see the same state.
MotionLink::MotionLink(AppParts& parts, MainWindowSeam& main, ProgramSeam& program)
    : p_(parts), main_(main), program_(program),
      lib_(parts.counters.Machine()), mc_{ms_, parts.counters.Context(), *this} {}

bool MotionLink::MotorisedStage() const {
    return p_.counters.State().LinearCard == "O";
}

// All three must hold: with the card "O" and GalilDMC 1 but a handle of -1, the controller is
// configured yet not open, and this gives false.
bool MotionLink::ControllerOpen() const {
    return p_.counters.State().LinearCard == "O" && p_.counters.State().GalilDMC == 1 &&
           ms_.GalilHandle != -1;
}

// Needs the windows it adjusts to exist already; each one that is missing is skipped. It may run
// again, since the joystick wiring is guarded against a second pass.
void MotionLink::SetupStage() {
    counters::CounterState& cs = p_.counters.State();
    if (p_.w.main) {
        if (QAction* menu = p_.w.main->MenuItem("mnuOcard2")) {
            menu->setVisible(true);
            menu->setEnabled(true);
            menu->setToolTip({});
        }
        p_.w.main->SetItemVisible("mnuOcradZOrgSet", cs.NumAxis == 3);
    }
    if (p_.w.vemm) {
        // The box's reply handling, as the measuring window read it.
        const measuring::MeasuringSettings& m = p_.w.vemm->Settings();
        // Copied before the branch below, so the serial box gets these values too. They are a
        // snapshot: a later change in the window's settings arrives here with the next set-up.
        ms_.ReceiveOK = m.ReceiveOK;
        ms_.ReceiveTime = m.ReceiveTime;
        ms_.WaitGoToOK = m.WaitGoToOK;
        ms_.Dev_dist = m.Dev_dist;
    }
    // Without a controller the set-up ends here, and the box's menu entries stay as they were
    // shown above.
    if (cs.GalilDMC != 1) {
        EnableQuickMotionBoxes();
        return;
    }
    // Runs before the settings are loaded and before the handle is passed on, because both follow
    // from what it leaves in ms_. Below, MachineSettings() loads a window it has just created, so
    // each branch loads the values.
    motion::SetupController(mc_, platform::files::ProgramFolder().string());
    // The machine settings take their values at set-up, the window unseen.
    if (settings_)
        settings_->Form_Load();
    else
        MachineSettings();
    // These entries belong to the serial box. The Z origin entry is hidden here even if three axes
    // made it visible above.
    if (p_.w.main)
        for (const char* item : {"mnuOcardRs232Test", "mnuOcardGotoOrg2", "mnuOcradZOrgSet",
                                 "mnuOcardOrgSet2", "mnuOcardSpeed2", "mnuOcardHome2"})
            p_.w.main->SetItemVisible(item, false);
    if (p_.w.vemm && cs.GalilDMC == 1) {
        // The measuring window's unload closes the controller.
        p_.w.vemm->SetMotionController(ms_.GalilHandle,
                                       [this](int32_t handle) { return lib_.DMCClose(handle); });
        p_.w.vemm->SetJoystickInterval(100);
        // The flag keeps a repeated set-up from registering the tick handler a second time.
        if (!timer2Wired_) {
            p_.w.vemm->OnJoystickTick([this] { Timer2_Timer(); });
            timer2Wired_ = true;
        }
        p_.w.vemm->SetJoystick(true);
    }
    EnableQuickMotionBoxes();
}

void MotionLink::EnableQuickMotionBoxes() {
    // The quick panel came up before the interface set-up: its mouse-jog and
    // click-to-move boxes follow the controller now. Both drive the stage
    // through the controller only, so without it (the serial motion box, or
    // a controller that failed to open) they stay greyed.
    if (!p_.w.quick) return;
    quickpanel::frmVEQUICK& q = *p_.w.quick;
    // With the controller open and the jog unticked, these two are enabled while the X, Y and Z
    // boxes below stay greyed.
    for (QCheckBox* c : {q.MouseMoveCheck, q.ImageClickMoveCheck})
        c->setEnabled(ControllerOpen());
    // The jog's axes are offered while the jog is ticked.
    for (QCheckBox* c : {q.XCheck, q.YCheck, q.ZCheck})
        c->setEnabled(ControllerOpen() && q.MouseMoveCheck->isChecked());
}

// With no open controller the reply is left untouched. Otherwise it is filled even when the
// command fails, so callers must go by the return value, which is true for a GalilRC of 0.
bool MotionLink::GalilCommand(const std::string& command, std::string& reply) {
    if (!ControllerOpen()) return false;
    motion::SendGalilCmd(mc_, command);
    reply = ms_.GalilReply;
    return ms_.GalilRC == 0;
}

// Refuses NaN and infinite targets before anything reaches the controller. Motor type 1 takes the
// plain XY move, 2 the corrected one, and any other value gives false. True means the move was
// called; its outcome is not examined.
bool MotionLink::MoveStageTo(float x, float y, int16_t motorType) {
    if (!ControllerOpen() || !std::isfinite(x) || !std::isfinite(y)) return false;
    if (motorType == 1) {
        int16_t waitAfter = 0;
        motion::MoveXY(mc_, x, y, waitAfter);
    } else if (motorType == 2) {
        motion::MoveXYZCorrected(mc_, x, y);
    } else {
        return false;
    }
    return true;
}

bool MotionLink::ControllerTouchTick() {
    return ControllerOpen() && motion::ControllerTouchStep(mc_);
}

// The window's timer can still tick while no controller is open; such ticks do nothing.
void MotionLink::Timer2_Timer() {
    if (!ControllerOpen()) return;
    motion::JoystickTimerTick(mc_);
}

// A connected simulated stick takes precedence over the device. The reading is copied to joy even
// if the read fails, so the return value decides whether it counts.
bool MotionLink::ReadJoystick(motion::JoyInfo& joy) {
    platform::devices::JoyReading r;
    const bool answered = simStick_.connected ? simStick_.Read(r) : deviceStick_.Read(r);
    joy = {r.X, r.Y, r.Z, r.Buttons};
    return answered;
}

bool MotionLink::ReplayRunning() {
    return p_.statusBar.GetRunMode() == shell::RunMode::Replaying;
}

void MotionLink::RecordPositionLine() {
    if (p_.w.main) p_.w.main->TeachStraightMove();
}

void MotionLink::SetSpeedHigh() {
    p_.statusBar.Set_StatusBar("SP_V", "High");
}

void MotionLink::mnuOcardStop_Click() {
    // This tests the setting, not the open handle, so run mode and speed display are reset even
    // when the handle is -1.
    if (p_.counters.State().GalilDMC == 1) {
        if (p_.statusBar.GetRunMode() != shell::RunMode::Replaying) {
            ms_.ManualMoveState = 0;
            // ST halts motion and the running controller program, so XQ, which starts the routine
            // at label #BBB, has to come after it.
            motion::SendGalilCmd(mc_, "ST");
            motion::SendGalilCmd(mc_, "XQ#BBB");
            p_.statusBar.SetRunMode(shell::RunMode::Loaded, p_.msg(396));
            ms_.QAP_Speed = 1;
            p_.statusBar.Set_StatusBar("SP_V", "High");
        } else {
            EndRepeatRun();
        }
    }
    // Set on every path, including a replay and a stage without the controller.
    ms_.MotionAbort = -1;
}

// The actions look up windows and stage state when clicked, not when wired, so wiring may precede
// the set-up.
void MotionLink::WireMenus() {
    shell::MDIFormType* main = p_.w.main;
    if (!main) return;
    main->WireItem("mnuOcardStop2", [this] { mnuOcardStop_Click(); });
    main->WireItem("mnuOcardHome2", [this] { mnuOcardHome2_Click(); });
    main->WireItem("mnuFIX", [this] { mnuFIX_Click(); });
    main->WireItem("mnuVelocityPlot", [this] {
        if (p_.w.vemm) p_.w.vemm->Command1_Click();
    });
    main->WireItem("mnuMachineSetting", [this] { mnuMachineSetting_Click(); });
    // The box's origin, its way back there, and its Z origin.
    main->WireItem("mnuOcardOrgSet2", [this] {
        if (MotorisedStage()) motion::SendBoxFrame(mc_, motion::BoxFrame(mc_, 193));
    });
    main->WireItem("mnuOcardGotoOrg2", [this] {
        if (MotorisedStage()) motion::SendBoxFrame(mc_, motion::BoxFrame(mc_, 194));
    });
    main->WireItem("mnuOcradZOrgSet", [this] { motion::BoxZOriginSet(mc_, 1); });
    if (QAction* machine = main->MenuItem("mnuMachine"))
        if (QMenu* menu = machine->menu()) {
            menu->setToolTipsVisible(true);
            // The controller may open or close after wiring, so the state is worked out afresh
            // each time the menu opens.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { ShowStageMenuState(); });
        }
    ShowStageMenuState();
}

void MotionLink::ShowStageMenuState() {
    // The reference-mark search drives the axes through the motion controller:
    // offered where the settings name one, greyed while it is not open.
    if (QAction* home = p_.w.main ? p_.w.main->MenuItem("mnuFIX") : nullptr) {
        // Card "O", GalilDMC 1 and handle -1 give a visible but greyed entry with message 1627 as
        // its tooltip.
        home->setVisible(MotorisedStage() && p_.counters.State().GalilDMC == 1);
        home->setEnabled(ControllerOpen());
        home->setToolTip(ControllerOpen() ? QString() : QString::fromStdString(p_.msg(1627)));
    }
    QAction* ocard = p_.w.main ? p_.w.main->MenuItem("mnuOcard2") : nullptr;
    if (!ocard) return;
    if (MotorisedStage()) {
        ocard->setEnabled(true);
        ocard->setToolTip({});
        return; // the set-up shows it
    }
    // Without the motorised stage the menu stays out of sight.
    ocard->setVisible(false);
}

void MotionLink::mnuOcardHome2_Click() {
    // Nothing homes while the DXF view stands in for the machine: the work
    // system set up on the drawing stays.
    if (mc_.cc.neighbours && mc_.cc.neighbours->DxfSimulate()) return mc_.host.Warn(1868);
    if (MotorisedStage()) motion::SendBoxFrame(mc_, motion::BoxFrame(mc_, 192));
    kernel::KernelState& k = p_.kernel;
    // Back to the machine's own axes: origin at zero, Z direction (0, 0, 1), X direction (1, 0,
    // 0). This happens without a motorised stage as well.
    k.WcsOrgX = k.WcsOrgY = k.WcsOrgZ = 0;
    k.WcsZL = 0, k.WcsZM = 0, k.WcsZN = 1;
    k.WcsXL = 1, k.WcsXM = 0, k.WcsXN = 0;
    counters::CounterState& cs = p_.counters.State();
    cs.PosiOffsetX = cs.PosiOffsetY = cs.PosiOffsetZ = 0;
    cs.ProbeTouched = false;
    cs.DummyActive = 0;
    if (p_.w.image) {
        p_.w.image->DrawSurface().Cls();
        p_.w.image->update();
    }
}

motion::frmEdgeIndex& MotionLink::HomeWindow() {
    if (!home_) {
        home_ = new motion::frmEdgeIndex(mc_, p_.w.main);
        // Goes through MachineSettings(), so OK works even if the settings window has not been
        // created yet.
        home_->MachineSettingOK = [this] { MachineSettings().cmdok_Click(); };
        home_->Form_Load();
    }
    return *home_;
}

motion::frmMachineSetting& MotionLink::MachineSettings() {
    if (!settings_) {
        settings_ = new motion::frmMachineSetting(mc_, p_.w.main);
        // Set before Form_Load, so it is in place during the load. The outer callback is looked up
        // at each call and may be assigned later or left empty.
        settings_->QuickPanelLoad = [this] {
            if (quickPanelLoad) quickPanelLoad();
        };
        settings_->Form_Load();
    }
    return *settings_;
}

void MotionLink::mnuMachineSetting_Click() {
    const std::string entry = shell::AskAccessCode(p_.ui, "Password");
    if (!shell::AccessCodeMatches(entry, shell::AccessKey::Code, p_.counters.Context().iniFile))
        return; // a wrong code or Cancel opens nothing, without a message
    motion::frmMachineSetting& w = MachineSettings();
    w.Form_Load();
    w.show();
}

void MotionLink::mnuFIX_Click() {
    QCoreApplication::processEvents();
    motion::frmEdgeIndex& w = HomeWindow();
    w.show();
    w.Form_Load(); // it reads its settings again
}

// True means the port took the frame without throwing, not that the box answered. Exceptions end
// here as false.
bool MotionLink::WriteBox(const std::string& frame) {
    counters::CommPort& c1 = p_.counters.State().Comm1;
    if (!c1.PortOpen) return false;
    try {
        c1.Output(frame);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- host of the moves -------------------------------------------------------

double MotionLink::Monotonic() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed; only differences between two
    // readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MotionLink::ProcessEvents() {
    // Handlers run inside this call, so a Stop click can change ms_ in the middle of a move that
    // is waiting.
    QCoreApplication::processEvents();
}

void MotionLink::MainLoopTick() {
    main_.PollOnce();
}

void MotionLink::SetTimers(bool enabled) {
    SetTimer1(enabled);
    SetTimer2(enabled);
}

void MotionLink::SetTimer1(bool enabled) {
    SetPollingTimer(p_, enabled);
}

void MotionLink::SetTimer2(bool enabled) {
    SetJoystickTimer(p_, enabled);
}

bool MotionLink::Comm2Waiting() {
    counters::CommPort& c2 = p_.counters.State().Comm2;
    return c2.PortOpen && c2.InBufferCount() > 0;
}

void MotionLink::ClearComm2() {
    counters::CommPort& c2 = p_.counters.State().Comm2;
    // The input is read and dropped, so that old bytes are not taken for a new reply.
    if (c2.PortOpen) c2.Input();
}

void MotionLink::Warn(int16_t message) {
    p_.ui.MsgBox(p_.msg(message), platform::vbExclamation, p_.state.AppTitle);
}

void MotionLink::Inform(int16_t message) {
    p_.ui.MsgBox(p_.msg(message), platform::vbOKOnly, p_.state.AppTitle);
}

void MotionLink::InformText(const std::string& text) {
    p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
}

void MotionLink::SetRepeatAutoStep(int16_t value) {
    // The value is held in two places, here and in the program's run state; setting both together
    // keeps them equal.
    ms_.RepeatAutoStep = value;
    program_.Run().RepeatAutoStep = value;
}

void MotionLink::EndRepeatRun() {
    program_.EndRepeatRun();
}

void MotionLink::Beep() {
    p_.ui.Beep();
}

// ---- moves of the motion dialog and the replay -------------------------------

void MotionLink::MoveXY(float x, float y) {
    if (p_.counters.State().GalilDMC == 1) {
        motion::MoveXYPair(mc_, x, y);
        return;
    }
    // The serial motion box: its move frame, awaited until the stage arrives.
    int16_t waitAfter = 0;
    motion::MoveXY(mc_, x, y, waitAfter);
}

// On the serial path x and y are not used: MoveXYZ(10, 20, 5) passes on only the 5. A caller that
// needs the plane position as well has to call MoveXY.
void MotionLink::MoveXYZ(float x, float y, float z) {
    if (p_.counters.State().GalilDMC == 1) {
        motion::MoveXYZProbePair(mc_, x, y, z, ms_.DMC_SPEED, motion::kPlainMove);
        return;
    }
    // The serial motion box moves Z alone; its arrival is awaited.
    float settle = 0.1f;
    motion::MoveZ(mc_, z, settle);
}

} // namespace app
