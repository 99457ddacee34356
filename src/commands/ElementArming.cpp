#include "commands/ElementArming.h"
#include "commands/Arming.h"
#include "commands/GroupSteps.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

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
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

enum class OpenCount : uint8_t {
    Open,   // fixed count or the open count of 500
    None,   // always the fixed count; the panels' visibility is left alone
    Forced, // the panels switch, the count is the fixed one all the same
    Always, // always the open count (automatic recognition)
};

// A command of the circle or surface group, as its start arms it.
struct GroupMember {
    std::string_view code;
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
    // the axis fits (119), the step line's two.
    int16_t most;
};

// The circle command's title, which the arc's circle variant shows too.
constexpr int16_t kMsgCircleTitle = 561;
constexpr int16_t kBufferMost = kernel::kPointBufLast - 1;
constexpr int16_t kAxisFitMost = kernel::kFitPtLast - 2;

constexpr const char* kSurfaceItems = "C W L S F P V LC LS LL SC SS SL CA WA PA VT";

const std::array<GroupMember, 12>& Members() {
    static const std::array<GroupMember, 12> members = {{
        {codes::kStepLine, 2, OpenCount::None, 2, 559, false, true, true, kSurfaceItems, 2},
        {codes::kPlane, 3, OpenCount::Open, 3, 475, true, true, false, kSurfaceItems, 500},
        {codes::kStepPlane, 3, OpenCount::None, 3, 476, false, false, false, kSurfaceItems,
         kBufferMost},
        {codes::kCircle, 3, OpenCount::Open, 3, kMsgCircleTitle, true, false, false,
         "X Y Z I J K H U A B Q L S D1 E R F N XD YD ZD ID JD KD UD AD BD LD SD LC LS LL NN",
         kBufferMost},
        {codes::kSpaceCircle, 3, OpenCount::Open, 3, 562, true, false, false,
         "X Y Z I J K A B Q L S D1 E R F N XD YD ZD ID JD KD AD BD LD SD LC LS LL SC NN",
         kBufferMost},
        {codes::kArc, 3, OpenCount::Open, 3, 717, true, false, false,
         "X Y Z I J K A B Q L S D1 R F XD YD ZD ID JD KD AD BD CD LD SD LC LS LL NN", kBufferMost},
        {codes::kEllipse, 5, OpenCount::Open, 5, 619, true, false, false,
         "X Y Z I J K H A B Q L S D1 D2 R F N XD YD ZD ID JD KD AD BD LD SD LC LS LL NN",
         kBufferMost},
        {codes::kSphere, 4, OpenCount::Open, 4, 560, true, false, false,
         "X Y Z I J K A B Q L S D1 R F N XD YD ZD ID JD KD AD BD LD SD LC SC SS SL NN",
         kBufferMost},
        {codes::kCylinder, 6, OpenCount::Forced, 6, 563, true, false, false,
         "C W L S D1 R F P V N LC LS LL SC SS SL CA WA PA VT NN", kAxisFitMost},
        {codes::kStepCylinder, 6, OpenCount::Forced, 6, 564, false, false, false,
         "C W L S D1 D2 R F P V N LC LS LL SC SS SL CA WA PA VT NN", kBufferMost},
        {codes::kCone, 6, OpenCount::Forced, 6, 565, true, false, false,
         "C W L S T F P V N LC LS LL SC SS SL CA WA PA VT NN", kernel::kConeMaxPtCount},
        {codes::kAutoRecognition, 500, OpenCount::Always, 1, 0, true, false, false,
         "X XD LC Y Z I J K A B C W L S D1 R T F P YD ZD ID JD KD AD BD CD LD SD LS LL SC SS "
         "SL U Q V N UD CA WA PA VT NN MMC",
         500},
    }};
    return members;
}

const GroupMember* MemberOf(std::string_view code) {
    for (const auto& m : Members())
        if (code == m.code) return &m;
    return nullptr;
}

// The count panels, the counts and Panel3D1 for the member's fixed count.
void SetCounts(CommandCycle& c, const GroupMember& m, int32_t count) {
    auto& ks = c.Kernel();
    c.Model().pnlPointCount = count;
    c.State().Panel.Panel3D1 = platform::basic::CStr(count);
    ks.MeasuPtCount = static_cast<int16_t>(count);
    ks.MinPointCount = m.minimum;
}

// `row` is the command table's entry armed: the member's own, or the variant
// it is armed as.
void Arm(CommandCycle& c, const GroupMember& m, const partprogram::CommandEntry& row,
         int16_t HidePanel, const std::function<void()>& afterCode,
         const std::function<void()>& afterArming) {
    const bool variant = row.code != m.code;
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    auto& shell = c.Shell();
    if (steps::FinishOwnsTheCounts(c)) return;

    if (m.open == OpenCount::Always) shell.FixedPointCount = false;
    st.CurMeasuCode = m.open == OpenCount::Always ? m.code : codes::kIdle;
    model.Command3D4Enabled = false;
    int32_t count = m.count;
    switch (m.open) {
    case OpenCount::Open:
    case OpenCount::Forced:
    case OpenCount::Always:
        // The panels switch here; the count follows with SetCounts.
        if (shell.FixedPointCount) {
            model.ShowFixedCount(count);
        } else {
            model.ShowOpenCount();
            if (m.open != OpenCount::Forced) count = 500;
        }
        break;
    case OpenCount::None:
        break;
    }
    if (m.message == 0)
        model.Panel3D12 = CommandName{CommandName::Auto, 0, {}};
    else
        model.Panel3D12 =
            CommandName{CommandName::Message, variant ? kMsgCircleTitle : m.message, {}};
    st.ArcAsCircle = row.arcAsCircle;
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
    // A stored count the finish cannot hold is refused now rather than after
    // every point is taken; the items of the setting still apply and the
    // command keeps its count. (The step line drops a stored count anyway.)
    const std::string key(row.code);
    steps::ApplyStoredSetting(c, key, m.most, !m.countFixedAfterSetting);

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
    const GroupMember* m = MemberOf(code);
    if (!m) return false;
    // The variant armed by this flag, if the code has one.
    const partprogram::CommandEntry* row = partprogram::FindCommand(code);
    for (const partprogram::CommandEntry& e : partprogram::CommandTable())
        if (e.armsCode == code && e.replayFlag == HidePanel) row = &e;
    if (!row) return false;
    Arm(c, *m, *row, HidePanel, afterCode, afterArming);
    return true;
}

int16_t ElementMostCount(const std::string& code) {
    const GroupMember* m = MemberOf(code);
    return m ? m->most : int16_t{0};
}

void StartCircleMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kCircle), HidePanel);
}
void StartArcMeasu(CommandCycle& c, int16_t& HidePanel) {
    ArmElementCommand(c, std::string(codes::kArc), HidePanel);
}

} // namespace commands
