/*
 * Builds the motion controller's command texts and carries out a move button's click through
 * MovePort. ClickMove takes the pitch box's text as a speed for a continuous jog, by way of
 * JogSpeed and JogCommand, or as a distance for a single step, by way of StepPitch. A step reads
 * the stage position, adds or subtracts the pitch, converts the result if needed and moves; with
 * the controller, an opening and a closing command sequence enclose it and belong together.
 */
#include "quickpanel/logic/MoveCommands.h"

#include <cmath>
#include <cstdio>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace quickpanel {

namespace b = platform::basic;

std::string WholeText(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[48];
    // Adding 0.0 turns a negative zero, as from rounding -0.4, into plain zero, so the text is "0"
    // and not "-0".
    std::snprintf(buf, sizeof buf, "%.0f", b::RoundHalfEven(value) + 0.0);
    return buf;
}

std::vector<std::string> ProgramStartCommands(int16_t motorType, const std::array<double, 3>& ac,
                                              const std::array<double, 3>& dc,
                                              const std::array<double, 3>& sp) {
    std::vector<std::string> c{"ST"};
    // The positions are stored in M1 to M3 before #AAA is started.
    if (motorType == 1) {
        c.emplace_back("M1=_TPX;M2=_TPY;M3=_TPZ");
        c.emplace_back("XQ#AAA");
    }
    auto three = [](const char* code, const std::array<double, 3>& v) {
        return code + WholeText(v[0]) + "," + WholeText(v[1]) + "," + WholeText(v[2]);
    };
    c.push_back(three("AC", ac));
    c.push_back(three("DC", dc));
    c.push_back(three("SP", sp));
    return c;
}

int32_t JogSpeed(std::string_view text) {
    // A speed beyond the controller's 32-bit field (or beyond a number) is 0.
    return b::CheckedInt32(b::ValOr(text, 0)).value_or(0);
}

std::string JogCommand(int index, int32_t v, int16_t xDirection, int16_t yDirection) {
    // Widened to double because negating -2147483648 would overflow a 32-bit integer.
    const double s = v;
    switch (index) {
    case 0:
        return "JG" + WholeText(s * xDirection) + ";BGX";
    case 1:
        return "JG" + WholeText(-s * xDirection) + ";BGX";
    case 2:
        return "JG," + WholeText(-s * yDirection) + ";BGY";
    case 3:
        return "JG," + WholeText(s * yDirection) + ";BGY";
    default:
        return {};
    }
}

std::optional<float> StepPitch(std::string_view text, char decimalMark) {
    std::string t(text);
    if (decimalMark != '.')
        for (char& c : t)
            if (c == decimalMark) c = '.';
    const size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    char* end = nullptr;
    const float p = std::strtof(t.c_str(), &end);
    // The whole text must be a number: with a comma as decimal mark " 0,25 " gives 0.25, while
    // "0.25mm" is refused, though JogSpeed would take its leading number.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(p)) return std::nullopt;
    return p;
}

MoveOutcome ClickMove(MovePort& port, const MoveSettings& s, bool continuous, int index,
                      std::string_view pitchText) {
    port.SetTimers(false);
    // The destructor turns the timers back on at each return below, and also when a port call
    // throws.
    struct TimersBack {
        MovePort& p;
        ~TimersBack() { p.SetTimers(true); }
    } back{port};
    if (index == 4) {
        port.StopMotion();
        return MoveOutcome::Stopped;
    }
    if (index < 0 || index > 3) return MoveOutcome::Nothing;
    if (continuous) {
        port.Send(JogCommand(index, JogSpeed(pitchText), s.xDirection, s.yDirection));
        return MoveOutcome::Jogging;
    }
    // A pitch that is no number moves nothing and sends nothing.
    const std::optional<float> pitch = StepPitch(pitchText, s.decimalMark);
    // Refused before the manual-move state is set, so there is nothing to undo here.
    if (!pitch) return MoveOutcome::BadPitch;
    if (s.controller) {
        port.SetManualMoveState(1);
        for (const char* c : {"ST", "XQ#BBB;ST", "XQ#AAA"})
            port.Send(c);
    }
    const std::array<float, 2> at = port.StagePosition();
    float x = at[0], y = at[1], z = 0;
    switch (index) {
    case 0:
        x += *pitch;
        break;
    case 1:
        x -= *pitch;
        break;
    case 2:
        y += *pitch;
        break;
    default:
        y -= *pitch;
        break;
    }
    // The conversion must follow the pitch, which is added in work coordinates; z only fills the
    // third argument.
    if (s.toolRecInWCS) port.ToStage(x, y, z);
    port.Send("WT10");
    MoveOutcome out = MoveOutcome::Stepped;
    if (s.motorType == 1)
        port.MoveXY(x, y);
    else if (s.motorType == 2)
        port.MoveXYCorrected(x, y);
    else
        out = MoveOutcome::NoMove;
    port.Send("WT10");
    // Reached for NoMove too, so the state set to 1 above goes back to 0 whatever the motor type.
    if (s.controller) {
        port.SetManualMoveState(0);
        for (const char* c : {"AMXYZ", "ST", "XQ#BBB"})
            port.Send(c);
        port.Send("SP" + WholeText(s.speeds[0]) + "," + WholeText(s.speeds[1]) + "," +
                  WholeText(s.speeds[2]));
    }
    return out;
}

} // namespace quickpanel
