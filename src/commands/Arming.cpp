#include "commands/Arming.h"
#include "commands/ElementArming.h"
#include "commands/ElementGroups.h"
#include "commands/Finishes.h"
#include "commands/GroupSteps.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

namespace codes = partprogram::codes;

namespace commands {
namespace b = platform::basic;
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

// Output-item names in check-box order (box n has name n).
constexpr std::array<std::string_view, 50> kItemNames = {
    "",   "X",  "XD", "LC", "Y",  "Z",  "I",  "J",  "K",  "A",   "B",   "C",  "W",
    "L",  "S",  "D1", "R",  "T",  "F",  "P",  "YD", "ZD", "ID",  "JD",  "KD", "AD",
    "BD", "CD", "D2", "LD", "SD", "LS", "LL", "SC", "SS", "SL",  "CA2", "U",  "Q",
    "V",  "N",  "UD", "CA", "WA", "PA", "VT", "NN", "H",  "MMC", "E"};

constexpr std::string_view kLineItems = "LC C W L S F P LS LL SC SS SL V CA WA PA VT";

struct Member {
    std::string_view code;
    int16_t count;
    bool openCount; // may take the open count of 500
    int16_t minimum;
    int16_t message; // command name; 0 = the literal below
    const char* literal;
    std::string enabled; // items offered
    std::string kept;    // items whose enabled state the start leaves alone
    // Most points the finish can hold: the point buffer (slots 1..1000, one
    // more for the approach point of a probed command) or the line fits'
    // copy of the points (0..500).
    int16_t most;
};

const Member& MemberOf(std::string_view code) {
    static const std::array<Member, 7> members = {{
        {codes::kPoint, 1, true, 1, 461, "", std::string(kPointItems) + " Q N NN", "", 1000},
        {codes::kEdgePoint, 1, true, 1, 472, "", std::string(kPointItems) + " U Q N UD NN H", "",
         999},
        {codes::kCircleEndPoint, 1, false, 1, 473, "", std::string(kPointItems) + " U Q N UD NN H",
         "", 999},
        {codes::kBallEndPoint, 1, true, 1, 0, "Point", std::string(kPointItems) + " Q NN",
         "H D2 E CA2", 1000},
        {codes::kProjectedEndPoint, 1, false, 1, 474, "", std::string(kPointItems) + " U Q N NN",
         "", 999},
        {codes::kLine, 2, true, 2, 557, "", std::string(kLineItems), "", kLineFitLast},
        {codes::kSpaceLine, 2, true, 2, 558, "", std::string(kLineItems), "", kLineFitLast},
    }};
    for (const auto& m : members)
        if (code == m.code) return m;
    static const Member none{"", 0, false, 0, 0, "", "", "", 0};
    return none;
}

void Arm(CommandCycle& c, const Member& m, int16_t HidePanel) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    auto& shell = c.Shell();
    if (steps::FinishOwnsTheCounts(c)) return;

    st.CurMeasuCode = codes::kIdle; // label writes from here on reach an idle dispatcher
    if (m.openCount) {
        if (shell.FixedPointCount)
            model.ShowFixedCount(m.count);
        else
            model.ShowOpenCount();
    } else {
        model.pnlPointCount = m.count;
    }
    ks.MeasuPtCount = static_cast<int16_t>(model.pnlPointCount);
    ks.MinPointCount = m.minimum;
    model.Panel3D12 = m.message ? CommandName{CommandName::Message, m.message, {}}
                                : CommandName{CommandName::Literal, 0, m.literal};
    model.Command3D4Enabled = false;
    c.Changed();
    c.SetPointCountLabel(model.pnlPointCount);
    kernel::ClearMeasuChecks(ks, st.Panel);
    st.CurMeasuCode = m.code;
    st.KeypadEnabled = true;
    if (m.count == 1) st.Panel.Panel3D1 = "1";

    OfferItems(st, m.enabled, m.kept);

    // A stored count the finish cannot hold is refused; the items of the
    // setting still apply and the command keeps its count.
    steps::ApplyStoredSetting(c, std::string(m.code).substr(0, 3), m.most, true);
    c.Changed();
    if (HidePanel == 0) c.Host().ShowMeasuPanel();
}

} // namespace

std::vector<int> ItemBoxes(std::string_view names) {
    std::vector<int> boxes;
    std::istringstream in{std::string(names)};
    for (std::string name; in >> name;)
        for (size_t i = 1; i < kItemNames.size(); ++i)
            if (kItemNames[i] == name) boxes.push_back(static_cast<int>(i));
    return boxes;
}

