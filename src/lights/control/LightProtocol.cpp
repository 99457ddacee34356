/*
 * Turns levels into controller frames and "R02" step lines, and turns a step line back into the
 * channel settings to replay. SaveControlData adds bit n-1 to a mask for each changed channel n;
 * RepeatControlData takes the mask apart from the highest channel down and reads the levels of the
 * channels it selects. Type 5 ignores the mask on replay and takes all four levels.
 */
#include "lights/control/LightProtocol.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

#include <cctype>

namespace lights {

namespace b = platform::basic;

int StoredChannels(int16_t type) {
    switch (type) {
    case 1:
    case 5:
        return 4;
    case 2:
        return 2;
    case 3:
        return 6;
    default:
        return 0;
    }
}

namespace {
char Byte(int16_t value) {
    if (value < 0 || value > 255) throw b::OverflowError();
    return static_cast<char>(static_cast<uint8_t>(value));
}
} // namespace

LightFrame FrameFor(int16_t type, int16_t channel, int16_t level) {
    LightFrame f;
    switch (type) {
    case 1:
    case 3:
        // The channel travels as one ASCII digit, hence 0 to 9. Channel 3 at level 100 goes out as
        // '3', the byte 64h and a carriage return.
        if (channel < 0 || channel > 9) throw b::InvalidCallError();
        f.bytes = {static_cast<char>('0' + channel), Byte(level), '\r'};
        f.times = type == 1 ? 1 : 2;
        f.waitReply = true;
        break;
    case 2:
        // Leaving here keeps times at 0, which makes the sender skip the frame instead of failing.
        if (channel != 1 && channel != 2) break;
        f.bytes = {Byte(level)};
        f.times = 1;
        f.port = channel == 1 ? 3 : 4;
        break;
    case 5:
        f.bytes = {static_cast<char>(0xF0), Byte(channel), 0x0F, Byte(level)};
        f.times = 2;
        f.readOnce = true;
        break;
    default:
        break;
    }
    return f;
}

std::string SaveControlData(int16_t type, const Levels& levels, Levels& previous) {
    const int channels = StoredChannels(type);
    int mask = 0;
    for (int n = 0; n < channels; ++n) {
        // With channels 1 and 3 changed the mask is 1 + 4 = 5 and the line begins "R02 5".
        if (levels[static_cast<size_t>(n)] != previous[static_cast<size_t>(n)]) mask += 1 << n;
        previous[static_cast<size_t>(n)] = levels[static_cast<size_t>(n)];
    }
    std::string line = "R02 " + std::to_string(mask);
    // Types with fewer channels in the mask still write six levels, so a channel's place in the
    // line does not depend on them.
    const int shown = type == 5 ? 4 : 6;
    for (int n = 0; n < shown; ++n)
        line += " " + std::to_string(levels[static_cast<size_t>(n)]);
    return line;
}

namespace {
// The fields of a step line, separated by single blanks.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t blank = line.find(' ', start);
        // Two blanks in a row give an empty field, which keeps its place in the count: "R02  5"
        // has three fields.
        out.push_back(
            line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return out;
}
} // namespace

ReplayPlan RepeatControlData(int16_t type, const std::string& line) {
    ReplayPlan plan;
    const std::vector<std::string> fields = Fields(line);
    // Field n as a whole number within `range`; false when it is missing
    // (the plan fails there) or holds no such number (the line is refused).
    auto field = [&](int n, int16_t& out, b::NumberRange range) {
        if (n >= static_cast<int>(fields.size())) {
            plan.shortLine = true;
            plan.missingField = n;
            return false;
        }
        const std::string& text = fields[static_cast<size_t>(n)];
        const auto v = b::ValChecked(text);
        const auto whole = v ? b::CheckedInt16(*v, range) : std::nullopt;
        if (!whole) {
            plan.badField = n;
            plan.badText = text;
            plan.steps.clear();
            return false;
        }
        out = *whole;
        return true;
    };
    auto take = [&](int16_t channel, bool viaSlider) {
        int16_t level = 0;
        // Field 0 is the "R02" word and field 1 the mask, so channel 1's level stands in field 2
        // and channel 4's in field 5.
        if (!field(channel + 1, level, {kMinLevel, kMaxLevel})) return false;
        plan.steps.push_back({channel, level, viaSlider});
        return true;
    };
    if (type == 5) {
        for (int16_t ch = 4; ch >= 1; --ch)
            if (!take(ch, true)) return plan;
        return plan;
    }
    if (type != 1 && type != 2 && type != 3) return plan;
    int16_t m = 0;
    if (!field(1, m, {0, 63})) return plan;
    if (type == 2) {
        if (m / 2 == 1) {
            if (!take(2, false)) return plan;
            m = static_cast<int16_t>(m % 2);
        }
        if (m == 1) take(1, false);
        return plan;
    }
    if (type == 3) {
        if (m / 32 >= 1) {
            if (!take(6, false)) return plan;
            m = static_cast<int16_t>(m % 32);
        }
        if (m / 16 >= 1) {
            if (!take(5, false)) return plan;
            m = static_cast<int16_t>(m % 16);
        }
    }
    // Each step takes the highest channel left and keeps the remainder: mask 13 takes channel 4
    // and leaves 5, takes channel 3 and leaves 1, skips channel 2 and ends with channel 1.
    if (m / 8 >= 1) {
        if (!take(4, false)) return plan;
        m = static_cast<int16_t>(m % 8);
    }
    if (m / 4 == 1) {
        if (!take(3, false)) return plan;
        m = static_cast<int16_t>(m % 4);
    }
    if (m / 2 == 1) {
        if (!take(2, false)) return plan;
        m = static_cast<int16_t>(m % 2);
    }
    if (m == 1 && !take(1, false)) return plan;
    // Reached only when every level the mask needs was read, so a failed line never asks for the
    // slider update.
    plan.syncSliders = type == 1;
    return plan;
}

} // namespace lights
