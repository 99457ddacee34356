#include "constructions/Constructions.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "constructions/CurveByAngle.h"
#include "constructions/CurveCapture.h"
#include "constructions/IntersectCircle.h"
#include "constructions/IntersectLine.h"
#include "constructions/MidLinePlane.h"
#include "constructions/MidPoint.h"
#include "constructions/Outcome.h"
#include "constructions/ProjIntersect.h"
#include "constructions/Relations.h"
#include "constructions/SpaceIntersect.h"
#include "counters/CounterContext.h"
#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "platform/prompt/UserPrompt.h"

namespace codes = partprogram::codes;

namespace constructions {
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

// Output items of the constructions that give a point, a line or plane, a
// circle.
constexpr const char* kPointResultItems =
    "X XD LC Y Z I J K A B L S YD ZD ID JD KD AD BD LD SD LS LL SC SS SL Q N NN";
constexpr const char* kLineResultItems = "LC C W L S F P LS LL SC SS SL V CA WA PA VT";
constexpr const char* kCircleResultItems =
    "X XD LC Y Z I J K A B L S D1 R F YD ZD ID JD KD AD BD LD SD LS LL SC Q N NN E";
// Items the relations leave as the previous command had them.
constexpr const char* kRelationKept = "D2 CA2 H E";

struct Construction {
    std::string_view code;
    int16_t title; // message of the command name
    const char* items;
    const char* kept = ""; // items whose enabled state the start leaves alone
    // The output panel's count once the ticks are cleared; empty leaves it 2.
    const char* panelAfter = "";
};

const Construction kConstructions[] = {
    {codes::kTwoElemComb, 720,
     "X XD LC Y Z I J K A B L S YD ZD ID JD KD AD BD LD SD LS LL SC SS SL Q NN", kRelationKept,
     "1"},
    {codes::kIntersection, 555, kPointResultItems},
    {codes::kSpaceIntersection, 555, kPointResultItems, "", "1"},
    {codes::kIntersectionLine, 567, kLineResultItems},
    {codes::kIntersectionCircle, 568, kCircleResultItems},
    // The distance and the angle of two elements: the report's relation
    // items between the two newest elements.
    {codes::kElemDistance, 718, "XD LC YD", kRelationKept, "1"},
    {codes::kElemAngle, 719, "CA", kRelationKept, "1"},
    {codes::kMidPoint, 470, kPointResultItems},
    {codes::kMidLine, 591, kLineResultItems},
    {codes::kMidPlane, 477, kLineResultItems},
};
// The re-registration of one element offers every item but MMC.
const Construction kSimpleComb{
    codes::kSimpleCombination, 487,
    "X XD LC Y Z I J K A B C W L S D1 R T F P YD ZD ID JD KD AD BD CD LD SD LS LL SC SS SL U Q V "
    "N UD CA WA PA VT NN E",
    "D2 CA2 H", "1"};

const Construction* Find(const std::string& code) {
    for (const Construction& k : kConstructions)
        if (code == k.code) return &k;
    return nullptr;
}

// The command made current with all its inputs still to come; the code is
// set before the count label is written, so the dispatcher sees the write.
// False when a running finish refused the start.
bool ArmInputs(CommandCycle& c, const Construction& k, int16_t count) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    if (!StartAllowed(c)) return false;
    st.CurMeasuCode = codes::kIdle;
    model.ShowFixedCount(count);
    ks.MeasuPtCount = count;
    ks.MinPointCount = count;
    model.Panel3D12 = CommandName{CommandName::Message, k.title, {}};
    st.Panel.Panel3D1 = std::to_string(count);
    st.CurMeasuCode = k.code;
    st.KeypadEnabled = false;
    model.Command3D4Enabled = false;
    c.Changed();
    c.SetPointCountLabel(model.pnlPointCount);
    return true;
}

// The items cleared and offered, and the stored setting of the command.
void OfferStored(CommandCycle& c, const Construction& k) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    kernel::ClearMeasuChecks(ks, st.Panel);
    if (*k.panelAfter) st.Panel.Panel3D1 = k.panelAfter;
    commands::OfferItems(st, k.items, k.kept);
    // A key the file has lost offers the shipped setting.
    const std::string stored = kernel::StoredMeasuSetting(k.code, c.Counters().iniFile);
    kernel::ParseMeasuSetting(ks, st.Panel, stored, &c);
    c.Changed();
}