void OfferItems(measuring::CommandState& st, std::string_view enabled, std::string_view kept) {
    const std::vector<int> keep = ItemBoxes(kept);
    const std::vector<int> on = ItemBoxes(enabled);
    for (int box = 1; box <= 49; ++box) {
        if (std::find(keep.begin(), keep.end(), box) != keep.end()) continue;
        st.ItemEnabled[static_cast<size_t>(box)] = std::find(on.begin(), on.end(), box) != on.end();
    }
}

int16_t MostPointCount(const std::string& code) {
    const Member& m = MemberOf(code);
    if (!m.code.empty()) return m.most;
    // A variant counts as the command it arms ("146" is the arc).
    const partprogram::CommandEntry* e = partprogram::FindCommand(code);
    return ElementMostCount(e ? std::string(e->ArmedCode()) : code);
}

void StartLineMeasu(CommandCycle& c, int16_t& HidePanel) {
    Arm(c, MemberOf(codes::kLine), HidePanel);
}

bool StartByCode(CommandCycle& c, const std::string& code, int16_t HidePanel) {
    const Member& m = MemberOf(code);
    if (m.code.empty())
        return StartCircleGroup(c, code, HidePanel) || StartSurfaceGroup(c, code, HidePanel);
    Arm(c, m, HidePanel);
    return true;
}

bool HasStart(const std::string& code) {
    using partprogram::Arms;
    return partprogram::ArmedBy(code, Arms::PointOrLine) ||
           partprogram::ArmedBy(code, Arms::CircleGroup) ||
           partprogram::ArmedBy(code, Arms::SurfaceGroup);
}

void EndMeasuCmd(CommandCycle& c) {
    auto& st = c.State();
    auto& model = c.Model();
    st.CurMeasuCode = codes::kIdle;
    model.pnlPointCount = 0;
    c.SetPointCountLabel(0);
    model.Panel3D12 = {};
    // Idle: no point of a command is left to take back.
    model.Command3D4Enabled = false;
    kernel::ClearMeasuChecks(c.Kernel(), st.Panel);
    st.KeypadEnabled = false;
    c.Host().EnableToolCalculate();
    c.Changed();
}

void TakeStagePoint(CommandCycle& c) {
    auto& ctx = c.Counters();
    auto& ks = c.Kernel();
    const int32_t remaining = c.Model().pnlPointCount;
    const int32_t slot = ks.MeasuPtCount - remaining + 1;
    // No point left, or a count the point buffer cannot hold.
    if (!(remaining > 0) || slot < 1 || slot > kernel::kPointBufLast) {
        c.ShowMessage(372, platform::vbCritical);
        return;
    }
    ctx.prompt.Beep();
    if (c.StatusBar().Get_StatusBar("Cross_L") != "Cross") return;

    float X = 0, Y = 0, Z = 0;
    counters::GetScalePosi(ctx, X, Y, Z, 0, 0);
    const std::string lens = b::CStr(c.State().ScaleNo);
    // An offset that is no number, or one beyond the stage's reach, counts as
    // none and is told once.
    auto offset = [&](const char* key) {
        return static_cast<float>(platform::profile::GetCheckedMarkedNumber(
            "SCALE", std::string(key) + lens, "0", 256, ctx.iniFile, ctx.decimalMark,
            b::kCoordinateRange));
    };
    // The lens's centre offsets are millimetres; the hand-moved stage reads in
    // inches while the work unit is inch.
    const float perUnit = ks.WorkUnitIsInch() ? 25.4f : 1.0f;
    X -= offset("GaugeConcircleOffsetX") / perUnit;
    Y -= offset("GaugeConcircleOffsetY") / perUnit;

    auto& p = ks.PointBuf[static_cast<size_t>(slot)];
    p.V1 = X - ctx.cs.PosiOffsetX;
    p.V2 = Y - ctx.cs.PosiOffsetY;
    p.V3 = Z - ctx.cs.PosiOffsetZ;
    c.SetRemainingPoints(remaining - 1);
    c.SetPointCountLabel(c.Model().pnlPointCount);
}

bool FixedCountFromLimitPoint(const std::string& iniFile) {
    const std::string v =
        platform::profile::GetPrivateProfileString("SYSTEM", "LimitPoint", "0", 2, iniFile);
    return platform::basic::ValChecked(v).value_or(0) == 0;
}

} // namespace commands
