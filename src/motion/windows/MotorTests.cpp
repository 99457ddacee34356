/*
 * Sends motor, gear and gain commands to the controller and turns the replies into values. Results
 * come back through mc.ms: GalilRC must be 0 and GalilReply must parse, and both are read before
 * the next command goes out. RunGearTest measures the ratios and sets them in the running
 * controller, while RewriteGearLines puts ratio texts into the stored program. Values the
 * controller computes itself are first assigned to a controller variable and then asked for by
 * that variable's name.
 */
#include "motion/windows/MotorTests.h"

#include <charconv>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/files/Files.h"

namespace motion {
namespace b = platform::basic;
namespace {

const char kAxes[4] = {'X', 'Y', 'Z', 'W'};

// "name=" asked; its reply's number by the reply rule.
bool Ask(MotionContext& mc, const std::string& name, double& value) {
    SendGalilCmd(mc, name + "=");
    return mc.ms.GalilRC == 0 && ReplyValue(mc.ms.GalilReply, value);
}

} // namespace

std::array<MotorState, 4> QueryMotorStates(MotionContext& mc) {
    for (char a : kAxes)
        SendGalilCmd(mc, std::string("Motor") + a + "=_MO" + a);
    std::array<MotorState, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        double v = -1;
        SendGalilCmd(mc, std::string("Motor") + kAxes[i] + "=?");
        const bool usable = mc.ms.GalilRC == 0 && ReplyValue(mc.ms.GalilReply, v);
        // usable is tested first, so the starting -1 or a half-read v never counts as a state; a
        // number other than 0 and 1 is Unknown too.
        out[i] = !usable  ? MotorState::Unknown
                 : v == 1 ? MotorState::Off
                 : v == 0 ? MotorState::On
                          : MotorState::Unknown;
    }
    return out;
}

// A servo (type 2) is switched on at a defined position of 0 and then given back the position read
// before: with 1200 on X the commands are DPX=0, SHX, DPX=1200. The position must therefore be
// read before the first DP.
void MotorOn(MotionContext& mc, int axis, bool pressedByOperator) {
    if (axis < 0 || axis > 3) return;
    const std::string a(1, kAxes[axis]);
    if (axis == 3) {
        SendGalilCmd(mc, "SHW");
        return;
    }
    SendGalilCmd(mc, "Coord" + a + "=_TP" + a);
    double position = 0;
    if (!Ask(mc, "Coord" + a, position)) position = 0;
    if (mc.ms.MotorType == 2) {
        if (!pressedByOperator) return;
        SendGalilCmd(mc, "DP" + a + "=0");
        SendGalilCmd(mc, "SH" + a);
        SendGalilCmd(mc, "DP" + a + "=" + CmdInt(position));
    } else if (mc.ms.MotorType == 1) {
        SendGalilCmd(mc, "SH" + a);
    }
}

void MotorOff(MotionContext& mc, int axis) {
    if (axis < 0 || axis > 3) return;
    SendGalilCmd(mc, std::string("MO") + kAxes[axis]);
}

std::string RatioText(double ratio) {
    if (!std::isfinite(ratio)) return "0";
    // The longest texts come from tiny ratios: "0.", some 300 zeros and up to 17 digits, which
    // still fits in 400 characters.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, ratio, std::chars_format::fixed);
    std::string s(buf, r.ptr);
    return s == "-0" ? "0" : s;
}

