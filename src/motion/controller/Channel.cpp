/*
 * Sends command texts to the motion controller and turns its replies into numbers, input states
 * and stops. Commands pass through SendGalilCmd, which leaves the result code in GalilRC and the
 * reply in GalilReply; both must be read before the next command overwrites them. CheckMotionStop
 * and WaitPastBound end a motion in the same order: stop handler, "ST", timers on, and the warning
 * last, when the state flags are already set.
 */
#include "motion/controller/Channel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/devices/MotionGate.h"

namespace motion {
namespace b = platform::basic;

std::string CmdInt(double value) {
    if (!std::isfinite(value)) return "0"; // callers check their values; never a word here
    char buf[48];
    // Adding 0.0 turns a negative zero into a plain one, so -0.4 gives "0" and not "-0".
    std::snprintf(buf, sizeof buf, "%.0f", b::RoundHalfEven(value) + 0.0);
    return buf;
}

std::string CmdNumber(float value) {
    if (!std::isfinite(value)) return "0";
    // Seven significant digits, never an exponent: the controller reads plain decimals.
    const double v = value;
    const double m = std::fabs(v);
    // Digits before the decimal point; zero is taken apart because its logarithm is not finite.
    // 25.4 has 2, so 5 decimals are printed and "25.40000" is trimmed to "25.4"; 0.05 has -1 and
    // gets 8 decimals.
    const int before = m > 0 ? static_cast<int>(std::floor(std::log10(m))) + 1 : 1;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(7 - before, 0, 20), v);
    std::string s = buf;
    // Zeros are cut only behind a decimal point; otherwise "300000" would shrink to "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

bool ReplyValue(const std::string& reply, double& value) {
    // A buffer of blanks has no CR and is refused like a reply that starts with one. What follows
    // the first CR, such as padding, is cut off.
    const size_t cr = reply.find('\r');
    if (cr == std::string::npos || cr < 1) return false;
    const auto v = b::ValChecked(reply.substr(0, cr + 1));
    if (!v) return false;
    value = *v;
    return true;
}

void SendGalilCmd(MotionContext& mc, const std::string& command) {
    MotionState& ms = mc.ms;
    // Blanked before anything can fail, so an earlier reply is not taken for the answer to this
    // command.
    ms.GalilReply.assign(256, ' ');
    ms.GalilReplyLen = 256;
    const std::string text = command.empty() ? ";" : command;
    // A command held back by the gate reports the same code as a missing library, so callers need
    // only one test.
    if (!platform::devices::MotionGatePasses(mc.cc.neighbours && mc.cc.neighbours->DxfSimulate(),
                                             platform::devices::MotionPath::Controller, text))
        return void(ms.GalilRC = platform::devices::kDmcNotOpen);
    platform::devices::MotionLib* lib = mc.host.Lib();
    if (!lib) {
        ms.GalilRC = platform::devices::kDmcNotOpen;
        return;
    }
    std::string reply;
    ms.GalilRC = lib->DMCCommand(ms.GalilHandle, text, reply, ms.GalilReplyLen);
    reply.resize(256, ' ');
    ms.GalilReply = reply;
    // The remainder is fetched into a local string and dropped: GalilReply keeps the first part,
    // while GalilReplyLen takes the length the library reported.
    if (ms.GalilRC == platform::devices::kDmcReplyTooLong) {
        int32_t len = 0;
        ms.GalilRC = lib->DMCGetAdditionalResponseLen(ms.GalilHandle, len);
        if (ms.GalilRC == 0) {
            ms.GalilReplyLen = len;
            std::string rest(static_cast<size_t>(std::max(0, len)) + 1, ' ');
            ms.GalilRC = lib->DMCGetAdditionalResponse(ms.GalilHandle, rest, len);
        }
    }
}

void QueryVariable(MotionContext& mc, const std::string& name, double& value) {
    SendGalilCmd(mc, name + "=?");
    double v = 0;
    if (mc.ms.GalilRC == 0 && ReplyValue(mc.ms.GalilReply, v)) value = v;
}

void ReadGalilInputs(MotionContext& mc) {
    SendGalilCmd(mc, "TI");
    double v = 0;
    // An unusable reply leaves the input as it was.
    if (mc.ms.GalilRC != 0 || !ReplyValue(mc.ms.GalilReply, v) || v < 0 || v > 2147483647.0) return;
    const uint32_t n = static_cast<uint32_t>(b::RoundHalfEven(v));
    // The fourth binary digit from the left; fewer than four digits: off.
    int digits = 0;
    for (uint32_t t = n; t; t >>= 1)
        ++digits;
    // 208 is 11010000 in binary, 8 digits; shifted right by 4 it leaves 1101, whose last digit is
    // 1: on. 8 is 1000 and gives off.
    mc.ms.DigitalIn4 = digits >= 4 && ((n >> (digits - 4)) & 1u) != 0;
}

void StopWarning(MotionContext& mc) {
    if (mc.ms.StopWarningOpen) return;
    mc.ms.StopWarningOpen = true;
    mc.host.Warn(1504);
    mc.ms.StopWarningOpen = false;
}

// Without events this is a busy loop that holds the calling thread for the whole time.
void WaitSeconds(MotionContext& mc, double seconds, bool events) {
    const double t0 = mc.host.Monotonic();
    while (mc.host.Monotonic() - t0 <= seconds)
        if (events) mc.host.ProcessEvents();
}

bool WaitPastBound(MotionContext& mc, double start) {
    if (mc.host.Monotonic() - start <= mc.ms.WaitBound) return false;
    mc.host.StopHandler();
    SendGalilCmd(mc, "ST");
    mc.ms.MotionAbort = -1;
    mc.host.SetTimers(true);
    StopWarning(mc);
    return true;
}

// Three things stop the motion: joystick button 2 held alone, the fourth input digit off, or a
// byte waiting on the second serial port. Note the sense of the input: on lets the motion
// continue, and off stops it without a look at the port.
void CheckMotionStop(MotionContext& mc) {
    MotionState& ms = mc.ms;
    mc.host.ReadJoystick(ms.Joy);
    ms.MotionStopped = 0;
    bool serial = false;
    if (ms.Joy.Buttons != 2) {
        ReadGalilInputs(mc);
        if (ms.DigitalIn4) {
            if (!mc.host.Comm2Waiting()) return;
            serial = true;
        }
    }
    mc.host.StopHandler();
    SendGalilCmd(mc, "ST");
    // The byte that caused the stop is removed, or the next check would stop again on it.
    if (serial) mc.host.ClearComm2();
    mc.host.SetTimers(true);
    ms.MotionStopped = -1;
    StopWarning(mc);
}

void ZeroGalilAxis(MotionContext& mc, const std::string& axis) {
    const counters::CounterState& cs = mc.cc.cs;
    if (cs.LinearCard != "O" || cs.GalilDMC != 1) return;
    SendGalilCmd(mc, "TPXYZW");
    const std::string& r = mc.ms.GalilReply;
    const size_t cr = r.find('\r');
    if (cr == std::string::npos || cr < 1 || mc.ms.ManualMoveState >= 3) return;
    // For "100,-250,30,0" and a CR, axis "Y" takes the text between the first two commas, -250. An
    // axis whose leading comma is missing returns without touching its zero.
    const std::string s = r.substr(0, cr + 1);
    const size_t c1 = s.find(','), c2 = c1 == std::string::npos ? c1 : s.find(',', c1 + 1);
    const size_t c3 = c2 == std::string::npos ? c2 : s.find(',', c2 + 1);
    std::string field;
    if (axis == "X")
        field = s.substr(0, c1);
    else if (axis == "Y" && c1 != std::string::npos)
        field = s.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    else if (axis == "Z" && c2 != std::string::npos)
        field = s.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
    else
        return;
    // The controller counts in 32 bits: a reply beyond that is no position
    // and leaves the zero as it was.
    const auto checked = b::ValChecked(field, {-2147483648.0, 2147483647.0});
    if (!checked) return;
    const float v = static_cast<float>(*checked);
    if (axis == "X") mc.ms.GalilZeroX = v;
    if (axis == "Y") mc.ms.GalilZeroY = v;
    if (axis == "Z") mc.ms.GalilZeroZ = v;
}

} // namespace motion
