#pragma once
// The motorised stage in the program: the motion controller (the simulated
// one on the simulated machine) behind the command channel, the waits of the
// moves running the measuring window's tick, the main window's stop, the
// machine menu and the controller's set-up at the interface set-up.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "app/LateSeam.h"
#include "app/seams/MainWindowSeam.h"
#include "app/seams/MotionSeam.h"
#include "app/seams/ProgramSeam.h"
#include "app/seams/Rs232TestSeam.h"
#include "motion/controller/Channel.h"
#include "motion/windows/frmEdgeIndex.h"
#include "motion/windows/frmMachineSetting.h"
#include "platform/devices/Joystick.h"
#include "platform/devices/SimMotionLib.h"

namespace app {

struct AppParts;

class MotionLink : public motion::MotionHost, public MotionSeam {
public:
    MotionLink(AppParts& parts, MainWindowSeam& main, ProgramSeam& program);
    // The serial box's test window, made after this link (it calls it too).
    void Bind(Rs232TestSeam& boxTest) { boxTest_.Bind(boxTest); }

    motion::MotionState& State() override { return ms_; }
    motion::MotionContext& Context() override { return mc_; }
    platform::devices::SimMotionLib& Controller() { return lib_; }
    bool ControllerOpen() const override;

    // The interface set-up of "O": its menu, and with GalilDMC 1 the controller.
    void SetupStage() override;
    // One command text; false when no controller is open. The image
    // window's mouse jog sends its jog and stop texts through it.
    bool GalilCommand(const std::string& command, std::string& reply) override;
    // The image window's click-to-move: to stage units (x, y) with the move
    // of `motorType` (1 the stepper move, 2 the corrected servo move); false
    // when no controller is open or the type has no move.
    bool MoveStageTo(float x, float y, int16_t motorType);
    // The main loop's probe-touch step; true when it took a touch.
    bool ControllerTouchTick() override;
    // The measuring window's joystick timer: the stop check and the joystick jog.
    void Timer2_Timer();
    // The joystick: the simulated machine's stick (moved on the simulator
    // window) while it is plugged in, else the system's joystick device, else
    // none.
    platform::devices::SimJoystick& SimStick() { return simStick_; }
    // Main-window commands.
    void mnuOcardStop_Click();
    // Home return: the box's home frame on "O", and on any interface the work
    // system back to the machine's, the offsets cleared, the image drawing cleared.
    void mnuOcardHome2_Click();
    // The machine menu on an interface without a motorised stage: the motion
    // items stand there greyed, so the menu never opens empty.
    void ShowStageMenuState();
    // The menu items of the stage, connected once the main window is there.
    void WireMenus();
    // The home window, loaded (not shown) on first use.
    motion::frmEdgeIndex& HomeWindow() override;
    void mnuFIX_Click();
    // The machine settings, loaded (not shown) on first use; the menu item
    // asks the access code first.
    motion::frmMachineSetting& MachineSettings();
    // Run after the machine settings' OK has stored them: the quick panel's load.
    std::function<void()> quickPanelLoad;
    void SetQuickPanelLoad(std::function<void()> load) override {
        quickPanelLoad = std::move(load);
    }
    void mnuMachineSetting_Click();
    // The moves of the motion dialog and of the replay's box lines.
    void MoveXY(float x, float y) override;
    void MoveXYZ(float x, float y, float z) override;

    // --- MotionHost ---
    platform::devices::MotionLib* Lib() override { return &lib_; }
    double Monotonic() override;
    void ProcessEvents() override;
    void MainLoopTick() override;
    void JoystickTick() override { Timer2_Timer(); }
    void SetTimers(bool enabled) override;
    void SetTimer1(bool enabled) override;
    void SetTimer2(bool enabled) override;
    bool WriteBox(const std::string& frame) override;
    void EchoBoxFrame(const std::string& frame) override { boxTest_->EchoBoxFrame(frame); }
    bool Comm2Waiting() override;
    void ClearComm2() override;
    void StopHandler() override { mnuOcardStop_Click(); }
    void Warn(int16_t message) override;
    void Inform(int16_t message) override;
    void InformText(const std::string& text) override;
    void SetRepeatAutoStep(int16_t value) override;
    void EndRepeatRun() override;
    void Beep() override;
    bool ReadJoystick(motion::JoyInfo& joy) override;
    bool ReplayRunning() override;
    void RecordPositionLine() override;
    void SetSpeedHigh() override;

private:
    void EnableQuickMotionBoxes();
    // The interface set-up is "O", the motorised stage.
    bool MotorisedStage() const;
    AppParts& p_;
    MainWindowSeam& main_;
    ProgramSeam& program_;
    LateSeam<Rs232TestSeam> boxTest_;
    platform::devices::SimMotionLib lib_;
    motion::MotionState ms_;
    motion::MotionContext mc_;
    bool timer2Wired_ = false;
    QPointer<motion::frmEdgeIndex> home_;
    QPointer<motion::frmMachineSetting> settings_;
    platform::devices::SimJoystick simStick_;
    platform::devices::LinuxJoystick deviceStick_;
};

} // namespace app
