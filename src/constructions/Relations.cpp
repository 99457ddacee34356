#include "constructions/Relations.h"
#include "programlines/CommandCodes.h"

#include "constructions/Constructions.h"
#include "constructions/ProjIntersect.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"

namespace codes = partprogram::codes;

namespace constructions {
using measuring::CommandCycle;

void CalTwoElemComb(CommandCycle& c, int16_t& flag, int16_t& count) {
    auto& st = c.State();
    auto& ks = c.Kernel();
    const std::string& t1 = ks.PointBuf[1].Type;
    const std::string& t2 = ks.PointBuf[2].Type;
    int16_t unused = 0;
    if ((t1 == "PT" && t2 == "PT") || (t1 == "PT" && t2 == "LI") || (t1 == "LI" && t2 == "PT")) {
        st.CurMeasuCode = codes::kMidPoint;
        CalMidPoint(c, flag);
        count = 1;
    } else if (t1 == "LI" && t2 == "LI") {
        st.CurMeasuCode = codes::kIntersection;
        CalProjIntersect(c, flag, unused);
        count = 1;
    } else {
        // Both finishes teach their step with the same references; a failed
        // midpoint forgets them, so they are kept for the intersection.
        const int16_t recalls = ks.RecallCount;
        count = 0;
        int16_t a = 0, b = 0, points = 0;
        st.CurMeasuCode = codes::kMidPoint;
        CalMidPoint(c, a);
        if (a != -1) ++count;
        ks.RecallCount = recalls;
        st.CurMeasuCode = codes::kIntersection;
        CalProjIntersect(c, b, points);
        // Each point the intersection pushed is a result of its own.
        if (b != -1) count = static_cast<int16_t>(count + points);
        flag = static_cast<int16_t>(a & b);
        ks.RecallCount = flag == -1 ? int16_t{0} : recalls;
    }
    st.CurMeasuCode = codes::kTwoElemComb;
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

void CalElemAngle(CommandCycle& c, int16_t& flag) {
    (void)flag;
    auto& ks = c.Kernel();
    auto& panel = c.State().Panel;
    const bool lines = ks.PointBuf[1].Type == "LI" && ks.PointBuf[2].Type == "LI";
    panel.Check3D(kernel::item::CA2) = lines;
    panel.Check3D(kernel::item::CA) = lines;
    if (lines) {
        ks.ElemStack[1] = ks.PointBuf[2];
        ks.ElemStack[2] = ks.PointBuf[1];
    }
    c.Changed();
    c.Host().RecordLearnStep();
}

void CalSimpleComb(CommandCycle& c) {
    if (c.State().CurMeasuCode != codes::kSimpleCombination) return;
    auto& ks = c.Kernel();
    kernel::PushElemStack(ks);
    kernel::ElemRecord& rec = ks.ElemStack[1];
    const kernel::ElemRecord& from = ks.PointBuf[1];
    rec = from;
    c.State().MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    rec.RingNo = c.State().MeasuRingNo;
    c.Host().RecordLearnStep();
}

} // namespace constructions
