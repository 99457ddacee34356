#pragma once
// The serial CNC box driver (interface letter "W"): the box's port, the
// frame encoders, the status reader R_STAT, the periodic step ReadAxis, the
// command driver DoCMD, the keypad dispatcher DoRDKB and the part-program
// sub-step queue. It lives for the whole run without a window; the console
// window is a view over it. Nothing here opens the port but the load step,
// and only reading its variables never does.
#include "motion/cncbox/CncFrames.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/prompt/UserPrompt.h"
#include "platform/serial/SerialPort.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace motion::cncbox {

// What the driver needs of the rest of the program.
class CncHost {
public:
    virtual ~CncHost() = default;
    // Monotonic seconds; every wait of the driver is bounded on it.
    virtual double Monotonic() = 0;
    // One round of a wait: an in-process simulated box is served; with
    // `events` the window events run too.
    virtual void WaitRound(bool events) {}
    virtual std::string LinearCard() = 0;
    virtual int16_t GalilDMC() { return 0; }
    // The device that stands for the box's port (a simulated box); empty:
    // the port number's device.
    virtual std::string PortDevice() { return {}; }
    // The measuring window's polling timer.
    virtual void SetPollingTimer(bool on) {}
    virtual std::string Msg(int16_t number) = 0;
    // The title of the program's message boxes.
    virtual std::string AppTitle() { return {}; }
    // The run state panel shows a part-program run (message 387).
    virtual bool ReplayRunning() { return false; }
    virtual void EndRepeatRun() {}
    // The replay may take its next line.
    virtual void StepDone() {}
    // Keypad: arm a command by its code (112 edge .. 181 cone with the
    // default point count and no output-item window; 521, 531, 541 with
    // their recall; 415 probe calibration).
    virtual void ArmCommand(int16_t code) {}
    virtual void DeleteLast() {}   // the measuring window's delete-last, when enabled
    virtual void Calculate() {}    // the toolbar's calculate, when enabled
    virtual void PressEnter() {}   // Enter to the program's own active modal dialog
    virtual void TeachG01() {}     // teach a linear-path point here
    virtual void TeachG03() {}     // teach a circular-path point here
    virtual void ClearWCNCG03() {} // the circular-path point is let go
    // Sub-step 6: the latched point into the measuring buffer when the
    // command waits for points; true when taken.
    virtual bool TakeLatchedPoint() { return false; }
    // The machine is held (a drawing stands in for it): no move goes out.
    virtual bool MotionHeld() { return false; }
};

class frmCNC {
public:
    frmCNC(CncHost& host, platform::UserPrompt& ui, std::string iniFile);

    // --- port and load ---
    platform::serial::SerialPort Comm1;
    // The load step: port set-up, [CNC] settings, start-up commands (letter
    // "W"). A failure shows "Error n = description" and skips the rest.
    void Form_Load();
    bool Loaded() const { return loaded_; }

    // --- frame buffer and send ---
    std::string txtSend;
    void DataCommunion();
    // The console's raw send: the text without checksum, with CR LF.
    void CmdSend_Click();

    // --- encoders (box units where the fields are counts, mm where said) ---
    void C_STAT();
    void C_ABSS(float x, float y, float z); // mm
    void C_RELS(float x, float y, float z); // mm; a status request first
    void C_Speed(float start, float top, float accelTime, int16_t type);
    void C_SPDH();
    void C_SPDL();
    void C_HOME();
    void C_REVD(float x, float y, float z); // mm
    void C_SFLS(const std::array<int32_t, 6>& limits);
    void C_HSFT(int32_t x, int32_t y, int32_t z);
    void C_VACC(int32_t accel, int32_t joySpeed);
    void C_STOP();
    void C_PCMD();
    void C_VCMD();
    void C_RDKB();
    void C_LATF();

    // --- status reader, periodic step, command driver ---
    void R_STAT();
    void ReadAxis();
    // Command 1..13; `sendType` 0: one send, a short answer wait; other:
    // answer and idle waits, up to four sends. False when no answer came.
    bool DoCMD(int16_t CMDNo, int16_t sendType);
    void DelayTime(double seconds, int16_t type);

    // --- keypad and sub-step queue ---
    void DoRDKB(const std::string& key);
    void C_REPG01(float x, float y, float z);
    // False (nothing queued) when the approach and the target are one point.
    bool C_REPG03(float g1x, float g1y, float g1z, float g3x, float g3y, float g3z, float length);
    void C_REPG09();
    bool Process_Command(int digit);
    void DoRepCMD(int16_t CMDNo);

    // --- public variables ---
    bool CNC_Open = false;
    std::array<int32_t, 3> Enc{}, LATF{}, Return{};
    bool LATFflag = false, Return_flag = false;
    bool QAP_STAT = false, Buffer_0 = false, Buffer_Busy = false;
    int16_t QAP_Speed = 1;
    float ReturnDist = 3;
    int16_t CNCSource = 2;
    int16_t TouchPts = 0;
    bool RepCMDNow = false;
    float G03_X = 0, G03_Y = 0, G03_Z = 0;
    std::string MemoMeasurePT;
    std::string CncStatMessage;
    bool LATFEable = false;
    bool Measu_OK = false;

    // Settings of the load step.
    int32_t HSpeedSTP = 0, HSpeedHSP = 0, HSpeedACT = 0;
    int32_t LSpeedSTP = 0, LSpeedHSP = 0, LSpeedACT = 0;
    int32_t RSpeedSTP = 0, RSpeedHSP = 0, RSpeedACT = 0;
    int32_t LimitXp = 0, LimitXm = 0, LimitYp = 0, LimitYm = 0, LimitZp = 0, LimitZm = 0;
    int32_t VZeroX = 0, VZeroY = 0, VZeroZ = 0;
    float ACCTime = 0;
    int16_t JosSpeed = 0;

    // Exchange state.
    bool CommunionNow = false;
    bool CommandNow = false;
    bool ReplyOK = false;
    std::string ReplyCode;
    int LastStatus = 0;
    std::string LastKeyCode;
    // The console's receive box follows the lines; the send box the frames.
    std::function<void(const std::string&)> onSent;
    std::function<void(const std::string&)> onLine;

private:
    double Now() { return host_.Monotonic(); }
    void Round(bool events = false) { host_.WaitRound(events); }
    void Send(const std::string& text);
    // The one way out to the box's port: frames and the console's raw text.
    void Write(const std::string& bytes);
    void SendCommand(int16_t CMDNo);
    void HandleStat(const StatFrame& f);
    void StatMessage(int16_t number, bool once);
    // A whole-number setting within `range`; one that is no such number
    // keeps `def` and is told once with the program's other replaced
    // settings.
    int32_t IniWhole(const char* section, const char* key, int32_t def,
                     platform::basic::NumberRange range, int len = 256);

    CncHost& host_;
    platform::UserPrompt& ui_;
    std::string iniFile_;
    bool loaded_ = false;
    LineSplitter RecvLine;
    double SendTime = -1e9, KeyTime = -1e9;
    // The code of the command DoCMD waits for, kept apart from ReplyCode:
    // the status requests in its waits replace ReplyCode, and a command
    // answered late must not be sent again.
    std::string pendingCode_;
    std::string RepSteps;
    int RepStepIdx = 0;
    bool RepDone = false;
    float RepTargetX = 0, RepTargetY = 0, RepTargetZ = 0;
};

} // namespace motion::cncbox