// The inputs a construction takes: the elements the command table says.
int16_t InputsOf(const Construction& k) {
    return static_cast<int16_t>(partprogram::ElementsTaken(k.code));
}

void ArmTwoInputs(CommandCycle& c, const Construction& k, int16_t HidePanel) {
    if (!ArmInputs(c, k, InputsOf(k))) return;
    OfferStored(c, k);
    if (HidePanel == 0) c.Host().ShowMeasuPanel();
}

void ArmByCode(CommandCycle& c, std::string_view code, int16_t HidePanel) {
    ArmTwoInputs(c, *Find(std::string(code)), HidePanel);
}

} // namespace

Outcome Outcome::Fault() {
    return Fail(kMsgNoResult, platform::vbInformation, true);
}

bool Storable(const kernel::ElemRecord& r) {
    for (int i = 1; i <= 12; ++i)
        if (!std::isfinite(r.V(i))) return false;
    return true;
}

kernel::ElemRecord NewElem(const char* type, const Vec3& p, const Vec3& d) {
    kernel::ElemRecord r;
    r.Type = type;
    // Beyond the float range a value is stored as infinite, which Storable
    // then refuses.
    auto f = [](double v) {
        return std::fabs(v) > FLT_MAX && std::isfinite(v) ? HUGE_VALF : static_cast<float>(v);
    };
    r.V1 = f(p[0]), r.V2 = f(p[1]), r.V3 = f(p[2]);
    r.V4 = f(d[0]), r.V5 = f(d[1]), r.V6 = f(d[2]);
    return r;
}

std::optional<std::pair<partprogram::ElementKind, partprogram::ElementKind>>
KindsTakenBy(std::string_view code, const kernel::ElemRecord& first,
             const kernel::ElemRecord& second) {
    using partprogram::ElementKind;
    // The kind of a type spelt exactly as the element records spell it.
    auto kind = [](const std::string& type) {
        const ElementKind k = partprogram::KindOfType(type);
        return partprogram::KindType(k) == type ? k : ElementKind::Unknown;
    };
    const ElementKind a = kind(first.Type), b = kind(second.Type);
    if (a == ElementKind::Unknown || b == ElementKind::Unknown) return std::nullopt;
    if (!partprogram::TakesKinds(code, a, b)) return std::nullopt;
    return std::pair{a, b};
}

void Conclude(CommandCycle& c, int16_t& flag, const Outcome& o) {
    auto& ks = c.Kernel();
    if (o.failure || o.push.empty()) {
        flag = -1;
        // The failed pair's references would otherwise be taught with the
        // next pair's.
        ks.RecallCount = 0;
        if (o.failure && o.failure->beep) c.Counters().prompt.Beep();
        if (o.failure && o.failure->message) {
            std::string text = c.Msg(o.failure->message);
            if (o.failure->detail) text += "\r\n" + c.Msg(o.failure->detail);
            c.Counters().prompt.MsgBox(text, o.failure->style, c.Counters().appTitle);
        }
        return;
    }
    for (const kernel::ElemRecord& r : o.push) {
        kernel::PushElemStack(ks);
        ks.ElemStack[1] = r;
    }
    c.State().MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    ks.ElemStack[1].RingNo = c.State().MeasuRingNo;
    c.Host().RecordLearnStep();
}

void CalMidPoint(CommandCycle& c, int16_t& flag) {
    flag = 0;
    if (c.State().CurMeasuCode != codes::kMidPoint) return;
    auto& ks = c.Kernel();
    const std::optional<Vec3> m = MidPoint(ks.PointBuf[1], ks.PointBuf[2]);
    Conclude(c, flag, m ? Outcome::Of(NewElem("PT", *m)) : Outcome::Fail());
}

void StartElemAngle(CommandCycle& c, int16_t& HidePanel) {
    const Construction& angle = *Find(std::string(codes::kElemAngle));
    if (!ArmInputs(c, angle, InputsOf(angle))) return;
    OfferStored(c, angle);
    if (HidePanel == 0) c.Host().ShowMeasuPanel();
    // The angle items, whatever the stored setting says.
    auto& panel = c.State().Panel;
    panel.Check3D(kernel::item::CA2) = true;
    panel.Check3D(kernel::item::CA) = true;
    c.Changed();
}

