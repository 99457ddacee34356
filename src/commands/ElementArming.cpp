#include "commands/ElementArming.h"
#include "commands/Arming.h"
#include "partprogram/lines/CommandCodes.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/fits/Cone.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace commands {
namespace b = platform::basic;
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

enum class OpenCount : uint8_t {
    Open,   // fixed count or the open count of 500
    None,   // always the fixed count; the panels' visibility is left alone
    Forced, // the panels switch, the count is the fixed one all the same
    Always, // always the open count (automatic recognition)
};

struct Member {
    const char* code;
    int16_t count;
    OpenCount open;
    int16_t minimum;
    int16_t message; // title; 0 = "AUTO"
    bool keypad;
    bool labelWhileIdle;         // the count label is written before the code is current
    bool countFixedAfterSetting; // a stored count never survives (step line)
    const char* items;
    // Most points the finish can hold: the point buffer less the approach
    // slot, the plane's and the recognition's copies of the points (500),
    // the axis fits' arrays with two axis points parked after the last (119),
    // the step line's two.
    int16_t most;
};

constexpr int16_t kBufferMost = kernel::kPointBufLast - 1;
constexpr int16_t kAxisFitMost = kernel::kFitPtLast - 2;

constexpr const char* kSurfaceItems = "C W L S F P V LC LS LL SC SS SL CA WA PA VT";

const std::array<Member, 12>& Members() {
    static const std::array<Member, 12> members = {{
        {"123", 2, OpenCount::None, 2, 559, false, true, true, kSurfaceItems, 2},
        {"131", 3, OpenCount::Open, 3, 475, true, true, false, kSurfaceItems, 500},
        {"132", 3, OpenCount::None, 3, 476, false, false, false, kSurfaceItems, kBufferMost},
        {"141", 3, OpenCount::Open, 3, 561, true, false, false,
         "X Y Z I J K H U A B Q L S D1 E R F N XD YD ZD ID JD KD UD AD BD LD SD LC LS LL NN",
         kBufferMost},
        {"142", 3, OpenCount::Open, 3, 562, true, false, false,
         "X Y Z I J K A B Q L S D1 E R F N XD YD ZD ID JD KD AD BD LD SD LC LS LL SC NN",
         kBufferMost},
        {"145", 3, OpenCount::Open, 3, 717, true, false, false,
         "X Y Z I J K A B Q L S D1 R F XD YD ZD ID JD KD AD BD CD LD SD LC LS LL NN", kBufferMost},
        {"151", 5, OpenCount::Open, 5, 619, true, false, false,
         "X Y Z I J K H A B Q L S D1 D2 R F N XD YD ZD ID JD KD AD BD LD SD LC LS LL NN",
         kBufferMost},
        {"161", 4, OpenCount::Open, 4, 560, true, false, false,
         "X Y Z I J K A B Q L S D1 R F N XD YD ZD ID JD KD AD BD LD SD LC SC SS SL NN",
         kBufferMost},
        {"171", 6, OpenCount::Forced, 6, 563, true, false, false,
         "C W L S D1 R F P V N LC LS LL SC SS SL CA WA PA VT NN", kAxisFitMost},
        {"172", 6, OpenCount::Forced, 6, 564, false, false, false,
         "C W L S D1 D2 R F P V N LC LS LL SC SS SL CA WA PA VT NN", kBufferMost},
        {"181", 6, OpenCount::Forced, 6, 565, true, false, false,
         "C W L S T F P V N LC LS LL SC SS SL CA WA PA VT NN", kernel::kConeMaxPtCount},
        {"998", 500, OpenCount::Always, 1, 0, true, false, false,
         "X XD LC Y Z I J K A B C W L S D1 R T F P YD ZD ID JD KD AD BD CD LD SD LS LL SC SS "
         "SL U Q V N UD CA WA PA VT NN MMC",
         500},
    }};
    return members;
}

const Member* MemberOf(std::string_view code) {
    for (const auto& m : Members())
        if (code == m.code) return &m;
    return nullptr;
}

// The leading digits of a stored setting as a count; -1 when there are none.
double LeadingCount(const std::string& text) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    return n == 0 ? -1 : b::ValChecked(text.substr(0, n)).value_or(-1);
}

// The count panels, the counts and Panel3D1 for the member's fixed count.
void SetCounts(CommandCycle& c, const Member& m, int32_t count) {
    auto& ks = c.Kernel();
    c.Model().pnlPointCount = count;
    c.State().Panel.Panel3D1 = b::CStr(count);
    ks.MeasuPtCount = static_cast<int16_t>(count);
    ks.MinPointCount = m.minimum;
}

