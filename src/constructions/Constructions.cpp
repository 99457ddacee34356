#include "constructions/Constructions.h"
#include "partprogram/lines/CommandCodes.h"

#include <algorithm>

#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "constructions/CurveByAngle.h"
#include "constructions/CurveCapture.h"
#include "constructions/MidPoint.h"
#include "counters/CounterContext.h"
#include "kernel/ElemRecord.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/profile/Profile.h"

namespace codes = partprogram::codes;

namespace constructions {
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

constexpr int16_t kMsgMidPoint = 470;
constexpr int16_t kMsgElemDist = 718;

// Output items a midpoint offers.
constexpr const char* kPointResultItems =
    "X XD LC Y Z I J K A B L S YD ZD ID JD KD AD BD LD SD LS LL SC SS SL Q N NN";

struct Construction {
    const char* code;
    int16_t title; // message of the command name
    const char* items;
    const char* kept = ""; // items whose enabled state the start leaves alone
    // The output panel's count once the ticks are cleared; empty leaves it 2.
    const char* panelAfter = "";
};

// A two-element construction armed with both inputs still to come; the code
// is set before the count label is written, so the dispatcher sees the write.
void ArmTwoInputs(CommandCycle& c, const Construction& k, int16_t HidePanel) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    if (c.FinishRunning()) {
        // The running finish owns the point buffer until it is done.
        c.Counters().prompt.Beep();
        return;
    }
    st.CurMeasuCode = "999";
    model.pnlPointCount = 2;
    model.pnlNonLimitPointCountVisible = false;
    model.pnlPointCountVisible = true;
    ks.MeasuPtCount = 2;
    ks.MinPointCount = 2;
    model.Panel3D12 = CommandName{CommandName::Message, k.title, {}};
    st.Panel.Panel3D1 = "2";
    st.CurMeasuCode = k.code;
    st.KeypadEnabled = false;
    model.Command3D4Enabled = false;
    c.Changed();
    c.SetPointCountLabel(model.pnlPointCount);
    kernel::ClearMeasuChecks(ks, st.Panel);
    if (*k.panelAfter) st.Panel.Panel3D1 = k.panelAfter;
    commands::OfferItems(st, k.items, k.kept);
    const std::string stored = platform::profile::GetPrivateProfileString(
        "SETMEASU", k.code, "", 100, c.Counters().iniFile);
    kernel::ParseMeasuSetting(ks, st.Panel, stored, &c);
    c.Changed();
    if (HidePanel == 0) c.Host().ShowMeasuPanel();
}

const Construction kMidPoint{"221", kMsgMidPoint, kPointResultItems};
// The distance of two elements: the report's relation items between the two
// newest elements.
const Construction kElemDist{"215", kMsgElemDist, "XD LC YD", "D2 CA2 H E", "1"};

} // namespace

void StartMidPoint(CommandCycle& c, int16_t& HidePanel) {
    ArmTwoInputs(c, kMidPoint, HidePanel);
}

void CalMidPoint(CommandCycle& c, int16_t& flag) {
    flag = 0;
    if (c.State().CurMeasuCode != codes::kMidPoint) return;
    auto& ks = c.Kernel();
    const std::optional<Vec3> m = MidPoint(ks.PointBuf[1], ks.PointBuf[2]);
    if (!m) {
        flag = -1;
        return;
    }
    kernel::PushElemStack(ks);
    kernel::ElemRecord& rec = ks.ElemStack[1];
    rec.Type = "PT";
    rec.V1 = static_cast<float>((*m)[0]);
    rec.V2 = static_cast<float>((*m)[1]);
    rec.V3 = static_cast<float>((*m)[2]);
    rec.V4 = 0;
    c.State().MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    rec.RingNo = c.State().MeasuRingNo;
    c.Host().RecordLearnStep();
}

void StartElemDist(CommandCycle& c, int16_t& HidePanel) {
    ArmTwoInputs(c, kElemDist, HidePanel);
}

void CalElemDist(CommandCycle& c, int16_t& flag) {
    // No failure: the two inputs become the two newest stack records, the
    // second recalled on top, so the report measures between them. Nothing
    // is pushed and no new ring slot is taken.
    (void)flag;
    auto& ks = c.Kernel();
    ks.ElemStack[1] = ks.PointBuf[2];
    ks.ElemStack[2] = ks.PointBuf[1];
    c.Host().RecordLearnStep();
}

bool StartByCode(CommandCycle& c, const std::string& code, int16_t HidePanel) {
    if (code == codes::kElemDistance) {
        StartElemDist(c, HidePanel);
        return true;
    }
    if (code == codes::kMidPoint) {
        StartMidPoint(c, HidePanel);
        return true;
    }
    if (code == codes::kCurveCapture) {
        StartCurveMeasu(c, HidePanel);
        return true;
    }
    if (code == codes::kCurvePoint) {
        StartCurvePt(c, HidePanel);
        return true;
    }
    return false;
}

bool HasStart(const std::string& code) {
    return code == codes::kElemDistance || code == codes::kMidPoint ||
           code == codes::kCurveCapture || code == codes::kCurvePoint;
}

void RegisterConstructionFinishes(commands::CommandFinishTable& table) {
    table.Register("215", [](CommandCycle& c, int16_t& flag) { CalElemDist(c, flag); });
    table.Register("221", [](CommandCycle& c, int16_t& flag) { CalMidPoint(c, flag); });
    // The curve's end; its points went into it as they were taken.
    table.Register("124", [](CommandCycle& c, int16_t&) { c.Host().CalCurveMeasu("CalSegment"); });
}

} // namespace constructions
