/*
 * Builds command frames for a serial motion box, sends them and turns the lines that come back
 * into public state. A frame goes from a C_ method through Send and DataCommunion, which opens the
 * exchange by setting CommunionNow and noting its code in ReplyCode; R_STAT closes it when a whole
 * line arrives. ReadAxis asks for the status and moves the sub-step queue on by at most one digit
 * per call, while DoCMD blocks, pumping Round and R_STAT until its answer or a time limit.
 * Form_Load has to run first, since it opens the port and reads the speeds and limits that the
 * commands send.
 */
#include "motion/cncbox/CncDriver.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/devices/MotionGate.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <cmath>

namespace motion::cncbox {
namespace b = platform::basic;

namespace {
constexpr double kExchangeGiveUp = 0.1; // an open exchange is given up after this
constexpr double kAnswerWait = 0.3;     // a command's answer
constexpr double kStepAnswerWait = 0.2; // the status before a sub-step
constexpr double kIdleWait = 2.0;       // the box idle after a command
constexpr double kKeyRepeat = 0.1;      // a held key acts again at most this often
const char* const kStatTitle = "STAT MESSAGE";

// Throws instead of clamping. Callers convert while they are still building the text for Send, so
// a length that does not fit stops the command before its frame goes out.
int32_t Box(float mm) {
    const auto v = MmToBox(mm);
    if (!v) throw b::RuntimeError(b::errOverflow, "Overflow");
    return *v;
}
// Indexed by command number, for the message DoCMD shows. The entries have to match the codes that
// SendCommand and DoRepCMD send: 4, 5 and 8 are all SPDP, with different speed sets.
const char* ReplyCodeOf(int16_t no) {
    static const char* const codes[] = {"",     "HOME", "VCMD", "PCMD", "SPDP", "SPDP", "SPDH",
                                        "SPDL", "SPDP", "SFLS", "REVD", "STOP", "HSFT", "VACC"};
    return no >= 1 && no <= 13 ? codes[no] : "";
}

} // namespace

// Both references are kept for the driver's whole life, so the host and the prompt must outlive
// it.
frmCNC::frmCNC(CncHost& host, platform::UserPrompt& ui, std::string iniFile)
    : host_(host), ui_(ui), iniFile_(std::move(iniFile)) {}

int32_t frmCNC::IniWhole(const char* section, const char* key, int32_t def, b::NumberRange range,
                         int len) {
    return platform::profile::GetCheckedInt32(section, key, std::to_string(def), len, iniFile_,
                                              range);
}

// --- load -------------------------------------------------------------------

void frmCNC::Form_Load() {
    platform::profile::GatheredReplacements together; // the keys replaced, told in one message
    try {
        // R_STAT sets this again at the first STAT line, so true means the box has been heard
        // since the load.
        CNC_Open = false;
        const std::string letter = host_.LinearCard();
        const int16_t galil = host_.GalilDMC();
        // The port number is read, and the port opened below, only when GalilDMC() is 0.
        if (galil == 0)
            Comm1.SetCommPort(static_cast<int16_t>(IniWhole("SYSTEM", "PortNo", 1, {1, 99}, 2)));
        std::string settings = "9600,n,8,1";
        // With letter "O" the rate stays at 9600 and CNCSource is not read, so it keeps the value
        // it had. Otherwise the default source 2 has no case of its own and falls to the last arm,
        // 19200.
        if (letter != "O") {
            CNCSource = static_cast<int16_t>(IniWhole("SYSTEM", "CNCSource", 2, {0, 9}, 2));
            switch (CNCSource) {
            case 0:
                settings = "115200,n,8,1";
                break;
            case 1:
                settings = "57600,n,8,1";
                break;
            case 3:
                settings = "9600,n,8,1";
                break;
            default:
                settings = "19200,n,8,1";
            }
        }
        Comm1.SetSettings(settings);
        Comm1.binaryInput = true;
        Comm1.SetIniFile(iniFile_);
        Comm1.SetDeviceOverride(host_.PortDevice());
        // Opening comes last, after the rate, binary mode and device override are in place.
        if (galil == 0) Comm1.SetPortOpen(true);
        LATFflag = false, Return_flag = false, TouchPts = 0, CommandNow = false, LATFEable = false;
        // Speeds in pulses per second and times in milliseconds are positive
        // counts; limits and zero places are counts of the box's 32-bit
        // fields. The acceleration time and joystick speed go out in
        // 4-digit hexadecimal fields.
        constexpr b::NumberRange kCount{0, 2147483647.0}, kAny32{-2147483648.0, 2147483647.0};
        auto speed = [&](const char* key, int32_t def) {
            return IniWhole("CNC", key, def, kCount);
        };
        auto counts = [&](const char* key, int32_t def) {
            return IniWhole("CNC", key, def, kAny32);
        };
        HSpeedSTP = speed("HSpeedSTP", 1200), HSpeedHSP = speed("HSpeedHSP", 12000);
        HSpeedACT = speed("HSpeedACT", 1000);
        LSpeedSTP = speed("LSpeedSTP", 400), LSpeedHSP = speed("LSpeedHSP", 4000);
        LSpeedACT = speed("LSpeedACT", 1000);
        RSpeedSTP = speed("RSpeedSTP", 400), RSpeedHSP = speed("RSpeedHSP", 4000);
        RSpeedACT = speed("RSpeedACT", 1000);
        LimitXp = counts("LimitXp", 999999), LimitXm = counts("LimitXm", -99999);
        LimitYp = counts("LimitYp", 999999), LimitYm = counts("LimitYm", -99999);
        LimitZp = counts("LimitZp", 999999), LimitZm = counts("LimitZm", -99999);
        // A return distance the box cannot take (not a finite length below a
        // metre) keeps the default.
        ReturnDist = platform::profile::GetCheckedFloat("CNC", "ReturnDist", "3", 256, iniFile_,
                                                        {-999.999, 999.999});
        VZeroX = counts("VZeroX", 0), VZeroY = counts("VZeroY", 0), VZeroZ = counts("VZeroZ", 0);
        ACCTime = static_cast<float>(IniWhole("CNC", "ACCTime", 100, {0, 65535}));
        JosSpeed = static_cast<int16_t>(IniWhole("CNC", "JosSpeed", 150, {0, 32767}));
        // Set before the start-up commands: an exception from one of them is shown, but Loaded()
        // still answers true.
        loaded_ = true;
        // Sends VCMD, the three SPDP sets (types 2, 1, 3), REVD, SFLS, VACC and HSFT, once each.
        // The results are dropped, so a box that does not answer costs only the short waits and
        // does not end the load. The settings above must be read by now, as these frames carry
        // them.
        if (letter == "W")
            for (int16_t no : {2, 4, 5, 8, 10, 9, 13, 12})
                DoCMD(no, 0);
    } catch (const b::RuntimeError& e) {
        ui_.MsgBox("Error " + std::to_string(e.Number()) + " = " + e.what(),
                   platform::vbInformation, host_.AppTitle());
    } catch (const std::exception& e) {
        ui_.MsgBox(std::string("Error 5 = ") + e.what(), platform::vbInformation, host_.AppTitle());
    }
}

// --- send -------------------------------------------------------------------

void frmCNC::DataCommunion() {
    // A refused frame leaves no open exchange behind: CommunionNow, ReplyCode and SendTime stay as
    // they were, and onSent is not told.
    if (!platform::devices::MotionGatePasses(host_.MotionHeld(),
                                             platform::devices::MotionPath::CncBox, txtSend))
        return;
    CommunionNow = true;
    // Mid counts from 1, so position 2 skips the "@": "@HOME00" gives "HOME", the code R_STAT
    // compares with the answer's.
    ReplyCode = b::Mid(txtSend, 2, 4);
    Write(FrameOf(txtSend));
    if (onSent) onSent(txtSend);
    SendTime = Now();
}

void frmCNC::Write(const std::string& bytes) {
    // Every byte the program sends the box leaves here.
    Comm1.Output(bytes);
}

void frmCNC::Send(const std::string& text) {
    txtSend = text;
    DataCommunion();
}

void frmCNC::CmdSend_Click() {
    // Goes round DataCommunion, so no exchange is opened and ReplyCode is untouched. With letter
    // "O" three fixed bytes go out whatever the text says; the length is given so that the string
    // is built from a count, not a terminator.
    const std::string text =
        host_.LinearCard() == "O" ? std::string("\x11\xC4\x13", 3) : b::Trim(txtSend) + "\r\n";
    Write(text);
    if (onSent) onSent(txtSend);
}

// Leaves ReplyOK alone on purpose: DoCMD sends status requests after its answer has come, and
// clearing the flag here would make it send the command again.
void frmCNC::C_STAT() {
    Send(TextSTAT());
}
void frmCNC::C_ABSS(float x, float y, float z) {
    ReplyOK = false;
    Send(TextABSS(Box(x), Box(y), Box(z)));
}
void frmCNC::C_RELS(float x, float y, float z) {
    // Built before the status request, so that an overflow in Box throws with nothing sent at all.
    const std::string text = TextRELS(Box(x), Box(y), Box(z));
    C_STAT();
    Send(text);
}
void frmCNC::C_Speed(float start, float top, float accelTime, int16_t type) {
    ReplyOK = false;
    Send(TextSPDP(b::CLng(start), b::CLng(top), b::CLng(accelTime), type));
}
void frmCNC::C_SPDH() {
    Send(TextPlain("SPDH"));
}
void frmCNC::C_SPDL() {
    Send(TextPlain("SPDL"));
}
void frmCNC::C_HOME() {
    platform::profile::GatheredReplacements together; // the keys replaced, told in one message
    ReplyOK = false;
    // The speeds are read at each homing, not at load, so an edited settings file counts from the
    // next HOME on.
    auto speed = [&](const char* key) { return IniWhole("CNC", key, 1500, {0, 2147483647.0}); };
    const int32_t x = speed("HomeSpeedX"), y = speed("HomeSpeedY"), z = speed("HomeSpeedZ");
    Send(TextHOME(x, y, z));
}
void frmCNC::C_REVD(float x, float y, float z) {
    ReplyOK = false;
    Send(TextREVD(Box(x), Box(y), Box(z)));
}
void frmCNC::C_SFLS(const std::array<int32_t, 6>& limits) {
    ReplyOK = false;
    Send(TextSFLS(limits));
}
void frmCNC::C_HSFT(int32_t x, int32_t y, int32_t z) {
    ReplyOK = false;
    Send(TextHSFT(x, y, z));
}
void frmCNC::C_VACC(int32_t accel, int32_t joySpeed) {
    ReplyOK = false;
    Send(TextVACC(accel, joySpeed));
}
void frmCNC::C_STOP() {
    Send(TextPlain("STOP"));
}
void frmCNC::C_PCMD() {
    ReplyOK = false;
    Send(TextPlain("PCMD"));
}
void frmCNC::C_VCMD() {
    ReplyOK = false;
    Send(TextPlain("VCMD"));
}
void frmCNC::C_RDKB() {
    if (!CommunionNow) Send(TextPlain("RDKB"));
}
void frmCNC::C_LATF() {
    // Needs a box that has already sent a STAT line, and never cuts into an open exchange;
    // otherwise the call does nothing.
    if (!CNC_Open || CommunionNow) return;
    ReplyOK = false;
    Send(TextPlain("LATF"));
    ReplyOK = true;
}

// --- status reader ------------------------------------------------------------

void frmCNC::R_STAT() {
    if (!Comm1.PortOpen()) return;
    std::string bytes;
    try {
        bytes = Comm1.Input();
    } catch (const std::exception&) {
        // A failed read ends the exchange and drops the half-received line, so its start is not
        // joined to bytes that come later.
        CommunionNow = false;
        RecvLine.Clear();
        return;
    }
    for (const std::string& line : RecvLine.Feed(bytes)) {
        if (onLine) onLine(line);
        const BoxLine d = DecodeLine(line);
        if (d.code == "STAT") CNC_Open = true;
        if (d.kind == LineKind::Stat) {
            HandleStat(d.stat);
        } else if (d.kind == LineKind::Answer) {
            // pendingCode_ catches late answers. Say DoCMD sends REVD: after 0.1 s ReadAxis gives
            // the exchange up and asks for the status, which makes ReplyCode "STAT"; a REVD answer
            // at 0.25 s still matches here. An answer without OK leaves ReplyOK false, so DoCMD
            // goes on waiting and may send again.
            if (d.code == ReplyCode || (!pendingCode_.empty() && d.code == pendingCode_)) {
                CommandNow = false;
                if (d.ok) ReplyOK = true;
            }
        }
        // A bad frame is dropped alone; the lines after it in the batch
        // still count.
        CommunionNow = false;
    }
}

void frmCNC::StatMessage(int16_t number, bool once) {
    // CncStatMessage serves as the "already told" mark for 755 and 756 together: while it holds
    // either text, neither is shown. Key "0401" clears it. It is set before the box opens, so a
    // status handled meanwhile does not show a second one.
    if (once && !CncStatMessage.empty()) return;
    const std::string text = host_.Msg(number);
    if (once) CncStatMessage = text;
    ui_.MsgBox(text, platform::vbExclamation, kStatTitle);
}

void frmCNC::HandleStat(const StatFrame& f) {
    QAP_STAT = false;
    const int status = f.status;
    // Compared before LastStatus is overwritten. Only the 0x80 message depends on it, so a
    // condition that stays on is told once, not at each poll.
    const bool changed = status != LastStatus && status != 0;
    LastStatus = status;
    if (status & 0x80) {
        if (host_.ReplayRunning()) host_.EndRepeatRun();
        RepCMDNow = false;
        // Drops only the unfinished tail. R_STAT is looping over lines already split off, so the
        // rest of its batch is still handled.
        RecvLine.Clear();
        if (changed) ui_.MsgBox(host_.Msg(940), platform::vbExclamation, kStatTitle);
        Comm1.ClearInput();
    }
    if (status & 0x40) {
        if (host_.ReplayRunning()) host_.EndRepeatRun();
        RepCMDNow = false;
        // Polling is off while the message box stands open and comes back on once it is closed.
        host_.SetPollingTimer(false);
        RecvLine.Clear();
        ui_.MsgBox(host_.Msg(757), platform::vbExclamation, kStatTitle);
        host_.SetPollingTimer(true);
    }
    if (status & 0x20) {
        // The polling stays off until the operator starts over.
        host_.SetPollingTimer(false);
        StatMessage(756, true);
    }
    if (status & 0x08) {
        host_.SetPollingTimer(false);
        StatMessage(755, true);
        host_.SetPollingTimer(true);
    }
    // The low two bits give three outcomes: 0 is idle, 3 is a full buffer, and 1 or 2 set neither
    // flag. Status 0x21, for example, shows message 756 and leaves QAP_STAT false, so DoCMD keeps
    // waiting for idle.
    Buffer_Busy = false, Buffer_0 = false;
    if ((status & 3) == 0) Buffer_0 = true, QAP_STAT = true;
    if ((status & 3) == 3) Buffer_Busy = true, QAP_STAT = false;
    if (f.returned) Return_flag = true, Return = f.counts;
    // One frame carries one set of counts. In a latched frame it is the latched point, so Enc
    // keeps the position of the last unlatched frame.
    if (f.latched)
        LATFflag = true, LATF = f.counts;
    else
        Enc = f.counts;
    LastKeyCode = f.key;
    // "0600" counts as no key. KeyTime is taken before the dispatch, so the repeat time runs from
    // the start of the action and not from its end.
    if (LastKeyCode != "0600" && Now() - KeyTime > kKeyRepeat) {
        KeyTime = Now();
        DoRDKB(LastKeyCode);
    }
}

// --- periodic step --------------------------------------------------------------

void frmCNC::ReadAxis() {
    if (!Comm1.PortOpen()) return;
    // Frees the line when an answer is lost; without this the test below would block status
    // requests for good.
    if (CommunionNow && Now() - SendTime > kExchangeGiveUp)
        CommunionNow = false, CommandNow = false;
    if (CommandNow || CommunionNow) return;
    C_STAT();
    // The queue needs a fresh status before each sub-step, so the request just sent is waited for
    // here instead of being left to the next call.
    if (!RepCMDNow) return;
    const double t0 = Now();
    while (CommunionNow && Now() - t0 <= kStepAnswerWait) {
        Round();
        R_STAT();
    }
    // RepCMDNow is tested again because a status with 0x80 or 0x40, read in the wait above,
    // cancels the queue. A full buffer only puts the step off to a later call.
    if (RepStepIdx == 0 || Buffer_Busy || !RepCMDNow) return;
    // RepStepIdx counts from 1, with 0 for no queue. In "12453" index 3 picks '4', and '4' - '0'
    // is 4, the low-speed step.
    Process_Command(RepSteps[static_cast<size_t>(RepStepIdx - 1)] - '0');
    if (RepDone || RepStepIdx + 1 > static_cast<int>(RepSteps.size())) {
        RepStepIdx = 0;
        RepCMDNow = false;
        CommandNow = false;
    } else {
        ++RepStepIdx;
    }
}

// --- command driver -------------------------------------------------------------------

void frmCNC::SendCommand(int16_t CMDNo) {
    // 1 to 7 share their frames with the sub-step queue; the rest are sent only from here.
    if (CMDNo >= 1 && CMDNo <= 7) {
        DoRepCMD(CMDNo);
        return;
    }
    switch (CMDNo) {
    case 8:
        ReplyCode = "SPDP", C_Speed(RSpeedSTP, RSpeedHSP, RSpeedACT, 3);
        break;
    case 9:
        ReplyCode = "SFLS", C_SFLS({LimitXp, LimitXm, LimitYp, LimitYm, LimitZp, LimitZm});
        break;
    case 10:
        ReplyCode = "REVD", C_REVD(ReturnDist, ReturnDist, ReturnDist);
        break;
    case 11:
        ReplyCode = "STOP", C_STOP();
        break;
    case 12:
        ReplyCode = "HSFT", C_HSFT(VZeroX, VZeroY, VZeroZ);
        break;
    case 13:
        // -1 makes TextVACC leave the joystick field out, so only source 2 gets it.
        ReplyCode = "VACC",
        C_VACC(b::CLng(ACCTime), CNCSource == 2 ? static_cast<int32_t>(JosSpeed) : -1);
        break;
    default:
        break;
    }
}

bool frmCNC::DoCMD(int16_t CMDNo, int16_t sendType) {
    host_.SetPollingTimer(false);
    // Runs on every way out, an overflow exception included, so polling does not stay off and an
    // old pending code cannot match a later answer.
    struct TimerBack {
        CncHost& h;
        frmCNC& d;
        ~TimerBack() {
            d.pendingCode_.clear();
            h.SetPollingTimer(true);
        }
    } back{host_, *this};
    ReplyOK = false;
    for (int tries = 1;; ++tries) {
        double t0 = Now();
        CommandNow = true;
        // Lets an exchange that is still open finish first, so that its answer is not taken for
        // this command's. After 0.3 s the command goes out regardless.
        while (CommunionNow && Now() - t0 <= kAnswerWait) {
            Round();
            R_STAT();
        }
        SendCommand(CMDNo);
        // Copied after the send and before any ReadAxis call, whose status request would replace
        // ReplyCode. A number outside 1 to 13 sends nothing and leaves it empty.
        pendingCode_ = CMDNo >= 1 && CMDNo <= 13 ? ReplyCode : std::string();
        CommandNow = false;
        t0 = Now();
        if (sendType == 0) {
            // Any complete line closes the exchange and ends this wait, so the result is false
            // when the first line is not the command's OK.
            while (CommunionNow && Now() - t0 <= kAnswerWait) {
                Round();
                R_STAT();
            }
            return ReplyOK;
        }
        // The answer may come until the bound, also after status requests
        // have gone out: the command is sent again only after that.
        while (!ReplyOK && Now() - t0 <= kAnswerWait) {
            ReadAxis();
            Round();
            R_STAT();
        }
        // Cleared so that only a status read from here on can report idle; an earlier one may date
        // from before the command took effect.
        QAP_STAT = false;
        for (;;) {
            ReadAxis();
            // t0 is still the time of the send, so this wait ends 2.0 s after the send and not 2.0
            // s after the answer.
            if (Now() - t0 > kIdleWait) break;
            Round();
            R_STAT();
            if (QAP_STAT) break;
        }
        // An answer that came during the idle wait counts too. With tries at 4 the loop ends,
        // answered or not.
        if (tries > 3 || ReplyOK) break;
    }
    // Four sends without an answer: the operator learns that the box did
    // not take the command instead of the program going on as if it had.
    if (!ReplyOK && CMDNo >= 1 && CMDNo <= 13)
        ui_.MsgBox(host_.Msg(1832) + " " + ReplyCodeOf(CMDNo), platform::vbExclamation,
                   host_.AppTitle());
    return ReplyOK;
}

void frmCNC::DelayTime(double seconds, int16_t type) {
    // Only passes time: it reads no lines itself. Type 1 lets window events run during the wait.
    const double t0 = Now();
    while (Now() - t0 <= seconds)
        Round(type == 1);
}

// --- keypad -------------------------------------------------------------------------------

void frmCNC::DoRDKB(const std::string& key) {
    // Keys are ignored while a part program runs, so the keypad cannot arm or teach anything in
    // the middle of it.
    if (host_.ReplayRunning()) return;
    struct Arm {
        const char* key;
        int16_t code;
    };
    static const Arm measuring[] = {{"0004", 112}, {"0104", 121}, {"0204", 131}, {"0304", 141},
                                    {"0404", 171}, {"0002", 181}, {"0102", 161}};
    for (const Arm& a : measuring)
        if (key == a.key) {
            // An earlier latched point must not count for the command being armed.
            LATFflag = false;
            host_.ArmCommand(a.code);
            return;
        }
    static const Arm coord[] = {{"0202", 521}, {"0302", 531}, {"0402", 541}, {"0001", 415}};
    for (const Arm& a : coord)
        if (key == a.key) {
            LATFflag = false;
            host_.ArmCommand(a.code);
            return;
        }
    if (key == "0101") {
        host_.DeleteLast();
    } else if (key == "0301") {
        host_.Calculate();
    } else if (key == "0401") {
        // With a status message on record the key only acknowledges it, which lets StatMessage
        // show the next one; Enter takes a second press.
        if (!CncStatMessage.empty())
            CncStatMessage.clear();
        else
            host_.PressEnter();
    } else if (key == "0308") {
        host_.TeachG01();
    } else if (key == "0408") {
        // Elsewhere this one key alternates: at QAP_Speed 0 it only switches to 1, at 1 it goes
        // back to 0 and teaches the point. Source 2 ignores it; "0700" and "0701" set the two
        // states directly.
        if (CNCSource == 2) return;
        if (QAP_Speed == 1) {
            QAP_Speed = 0;
            host_.TeachG03();
        } else {
            QAP_Speed = 1;
        }
    } else if (key == "0700") {
        QAP_Speed = 0;
        host_.TeachG03();
    } else if (key == "0701") {
        QAP_Speed = 1;
        host_.ClearWCNCG03();
    }
}

// --- sub-step queue -------------------------------------------------------------------------

void frmCNC::C_REPG01(float x, float y, float z) {
    RepDone = false;
    RepTargetX = x, RepTargetY = y, RepTargetZ = z;
    // The digits are Process_Command's steps: high speed, move to the target, done. ReadAxis
    // starts on them once RepCMDNow is set.
    RepSteps = "123";
    RepStepIdx = 1;
    RepCMDNow = true;
}

bool frmCNC::C_REPG03(float g1x, float g1y, float g1z, float g3x, float g3y, float g3z,
                      float length) {
    const double dx = double(g3x) - g1x, dy = double(g3y) - g1y, dz = double(g3z) - g1z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    RepTargetX = g1x, RepTargetY = g1y, RepTargetZ = g1z;
    // Approach and target in one point give no direction to probe along.
    if (!(d > 0) || !std::isfinite(d)) return false;
    // Stretches the line from approach to target by `length` past the target. From (0,0,0) to
    // (3,4,0), d is 5; a length of 5 gives t = 2 and an end point of (6,8,0).
    const double t = (d + length) / d;
    G03_X = static_cast<float>(g1x + dx * t);
    G03_Y = static_cast<float>(g1y + dy * t);
    G03_Z = static_cast<float>(g1z + dz * t);
    RepDone = false;
    // High speed, move to the approach point, low speed, move to the stretched end point, done.
    // The change to low speed has to stand between the two moves.
    RepSteps = "12453";
    RepStepIdx = 1;
    RepCMDNow = true;
    ++TouchPts;
    return true;
}

void frmCNC::C_REPG09() {
    RepDone = false;
    // PCMD, high speed, HOME, done.
    RepSteps = "8173";
    RepStepIdx = 1;
    RepCMDNow = true;
}

void frmCNC::DoRepCMD(int16_t CMDNo) {
    switch (CMDNo) {
    case 1:
        ReplyCode = "HOME", C_HOME();
        break;
    case 2:
        ReplyCode = "VCMD", C_VCMD();
        break;
    case 3:
        ReplyCode = "PCMD", C_PCMD();
        break;
    case 4:
        ReplyCode = "SPDP", C_Speed(HSpeedSTP, HSpeedHSP, HSpeedACT, 2);
        break;
    case 5:
        ReplyCode = "SPDP", C_Speed(LSpeedSTP, LSpeedHSP, LSpeedACT, 1);
        break;
    case 6:
        // QAP_Speed follows the speed frame, so the keypad's "0408" starts from the speed last
        // chosen here.
        ReplyCode = "SPDH", C_SPDH(), QAP_Speed = 1;
        break;
    case 7:
        ReplyCode = "SPDL", C_SPDL(), QAP_Speed = 0;
        break;
    default:
        break;
    }
}

bool frmCNC::Process_Command(int digit) {
    // Must come before the step: SPDH and SPDL do not clear the flag themselves, and an old true
    // would skip the wait below.
    ReplyOK = false;
    switch (digit) {
    case 1:
        DoRepCMD(6);
        break;
    case 2:
        C_ABSS(RepTargetX, RepTargetY, RepTargetZ);
        break;
    case 3:
        // Needs no answer from the box. RepDone makes ReadAxis close the queue, and setting
        // ReplyOK skips the wait.
        RepDone = true;
        host_.StepDone();
        ReplyOK = true;
        break;
    case 4:
        DoRepCMD(7);
        break;
    case 5:
        C_ABSS(G03_X, G03_Y, G03_Z);
        break;
    case 6:
        if (LATFflag && host_.TakeLatchedPoint()) {
            LATFflag = false;
            ReplyOK = true;
        }
        break;
    case 7:
        DoRepCMD(1);
        break;
    case 8:
        DoRepCMD(3);
        break;
    case 9:
        DoRepCMD(2);
        break;
    default:
        break;
    }
    const double t0 = Now();
    // No status request goes out from this loop, so ReplyCode still names the step's own command
    // when the answer arrives.
    while (!ReplyOK && Now() - t0 <= kAnswerWait) {
        Round();
        R_STAT();
    }
    return ReplyOK;
}

} // namespace motion::cncbox