// "100, 200, -300, 0" and a CR give 100, 200 and -300; the fourth field is not looked at. The
// counts are stored one by one, so after false the array may be partly filled and must not be
// used.
bool ReplyCounts(const std::string& reply, std::array<double, 3>& counts) {
    const size_t cr = reply.find('\r');
    if (cr == std::string::npos || cr < 1) return false;
    const std::string line = reply.substr(0, cr);
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos && i < 2) return false;
        const std::string f = b::Trim(
            line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (f.empty() || !b::IsNumeric(f, '.')) return false;
        double v = 0;
        try {
            v = b::ToNumber(f, '.');
        } catch (const b::RuntimeError&) {
            return false;
        }
        if (!std::isfinite(v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
            return false;
        counts[i] = v;
        start = comma + 1;
    }
    return true;
}

bool RunGearTest(MotionContext& mc, int32_t pulses, int32_t speed, std::array<double, 3>& ratios) {
    // pulses is the divisor of the ratios, so 0 is refused before the controller is touched.
    if (pulses == 0) return false;
    const std::string s = CmdInt(speed), p = CmdInt(pulses);
    SendGalilCmd(mc, "ST;DE0,0,0,0");
    SendGalilCmd(mc, "JG" + s + "," + s + "," + s);
    SendGalilCmd(mc, "PR" + p + "," + p + "," + p);
    SendGalilCmd(mc, "BGXYZ;AMXYZ;WT100");
    SendGalilCmd(mc, "WT1000");
    WaitSeconds(mc, 3, false);
    SendGalilCmd(mc, "TPXYZW");
    std::array<double, 3> counts{};
    const bool usable = mc.ms.GalilRC == 0 && ReplyCounts(mc.ms.GalilReply, counts);
    if (!usable || counts[0] == 0 || counts[1] == 0 || counts[2] == 0) {
        // Nothing measured: no ratio goes to the controller or the file.
        SendGalilCmd(mc, "ST");
        SendGalilCmd(mc, "XQ#BBB");
        return false;
    }
    // The sign of the count is kept: with 1000 pulses, 500 counts give 0.5 and -250 give -0.25.
    for (size_t i = 0; i < 3; ++i)
        ratios[i] = counts[i] / pulses;
    SendGalilCmd(mc, "XQ#BBB;ST");
    // #AAA is the label under which WithGearLines places the stored ratios, so the new values are
    // sent after it has been started.
    SendGalilCmd(mc, "XQ#AAA");
    const char* names[3] = {"GEARX1=", "GEARY1=", "GEARZ1="};
    for (size_t i = 0; i < 3; ++i)
        SendGalilCmd(mc, names[i] + RatioText(ratios[i]));
    // A bare ST halts the controller's program as well as the motion, so #BBB has to be started
    // again after it.
    SendGalilCmd(mc, "ST");
    SendGalilCmd(mc, "XQ#BBB");
    return true;
}

// "#AAA", "GEARX1=1", "EN" become "#AAA", the three new lines, "EN". A second run with the same
// ratios gives the same text. A program without an exact "#AAA" line comes out with no gear lines
// at all.
std::string WithGearLines(const std::string& program, const std::array<std::string, 3>& ratios) {
    std::string out;
    size_t start = 0;
    while (start < program.size()) {
        size_t end = program.find('\n', start);
        std::string line =
            program.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? program.size() : end + 1;
        // The CR must go before the comparison with "#AAA", and it would otherwise be doubled when
        // CR LF is added.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string head = line.substr(0, 6);
        if (head == "GEARX1" || head == "GEARY1" || head == "GEARZ1") continue;
        out += line + "\r\n";
        if (line == "#AAA") {
            out += "GEARX1=" + ratios[0] + "\r\n";
            out += "GEARY1=" + ratios[1] + "\r\n";
            out += "GEARZ1=" + ratios[2] + "\r\n";
        }
    }
    return out;
}

bool RewriteGearLines(const std::filesystem::path& file, const std::array<std::string, 3>& ratios,
                      std::string& error) {
    const std::optional<std::string> program = platform::files::ReadWholeFile(file, &error);
    if (!program) return false;
    return platform::files::ReplaceFile(file, WithGearLines(*program, ratios), &error);
}

void ReadAxisGains(MotionContext& mc, char axis, std::array<float, 3>& gains,
                   std::array<bool, 3>& read) {
    const std::string a(1, axis);
    const char* vars[3] = {"MotorP", "MotorI", "MotorD"};
    const char* ops[3] = {"_KP", "_KI", "_KD"};
    // The same three variables serve whichever axis is asked, so they are loaded from that axis's
    // gains before they are read.
    for (size_t i = 0; i < 3; ++i)
        SendGalilCmd(mc, std::string(vars[i]) + "=" + ops[i] + a);
    for (size_t i = 0; i < 3; ++i) {
        double v = 0;
        // The bound keeps the cast within the range of a float, and a NaN fails the comparison
        // too.
        read[i] = Ask(mc, vars[i], v) && std::fabs(v) < 1e30;
        if (read[i]) gains[i] = static_cast<float>(v);
    }
}

void BurnGains(MotionContext& mc, char axis, const std::array<float, 3>& gains) {
    const std::string a(1, axis);
    SendGalilCmd(mc, "KP" + a + "=" + CmdNumber(gains[0]));
    SendGalilCmd(mc, "KI" + a + "=" + CmdNumber(gains[1]));
    SendGalilCmd(mc, "KD" + a + "=" + CmdNumber(gains[2]));
    // BN stores the controller's present parameters in its permanent memory, so it has to follow
    // the three gain commands.
    SendGalilCmd(mc, "BN");
}

} // namespace motion
