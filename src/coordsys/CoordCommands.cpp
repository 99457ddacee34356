#include "coordsys/CoordCommands.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include <algorithm>

#include "commands/FinishTable.h"
#include "coordsys/Alignment.h"
#include "coordsys/CoordSystem.h"
#include "coordsys/CoordTable.h"
#include "counters/CounterContext.h"
#include "counters/CounterState.h"
#include "kernel/ElemNames.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "kernel/Recall.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;
namespace b = platform::basic;

namespace coordsys {
namespace {

using measuring::CommandCycle;
using measuring::CommandName;

struct Start {
    std::string_view code;
    int16_t title;
};
constexpr Start kStarts[] = {
    {codes::kPlaneAlign, 478},          {codes::kInclPlaneAlign, 479},
    {codes::kPlaneAlign2, 480},         {codes::kOrgSet, 468},
    {codes::kArbitraryOrgSet, 469},     {codes::kAxisAlign, 280},
    {codes::kArbitraryAxisAlign, 254},  {codes::kAxisAlign2, 572},
    {codes::kArbitraryAxisAlign2, 573},
};

const Start* StartOf(const std::string& code) {
    for (const Start& s : kStarts)
        if (code == s.code) return &s;
    return nullptr;
}

// An axis that stands on the working plane, or an element at the work
// origin, gives no direction in it.
constexpr int16_t kMsgNoDirection = 1974;

int16_t RefusalMessage(Outcome o) {
    return o == Outcome::StandsOnPlane || o == Outcome::AtOrigin ? kMsgNoDirection : 372;
}

// Message 372 for a command that changed nothing: an element that cannot
// serve is told without a beep, an arithmetic failure with one; an element
// that gives no direction in words of its own.
void Report(CommandCycle& c, Outcome o, int style = platform::vbInformation) {
    if (o == Outcome::Done) return;
    if (o == Outcome::Failed) c.Counters().prompt.Beep();
    c.ShowMessage(RefusalMessage(o), style);
}

// The counters' resolution in the unit of the element values.
double OriginWithin(const kernel::KernelState& ks) {
    return ks.WorkUnitIsInch() ? kAtOriginWithinMm / 25.4 : kAtOriginWithinMm;
}

using CS = measuring::CommandState;
constexpr FrameFields<CS> kInclinedFields = {&CS::InclOrgX, &CS::InclOrgY, &CS::InclOrgZ,
                                             &CS::InclZL,   &CS::InclZM,   &CS::InclZN,
                                             &CS::InclXL,   &CS::InclXM,   &CS::InclXN};

// Applies `compute` to a copy of the work system and puts it in place on success.
template <class F> Outcome OnWorkFrame(CommandCycle& c, F compute) {
    auto& ks = c.Kernel();
    Frame f = WorkFrame(ks);
    const Outcome o = compute(f);
    if (o == Outcome::Done) PutWorkFrame(ks, f);
    return o;
}

void CalPlaneAlign(CommandCycle& c, int16_t& flag) {
    flag = 0;
    if (c.State().CurMeasuCode != codes::kPlaneAlign) return;
    auto& ks = c.Kernel();
    const Outcome o =
        OnWorkFrame(c, [&](Frame& f) { return AlignPlane(f, ks.PointBuf[1], ks.WorkPlane); });
    if (o != Outcome::Done) {
        Report(c, o);
        flag = -1;
        return;
    }
    c.Host().RecordLearnStep();
}

void CalPlaneAlign2(CommandCycle& c, int16_t& flag) {
    if (c.State().CurMeasuCode != codes::kPlaneAlign2) return;
    auto& ks = c.Kernel();
    const Outcome o = OnWorkFrame(
        c, [&](Frame& f) { return AlignPlaneKeepOrigin(f, ks.PointBuf[1], ks.WorkPlane); });
    Report(c, o);
    if (o == Outcome::Done)
        c.Host().RecordLearnStep();
    else
        flag = -1;
}

void CalInclPlaneAlign(CommandCycle& c, int16_t& flag) {
    auto& st = c.State();
    Frame incl = ReadFrame(st, kInclinedFields);
    const Outcome o = AlignInclinedPlane(incl, c.Kernel().PointBuf[1]);
    if (o != Outcome::Done) {
        Report(c, o);
        flag = -1;
        return;
    }
    WriteFrame(st, kInclinedFields, incl);
    c.Host().RecordLearnStep();
}

void CalOrgSet(CommandCycle& c) {
    auto& ks = c.Kernel();
    const auto& e = ks.PointBuf[1];
    OnWorkFrame(c, [&](Frame& f) {
        SetOrigin(f, e.V1, e.V2, e.V3, ks.WorkPlane);
        return Outcome::Done;
    });
    c.State().Panel.Panel3D1 = "0";
    c.Model().Panel3D12 = {};
    // The dimension ticks a new drawing clears; Z and the second diameter stay.
    auto& fl = c.State().Flags;
    for (int16_t* flag :
         {&fl.OutFlagX, &fl.OutFlagY, &fl.OutFlagA, &fl.OutFlagC, &fl.OutFlagAD, &fl.OutFlagB,
          &fl.OutFlagBD, &fl.OutFlagXD, &fl.OutFlagYD, &fl.OutFlagL, &fl.OutFlagD1, &fl.OutFlagR,
          &fl.OutFlagLC, &fl.OutFlagLD, &fl.OutFlagLS, &fl.OutFlagLL, &fl.OutFlagCA})
        *flag = 0;
    c.Host().RecordLearnStep();
}

void CalArbOrgSet(CommandCycle& c, const CoordState& s) {
    if (c.State().CurMeasuCode != codes::kArbitraryOrgSet) return;
    auto& ks = c.Kernel();
    const auto& e = ks.PointBuf[1];
    OnWorkFrame(c, [&](Frame& f) {
        SetOriginByAxes(f, e.V1, e.V2, e.V3, ks.WorkPlane, s.OriginOption);
        return Outcome::Done;
    });
    c.State().Panel.Panel3D1 = "0";
    c.Model().Panel3D12 = {};
    c.Host().RecordLearnStep();
}

// The axis alignments, 541 to 544, on the element taken. Refused, the
// command tells why, changes nothing, teaches no step and closes nothing:
// the result log says why in the place of its title, and it waits for no
// further element.
Outcome CalAxisAlign(CommandCycle& c, measuring::FinishRun& run, std::string_view code,
                     AxisAlignment kind, AxisChoice choice) {
    auto& ks = c.Kernel();
    c.State().CurFormErr = 0;
    const Outcome o = OnWorkFrame(c, [&](Frame& f) {
        return AlignAxis(f, ks.PointBuf[1], ks.WorkPlane, kind, choice, OriginWithin(ks));
    });
    if (o != Outcome::Done) {
        // An alignment whose failure skips what follows its finish (the
        // table's say: the first one) tells it as critical.
        const partprogram::CommandEntry* entry = partprogram::FindCommand(code);
        const bool skips = entry && entry->failureSkips;
        Report(c, o, skips ? platform::vbCritical : platform::vbInformation);
        run.flag = -1;
        run.heading = c.Msg(RefusalMessage(o));
        ks.MeasuPtCount = 0;
        return o;
    }
    c.Host().RecordLearnStep();
    c.CoordinateSystemClose();
    return o;
}

AxisAlignment AlignmentOf(std::string_view code) {
    return code == codes::kArbitraryAxisAlign    ? AxisAlignment::ArbitraryAxis
           : code == codes::kAxisAlign2          ? AxisAlignment::Axis2
           : code == codes::kArbitraryAxisAlign2 ? AxisAlignment::ArbitraryAxis2
                                                 : AxisAlignment::Axis;
}

// "No element on the stack": a stack recall stopped at an empty record.
constexpr int16_t kMsgStackEmpty = 566;
// Too few elements on the stack for the armed command.
constexpr int16_t kMsgStackShort = 1977;
// No command waits for elements.
constexpr int16_t kMsgNoCommandWaits = 1540;
// %1 (the command) waits for %2 more elements; for %2 more points.
constexpr int16_t kMsgWaitsForElements = 1975, kMsgWaitsForPoints = 1976;
// "Stack", the caption of the recall window's stack option.
constexpr int16_t kMsgStack = 61;

// The stack modes of the recall over the measuring window's counts; the
// recall dialog and the 3-D view's selection have no part in them.
class StackRecallHost : public kernel::RecallHost {
public:
    explicit StackRecallHost(CommandCycle& c) : c_(c) {}
    // An element of element memory, as the recall dialog shows it once found.
    bool fromMemory = false;
    std::string elemNo, type;
    std::array<std::string, 12> values;
    int16_t RemainingCount() override { return static_cast<int16_t>(c_.Model().pnlPointCount); }
    void SetRemainingCount(int16_t count) override {
        c_.SetRemainingPoints(count);
        c_.SetPointCountLabel(count);
    }
    void ClearProbeTouched() override { c_.Counters().cs.ProbeTouched = false; }
    bool DialogFromMemory() override { return fromMemory; }
    std::string DialogStackNoText() override { return "1"; }
    std::string DialogElemNoText() override { return elemNo; }
    std::string DialogTypeText() override { return type; }
    std::array<std::string, 12> DialogValueTexts() override { return values; }
    void UnloadRecallDialog() override {}
    int16_t SelectedGraphElem() override { return 0; }
    bool GraphElem(int16_t, int16_t&, std::array<float, 12>&) override { return false; }
    void ReDrawDx7() override { c_.Host().ReDrawDx7(); }

private:
    CommandCycle& c_;
};

} // namespace

void RecallFromStack(CommandCycle& c, int16_t mode) {
    if (mode != 2 && mode != 3) return;
    StackRecallHost host(c);
    if (kernel::RecallElement(c.Kernel(), host, mode) == kernel::RecallEnd::StackEmpty)
        TellStackShort(c);
}

void TellStackShort(CommandCycle& c) {
    c.Counters().prompt.MsgBox(StackShortWords(c), platform::vbExclamation);
}

std::string StackShortWords(CommandCycle& c) {
    if (kernel::StackHeld(c.Kernel()) == 0) return c.Msg(kMsgStackEmpty);
    return c.Msg(kMsgStackShort) + "\r\n" + WaitingWords(c) + "\r\n" + StackWords(c);
}

std::string WaitingWords(CommandCycle& c) {
    const int32_t waits = c.Model().pnlPointCount;
    const std::string& code = c.State().CurMeasuCode;
    if (waits <= 0 || !partprogram::FindCommand(code)) return c.Msg(kMsgNoCommandWaits);
    // A construction or a coordinate-system command takes elements; a
    // measuring command points, a recalled element standing for one.
    const bool elements = partprogram::ElementsTaken(code) > 0 ||
                          partprogram::ArmedBy(code, partprogram::Arms::CoordSystem);
    std::string name = c.Panel3D12Text();
    if (name.empty()) name = code;
    return b::Replace(
        b::Replace(c.Msg(elements ? kMsgWaitsForElements : kMsgWaitsForPoints), "%1", name), "%2",
        std::to_string(waits));
}

std::string StackWords(CommandCycle& c) {
    const auto& ks = c.Kernel();
    const int held = kernel::StackHeld(ks);
    if (held == 0) return c.Msg(kMsgStackEmpty);
    // The newest few by name; the count says how many more there are.
    constexpr int kNamed = 6;
    std::string names;
    for (int i = 1; i <= std::min(held, kNamed); ++i) {
        const std::string& type = ks.ElemStack[static_cast<size_t>(i)].Type;
        const int16_t m = kernel::ElemTypeNameMessage(type);
        names += (i > 1 ? ", " : "") + (m ? c.Msg(m) : type);
    }
    if (held > kNamed) names += ", ...";
    return c.Msg(kMsgStack) + " (" + std::to_string(held) + "): " + names;
}

bool RecallFromMemory(CommandCycle& c, int elemNo, const std::string& type,
                      const std::array<std::string, 12>& values) {
    StackRecallHost host(c);
    host.fromMemory = true;
    host.elemNo = std::to_string(elemNo);
    host.type = type;
    host.values = values;
    int16_t mode = 1;
    return kernel::RecallElement(c.Kernel(), host, mode) != kernel::RecallEnd::Failed;
}

bool HasCoordStart(const std::string& code) {
    return partprogram::ArmedBy(code, partprogram::Arms::CoordSystem);
}

bool StartCoordCommand(CommandCycle& c, const std::string& code, int16_t flag,
                       const std::function<void()>& dialog) {
    const Start* s = StartOf(code);
    if (!s) return false;
    if (c.FinishRunning()) {
        c.Counters().prompt.Beep();
        return true;
    }
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    const bool axis = code == codes::kAxisAlign || code == codes::kArbitraryAxisAlign ||
                      code == codes::kAxisAlign2 || code == codes::kArbitraryAxisAlign2;
    auto arm = [&] {
        model.Panel3D12 = {CommandName::Message, s->title, {}};
        st.CurMeasuCode = code;
        ks.MeasuPtCount = 1;
        ks.MinPointCount = 1;
    };
    // 532 asks for its axes before anything is armed, 542 and 544 for their
    // axis once the checks are cleared; a replay passes the other flag.
    if (code == codes::kArbitraryOrgSet && flag == 1 && dialog) dialog();
    // The count written below is no point of the command before: a curve
    // capture would take it as its next point and close itself on a full
    // count, so the dispatcher sees the start as every measuring start does.
    if (!axis) st.CurMeasuCode = codes::kIdle;
    model.pnlNonLimitPointCountVisible = false;
    model.pnlPointCountVisible = true;
    model.pnlPointCount = 1;
    if (axis) arm();
    c.Changed();
    c.SetPointCountLabel(1);
    kernel::ClearMeasuChecks(ks, st.Panel);
    if ((code == codes::kArbitraryAxisAlign || code == codes::kArbitraryAxisAlign2) && flag == 0 &&
        dialog)
        dialog();
    if (!axis) arm();
    st.Panel.Panel3D1 = "1";
    c.Changed();
    if (code == codes::kOrgSet && flag == 1) RecallFromStack(c, 3);
    return true;
}

namespace {

// What follows message 382 and the number when no store has written its row
// (the catalogue holds no room for another text).
constexpr const char* kNotStored = " No coordinate system is stored under this number.";

// The box of a refused address number, or its text into `refused`.
void RefuseAddress(CommandCycle& c, AddressCheck check, const std::string& text,
                   std::string* refused) {
    const int16_t tail = check == AddressCheck::TooLarge     ? 365
                         : check == AddressCheck::NotNumeric ? 364
                                                             : 603;
    const std::string said =
        c.Msg(382) + text + (check == AddressCheck::NotStored ? kNotStored : c.Msg(tail));
    if (refused)
        *refused = said;
    else
        c.Counters().prompt.MsgBox(said, platform::vbExclamation, c.Msg(362));
}

} // namespace

bool StoreWorkSystem(CommandCycle& c, CoordTable& table, const std::string& text,
                     std::string* refused) {
    const AddressCheck check =
        table.Store(text, WorkFrame(c.Kernel()), c.Kernel().WorkUnitIsInch());
    if (check != AddressCheck::Valid) {
        RefuseAddress(c, check, text, refused);
        return false;
    }
    // Written where the store happened: after the lines before it.
    auto& log = c.Model().Text1;
    if (!log.empty() && !log.ends_with("\n")) log += "\r\n";
    log += c.Msg(19) + " " + text + "\r\n";
    c.Changed();
    return true;
}

bool RecallWorkSystem(CommandCycle& c, CoordTable& table, const std::string& text,
                      std::string* refused) {
    Frame f = WorkFrame(c.Kernel());
    const AddressCheck check = table.Recall(text, f, c.Kernel().WorkUnitIsInch());
    if (check != AddressCheck::Valid) {
        RefuseAddress(c, check, text, refused);
        return false;
    }
    PutWorkFrame(c.Kernel(), f);
    c.Model().Text1 += "\r\n" + c.Msg(67) + " " + text + "\r\n";
    c.Changed();
    return true;
}

namespace {

// The finishes whose choice is named in the result log after their title:
// the origin's axes (532) or the chosen axis (542, 544). They store and show
// the system as the other coordinate finishes do.
int16_t ChoiceMessage(const std::string& code, const CoordState& s) {
    if (code == codes::kArbitraryOrgSet) {
        static constexpr int16_t kOrigin[] = {422, 423, 424, 425, 426};
        return s.OriginOption >= 1 && s.OriginOption <= 5 ? kOrigin[s.OriginOption - 1] : 0;
    }
    return s.AxisOption == AxisChoice::X ? 419 : s.AxisOption == AxisChoice::Y ? 417 : 418;
}

void RegisterChoiceBranch(commands::CommandFinishTable& table, std::string_view code,
                          const CoordState& s) {
    table.RegisterBranch(code, [code, &s](CommandCycle& c, measuring::FinishRun& run) {
        const std::string own(code);
        if (own == codes::kArbitraryOrgSet) {
            CalArbOrgSet(c, s);
            c.CoordinateSystemClose();
        } else if (CalAxisAlign(c, run, own, AlignmentOf(own), s.AxisOption) != Outcome::Done) {
            return;
        }
        if (const int16_t m = ChoiceMessage(own, s)) run.heading += "\r\n" + c.Msg(m);
    });
}

void RegisterAxisBranch(commands::CommandFinishTable& table, std::string_view code) {
    table.RegisterBranch(code, [code](CommandCycle& c, measuring::FinishRun& run) {
        CalAxisAlign(c, run, code, AlignmentOf(code), AxisChoice::X);
    });
}

} // namespace

void RegisterCoordFinishes(commands::CommandFinishTable& table, const CoordState& s) {
    for (std::string_view code :
         {codes::kArbitraryOrgSet, codes::kArbitraryAxisAlign, codes::kArbitraryAxisAlign2})
        RegisterChoiceBranch(table, code, s);
    table.Register(codes::kPlaneAlign, [](CommandCycle& c, int16_t& f) { CalPlaneAlign(c, f); });
    table.Register(codes::kInclPlaneAlign,
                   [](CommandCycle& c, int16_t& f) { CalInclPlaneAlign(c, f); });
    table.Register(codes::kPlaneAlign2, [](CommandCycle& c, int16_t& f) { CalPlaneAlign2(c, f); });
    table.Register(codes::kOrgSet, [](CommandCycle& c, int16_t&) { CalOrgSet(c); });
    RegisterAxisBranch(table, codes::kAxisAlign);
    RegisterAxisBranch(table, codes::kAxisAlign2);
}

std::optional<std::string> NoDirectionToAlign(CommandCycle& c, const kernel::ElemRecord& e) {
    const std::string& code = c.State().CurMeasuCode;
    if (code != codes::kAxisAlign && code != codes::kArbitraryAxisAlign &&
        code != codes::kAxisAlign2 && code != codes::kArbitraryAxisAlign2)
        return std::nullopt;
    const auto& ks = c.Kernel();
    Frame f = WorkFrame(ks);
    const Outcome o =
        AlignAxis(f, e, ks.WorkPlane, AlignmentOf(code), AxisChoice::X, OriginWithin(ks));
    if (o != Outcome::StandsOnPlane && o != Outcome::AtOrigin) return std::nullopt;
    return c.Msg(RefusalMessage(o));
}

} // namespace coordsys