void StartSimpleComb(CommandCycle& c, int16_t& HidePanel) {
    if (!ArmInputs(c, kSimpleComb, InputsOf(kSimpleComb))) return;
    // A replayed step keeps the items and references the interpreter set.
    if (HidePanel == 1) return;
    auto& host = c.Host();
    // With the 3-D view open the element is picked there instead.
    if (!host.DrawingOpen()) host.ShowRecallDialog();
    OfferStored(c, kSimpleComb);
    if (host.KeyinStoring()) {
        // A typed point being stored: the count from the panel, no dialog.
        auto& ks = c.Kernel();
        const int n =
            std::max<int>(platform::basic::ValOrInt16(c.State().Panel.Panel3D1, ks.MinPointCount),
                          ks.MinPointCount);
        ks.MeasuPtCount = static_cast<int16_t>(n);
        c.State().Panel.Panel3D1 = std::to_string(n);
        c.SetRemainingPoints(n);
        c.SetPointCountLabel(n);
        c.Changed();
        return;
    }
    host.ShowMeasuPanel();
}

namespace {

using Start = void (*)(CommandCycle&, int16_t&);
struct StartEntry {
    std::string_view code;
    Start start;
};
constexpr StartEntry kStarts[] = {
    {codes::kElemAngle, StartElemAngle},
    {codes::kSimpleCombination, StartSimpleComb},
    {codes::kCurveCapture, StartCurveMeasu},
    {codes::kCurvePoint, StartCurvePt},
};
// The other constructions of the command table are armed by their code alone.
bool ArmedByCode(const std::string& code) {
    if (!partprogram::ArmedBy(code, partprogram::Arms::Construction)) return false;
    for (const StartEntry& e : kStarts)
        if (code == e.code) return false;
    return true;
}

} // namespace

bool StartByCode(CommandCycle& c, const std::string& code, int16_t HidePanel) {
    if (ArmedByCode(code)) {
        ArmByCode(c, code, HidePanel);
        return true;
    }
    for (const StartEntry& e : kStarts)
        if (code == e.code) {
            e.start(c, HidePanel);
            return true;
        }
    return false;
}

bool HasStart(const std::string& code) {
    return partprogram::ArmedBy(code, partprogram::Arms::Construction);
}

void TickValueItems(CommandCycle& c) {
    auto& st = c.State();
    if (st.CurMeasuCode != codes::kElemDistance) return;
    const std::vector<int> offered = commands::ItemBoxes(Find(st.CurMeasuCode)->items);
    auto anyTicked = [&] {
        return std::any_of(offered.begin(), offered.end(),
                           [&](int box) { return st.Panel.Check3D(box); });
    };
    for (const std::string& setting :
         {kernel::StoredMeasuSetting(st.CurMeasuCode, c.Counters().iniFile),
          kernel::ShippedMeasuSetting(st.CurMeasuCode)}) {
        if (anyTicked()) break;
        kernel::ParseMeasuSetting(c.Kernel(), st.Panel, setting, &c);
    }
    c.Changed();
}

void RegisterConstructionFinishes(commands::CommandFinishTable& table) {
    using F = commands::CommandFinishTable;
    table.RegisterCount(codes::kTwoElemComb,
                        [](CommandCycle& c, int16_t& f, int16_t& n) { CalTwoElemComb(c, f, n); });
    table.RegisterCount(codes::kIntersection,
                        [](CommandCycle& c, int16_t& f, int16_t& n) { CalProjIntersect(c, f, n); });
    const std::pair<std::string_view, void (*)(CommandCycle&, int16_t&)> finishes[] = {
        {codes::kSpaceIntersection, CalSpaceIntersect},
        {codes::kIntersectionLine, CalIntersectLine},
        {codes::kIntersectionCircle, CalIntersectCircle},
        {codes::kElemDistance, CalElemDist},
        {codes::kElemAngle, CalElemAngle},
        {codes::kMidPoint, CalMidPoint},
        {codes::kMidLine, CalMidLine},
        {codes::kMidPlane, CalMidPlane},
    };
    for (const auto& [code, finish] : finishes)
        table.Register(code, F::Finish(finish));
    table.Register(codes::kSimpleCombination, [](CommandCycle& c, int16_t&) { CalSimpleComb(c); });
    // The curve's end; its points went into it as they were taken.
    table.Register(codes::kCurveCapture, [](CommandCycle& c, int16_t& flag) {
        if (!c.Host().CalCurveMeasu("CalSegment")) flag = -1;
    });
}

} // namespace constructions
