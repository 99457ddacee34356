/*
 * Asks the controller for its switch status and turns the four numbers into the limit, motion and
 * home states of MotionState. SwitchStatusTick sends the command straight through the library and
 * hands the reply to DecodeSwitchStatus. The decoder checks all four values before it stores one,
 * so a bad reply leaves the last good states. CheckMotionStop comes last and so follows the fresh
 * states.
 */
#include "motion/windows/SwitchStatus.h"

#include <array>
#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

namespace motion {
namespace b = platform::basic;

bool DecodeSwitchStatus(const std::string& reply, MotionState& ms) {
    const size_t cr = reply.find('\r');
    if (cr == std::string::npos || cr < 1) return false;
    const std::string s = reply.substr(0, cr + 1);
    std::array<std::string, 4> field;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = s.find(',', start);
        if (comma == std::string::npos) return false; // fewer than three commas
        field[static_cast<size_t>(i)] = s.substr(start, comma - start);
        start = comma + 1;
    }
    field[3] = s.substr(start);
    std::array<int, 4> v{};
    for (size_t i = 0; i < 4; ++i) {
        // A field without a digit or beyond a double is no status: the
        // reply is dropped.
        if (field[i].find_first_of("0123456789") == std::string::npos) return false;
        const auto checked = b::ValChecked(field[i]);
        if (!checked) return false;
        double d = *checked;
        // Only the W value is rounded: 12.5 becomes 12 there, while 12.5 for X, Y or Z fails the
        // whole-number test below.
        if (i == 3) d = b::RoundHalfEven(d);
        if (!(d >= 0 && d <= 255) || d != std::floor(d)) return false;
        v[i] = static_cast<int>(d);
    }
    // Digit n (1..8, from the left) of the eight-digit form is bit 8 - n.
    auto digit = [](int value, int n) { return static_cast<int16_t>((value >> (8 - n)) & 1); };
    // 136 is 10001000 in binary: digit 1 is 1 (in motion), digit 5 is 1 (forward limit) and digit
    // 6 is 0 (reverse limit).
    for (size_t a = 0; a < 4; ++a) {
        ms.ForwardLimit[a] = digit(v[a], 5);
        ms.ReverseLimit[a] = digit(v[a], 6);
        if (a < 3) ms.AxisInMotion[a] = digit(v[a], 1);
    }
    ms.WHomeSwitch = digit(v[3], 1);
    ms.WLimitSwitch = digit(v[3], 7);
    return true;
}

void SwitchStatusTick(MotionContext& mc) {
    if (mc.cc.cs.GalilDMC != 1) return;
    MotionState& ms = mc.ms;
    ms.GalilReply.assign(256, ' ');
    ms.GalilReplyLen = 256;
    std::string reply;
    platform::devices::MotionLib* lib = mc.host.Lib();
    ms.GalilRC = lib ? lib->DMCCommand(ms.GalilHandle, "TSXYZW", reply, 256)
                     : platform::devices::kDmcNotOpen;
    // Without a library the reply is 256 blanks; it has no CR, so the decoder refuses it and the
    // states stay.
    reply.resize(256, ' ');
    ms.GalilReply = reply;
    DecodeSwitchStatus(reply, ms);
    CheckMotionStop(mc);
}

} // namespace motion
