#include "measuring/Periphery.h"

#include "lights/control/LightLevels.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringSettings.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace measuring {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

size_t CharCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}
} // namespace

bool TrimResultLog(std::string& text) {
    const size_t chars = CharCount(text);
    if (chars <= kLogLimit) return false;
    size_t skip = chars - kLogKeep; // characters to drop from the front
    size_t i = 0;
    while (i < text.size()) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (skip == 0) break;
            --skip;
        }
        ++i;
    }
    text.erase(0, i);
    return true;
}

void TogglePrint(PrintSwitch& printing, const std::function<void()>& endDoc) {
    // The load-time caption may read as "off" does; it is off all the same.
    if (printing != PrintSwitch::On) {
        printing = PrintSwitch::On;
        return;
    }
    if (endDoc) endDoc();
    printing = PrintSwitch::Off;
}

int16_t PrintSwitchMessage(PrintSwitch printing) {
    switch (printing) {
    case PrintSwitch::On:
        return 451;
    case PrintSwitch::Off:
        return 389;
    default:
        return 33;
    }
}

bool ToggleTolerance(std::string& caption, std::string& log, const MsgFn& msg) {
    if (caption != "OFF") {
        caption = "OFF";
        return false;
    }
    caption = "ON";
    log = msg(391) + "\r\n" + std::string(76, '-') + "\r\n" + log;
    return true;
}

std::string ProbeTipKeypadText(const std::string& caption, char decimalMark) {
    std::string t = caption;
    for (char& c : t)
        if (c == '.') c = decimalMark;
    return t;
}

void RetryStep(RetryState& st) {
    if (!st.RepeatActive) return;
    st.StepReady = -1;
    st.RepeatLineNo = st.RetryLineNo;
    st.CollectCount = st.RetryCollectCount;
}

// Longest reference number after an output item ("P12.5"): far beyond any
// length on a measuring machine, short of what no number can hold.
constexpr size_t kMaxNumberChars = 20;

std::optional<std::string> CheckRepeatLine(const std::string& line) {
    if (line.empty()) return std::nullopt;
    auto digit = [&](size_t i) {
        return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
    };
    for (char c : line)
        if (static_cast<unsigned char>(c) < 32)
            return "\"" + line + "\": control characters are not allowed";
    if (line[0] != '#') {
        // Moves, lights, probe head, image-tool records, memo and tolerance
        // lines: the replay reads their values and refuses what it cannot run.
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        if (((first == 'G' || first == 'R') && digit(1) && digit(2)) || first == '[' ||
            first == '*' || line.starts_with("MEMO"))
            return std::nullopt;
        return "\"" + line + "\" is not a part-program line";
    }
    if (!digit(1) || !digit(2) || !digit(3))
        return "\"" + line +
               "\" is not a part-program step: a step starts with # and a three-digit command code";
    size_t i = 4;
    if (i < line.size() && line[i] == '.') {
        if (!digit(++i)) return "\"" + line + "\": a point count must follow the \".\"";
        const size_t first = i;
        while (digit(i))
            ++i;
        // No count has more than five digits (the point buffer holds 1000).
        if (i - first > 5) return "\"" + line + "\": the point count is too large";
    }
    if (i < line.size() && (line[i] == 'R' || line[i] == 'r')) {
        // A bare "R": the elements come from the newest stack records.
        ++i;
        size_t digits = 0;
        while (digit(i) || (i < line.size() && line[i] == ',' && digit(i + 1))) {
            digits = digit(i) ? digits + 1 : 0;
            // Element numbers run up to 1000.
            if (digits > 5) return "\"" + line + "\": an element number is too large";
            ++i;
        }
    }
    if (i < line.size() && line[i] != '/')
        return "\"" + line + "\": unexpected \"" + line.substr(i, 1) + "\" at character " +
               std::to_string(i + 1);
    size_t run = 0; // digits and points in a row: a reference number
    for (; i < line.size(); ++i) {
        run = digit(i) || line[i] == '.' ? run + 1 : 0;
        if (run > kMaxNumberChars)
            return "\"" + line + "\": a number has more than " + std::to_string(kMaxNumberChars) +
                   " characters";
    }
    return std::nullopt;
}

bool CommandEntryEnter(std::string& entryText, RepeatLineRunner& runner,
                       const CommandEntryHost& host) {
    if (auto why = CheckRepeatLine(entryText)) {
        if (host.Refuse) host.Refuse(*why);
        return false;
    }
    if (host.UseFixedPointCount) host.UseFixedPointCount();
    // Called from the entry's key handler: nothing may escape into Qt.
    try {
        runner.RunRepeatLine(entryText);
    } catch (const std::exception& e) {
        if (host.Refuse) host.Refuse("\"" + entryText + "\": " + e.what());
        return false;
    }
    if (host.UnloadRecallWindow) host.UnloadRecallWindow();
    entryText.clear();
    const int16_t no = runner.RepeatLineNo();
    if (no > 1) runner.SetRepeatLineNo(static_cast<int16_t>(no - 1));
    return true;
}

std::vector<std::string> MeasuringShutdown(ShutdownState& st, ShutdownHost& host) {
    std::vector<std::string> failures;
    auto step = [&](const std::string& what, const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            failures.push_back(what + ": " + e.what());
        } catch (...) {
            failures.push_back(what + ": unknown error");
        }
    };
    if (st.GalilDMC == 1 && st.GalilHandle != -1)
        step("motion controller close", [&] { st.GalilRC = host.DMCClose(st.GalilHandle); });

    // Type 5 hands back only a controller in use (1) or changed while
    // teaching (2); the others whenever it is not off. Type 2's two
    // single-channel controllers are switched off by their finish.
    const bool inUse = st.LC_ControlType == 5 ? st.UseLightControl == 1 || st.UseLightControl == 2
                                              : st.UseLightControl != 0;
    const int channels = inUse ? lights::LightChannels(st.LC_ControlType) : 0;
    const bool switchOff = st.LC_ControlType != 2;
    if (channels == 0) return failures;
    for (int n = 1; n <= channels; ++n) {
        const std::string key = "CH" + std::to_string(n);
        step("light level " + key, [&] {
            if (!host.WriteLight(key, std::to_string(st.LightControl[static_cast<size_t>(n - 1)])))
                throw std::runtime_error("not written to the settings file");
        });
    }
    if (!switchOff) {
        step("light controller finish", [&] { host.LC_Finish(); });
        return failures;
    }
    for (int16_t n = 1; n <= channels; ++n)
        if (st.LightControl[static_cast<size_t>(n - 1)] != 0)
            step("light channel " + std::to_string(n) + " off", [&] { host.LC_Control(n, 0); });
    return failures;
}

std::vector<std::pair<int16_t, int16_t>>
StartLightLevels(int16_t controlType, int16_t useLightControl,
                 const std::array<int16_t, 7>& storedLevels) {
    std::vector<std::pair<int16_t, int16_t>> levels;
    if (useLightControl != 1) return levels;
    const int channels = lights::LightChannels(controlType);
    for (int16_t n = 1; n <= channels; ++n)
        if (storedLevels[static_cast<size_t>(n)] != 0)
            levels.emplace_back(n, storedLevels[static_cast<size_t>(n)]);
    return levels;
}

} // namespace measuring