void Arm(CommandCycle& c, const Member& m, int16_t HidePanel, bool variant,
         const std::function<void()>& afterCode, const std::function<void()>& afterArming) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    auto& shell = c.Shell();
    if (c.FinishRunning()) {
        // A finish and its dialogs own the point buffer and the counts until
        // they are done; a start now would change them under it.
        c.Counters().prompt.Beep();
        return;
    }

    if (m.open == OpenCount::Always) shell.FixedPointCount = false;
    st.CurMeasuCode = m.open == OpenCount::Always ? m.code : std::string(codes::kIdle);
    model.Command3D4Enabled = false;
    int32_t count = m.count;
    switch (m.open) {
    case OpenCount::Open:
    case OpenCount::Forced:
    case OpenCount::Always:
        if (shell.FixedPointCount) {
            model.pnlNonLimitPointCountVisible = false;
            model.pnlPointCountVisible = true;
        } else {
            model.pnlNonLimitPointCountVisible = true;
            model.pnlPointCountVisible = false;
            if (m.open != OpenCount::Forced) count = 500;
        }
        break;
    case OpenCount::None:
        break;
    }
    if (m.message == 0)
        model.Panel3D12 = CommandName{CommandName::Auto, 0, {}};
    else
        model.Panel3D12 = CommandName{CommandName::Message, variant ? int16_t{561} : m.message, {}};
    SetCounts(c, m, count);
    c.Changed();

    auto writeLabel = [&] { c.SetPointCountLabel(model.pnlPointCount); };
    if (m.labelWhileIdle) writeLabel(); // the dispatcher ignores it: still "999"
    st.CurMeasuCode = m.code;
    st.KeypadEnabled = m.keypad;
    if (afterCode) afterCode();
    model.Command3D4Enabled = false;
    if (!m.labelWhileIdle) writeLabel();

    kernel::ClearMeasuChecks(ks, st.Panel);
    const std::vector<int> enabled = ItemBoxes(m.items);
    for (int box = 1; box <= 49; ++box)
        st.ItemEnabled[static_cast<size_t>(box)] =
            std::find(enabled.begin(), enabled.end(), box) != enabled.end();

    // The circle variant has a key of its own. A key the settings file has
    // lost arms with the setting the program ships with.
    const std::string key =
        variant ? std::string(codes::kArcAsCircle) : std::string(m.code).substr(0, 3);
    const std::string stored = kernel::StoredMeasuSetting(key, c.Counters().iniFile);
    // A stored count the finish cannot hold is refused now rather than after
    // every point is taken; the items of the setting still apply and the
    // command keeps its count. (The step line drops a stored count anyway.)
    const double stCount = LeadingCount(stored);
    std::string setting = stored;
    if (!m.countFixedAfterSetting && stCount > ks.MeasuPtCount && stCount != 500 &&
        stCount > m.most) {
        c.ShowMessage(372, platform::vbCritical);
        setting.erase(0, setting.find_first_not_of("0123456789"));
    }
    kernel::ParseMeasuSetting(ks, st.Panel, setting, &c);

    if (m.countFixedAfterSetting) {
        // Armed once more without the setting: the command keeps its count.
        st.CurMeasuCode = codes::kIdle;
        SetCounts(c, m, m.count);
        model.Command3D4Enabled = false;
        writeLabel();
        st.CurMeasuCode = m.code;
        st.KeypadEnabled = m.keypad;
    }
    c.Changed();
    if (HidePanel == 0) c.Host().ShowMeasuPanel();
    if (afterArming) afterArming();
}

} // namespace

bool ArmElementCommand(CommandCycle& c, const std::string& code, int16_t& HidePanel,
                       const std::function<void()>& afterCode,
                       const std::function<void()>& afterArming) {
    const Member* m = MemberOf(code);
    if (!m) return false;
    const bool variant = code == codes::kArc && HidePanel == 10;
    Arm(c, *m, HidePanel, variant, afterCode, afterArming);
    return true;
}

std::vector<int> ElementItems(const std::string& code) {
    const Member* m = MemberOf(code);
    return m ? ItemBoxes(m->items) : std::vector<int>{};
}

int16_t ElementDefaultCount(const std::string& code) {
    const Member* m = MemberOf(code);
    return m && m->open != OpenCount::Always ? m->count : int16_t{0};
}

int16_t ElementMostCount(const std::string& code) {
    const Member* m = MemberOf(code);
    return m ? m->most : int16_t{0};
}

int16_t ElementMinimumCount(const std::string& code) {
    const Member* m = MemberOf(code);
    return m ? m->minimum : int16_t{0};
}

void StartCircleMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kCircle), HidePanel);
}
void StartSpaceCircleMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kSpaceCircle), HidePanel);
}
void StartArcMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kArc), HidePanel);
}
void StartEllipseMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kEllipse), HidePanel);
}
void StartAutoMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kAutoRecognition), HidePanel);
}

} // namespace commands
