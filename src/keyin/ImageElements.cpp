/*
 * Arms the image line and arc commands, and turns each figure found into a record at the top of
 * the element stack. Arming settles the counts, switches the output items and loads the command's
 * stored setting. Storing runs through one common sequence that lends the report code to
 * CurMeasuCode and puts the armed code back, while a callback fills in the record places of its
 * kind of element.
 */
#include "keyin/ImageElements.h"
#include "programlines/CommandCodes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/Arming.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace keyin {
using measuring::CommandCycle;
using measuring::CommandName;

namespace {

constexpr const char* kDisabled = "C W D1 R T P CD U V N UD CA WA PA VT MMC";

void ArmImage(CommandCycle& c, std::string_view code, int16_t nameMsg, int16_t flag) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    auto& model = c.Model();
    st.CurMeasuCode = codes::kIdle;
    if (c.Shell().FixedPointCount)
        model.ShowFixedCount(1);
    else
        model.ShowOpenCount();
    model.Panel3D12 = {CommandName::Message, nameMsg, {}};
    model.Command3D4Enabled = false;
    st.Panel.Panel3D1 = platform::basic::CStr(model.pnlPointCount);
    ks.MeasuPtCount = static_cast<int16_t>(model.pnlPointCount);
    c.Changed();
    c.SetPointCountLabel(model.pnlPointCount); // while "999": the dispatcher does nothing
    ks.MinPointCount = 1;
    kernel::ClearMeasuChecks(ks, st.Panel);
    st.CurMeasuCode = code;
    st.KeypadEnabled = true;
    st.Panel.Panel3D1 = "1";
    // The items of a point on, those a point lacks off.
    for (int box : commands::ItemBoxes(std::string(commands::kPointItems) + " Q NN"))
        st.ItemEnabled[static_cast<size_t>(box)] = true;
    // Runs after the loop above, so a box named in both lists ends up off.
    for (int box : commands::ItemBoxes(kDisabled))
        st.ItemEnabled[static_cast<size_t>(box)] = false;
    // A key the file has lost offers the shipped setting.
    const std::string stored =
        kernel::StoredMeasuSetting(std::string(code).substr(0, 3), c.Counters().iniFile);
    kernel::ParseMeasuSetting(ks, st.Panel, stored, &c);
    c.Changed();
    if (flag == 0) c.Host().ShowMeasuPanel();
}

// Steps common to the three stores around the record itself.
template <class Fill> void StoreFound(CommandCycle& c, std::string_view reportCode, Fill fill) {
    auto& ks = c.Kernel();
    auto& st = c.State();
    st.MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    // The block of the new measurement: from number 501 on the oldest one
    // leaves the document first, and the block before it is closed.
    c.FurtherResult();
    // The code is put back after the report, so the next figure of the same run still finds its
    // command armed.
    const std::string kept = st.CurMeasuCode;
    st.CurMeasuCode = reportCode;
    kernel::PushElemStack(ks);
    kernel::ElemRecord& r = ks.ElemStack[1];
    // Places that fill does not assign keep what PushElemStack left in record 1; a line, for
    // example, writes V1 to V8 only.
    fill(r);
    st.MeasuRingNo = CommandCycle::RingSlot(c.Get_MeasuNo());
    r.RingNo = st.MeasuRingNo;
    c.Host().AutoStoreElem();
    c.Host().ReportMeasuResult(0);
    st.CurMeasuCode = kept;
    c.Changed();
}

} // namespace

void StartImgLineMeasu(CommandCycle& c, int16_t flag) {
    ArmImage(c, codes::kImageLineTool, 1060, flag);
}

void StartImgArcMeasu(CommandCycle& c, int16_t flag) {
    ArmImage(c, codes::kImageArcTool, 1061, flag);
}

void StoreImgLine(CommandCycle& c, const ImgLineRecord& line) {
    StoreFound(c, codes::kImageLineTool, [&line](kernel::ElemRecord& r) {
        r.Type = "LI";
        r.V1 = line[0], r.V2 = line[1], r.V3 = 0;
        r.V4 = line[2], r.V5 = line[3], r.V6 = 0;
        // The last value of the found line is its length and goes to V7, where AxisLength reads it
        // for "LI"; the fifth value goes to V8.
        r.V7 = line[5];
        r.V8 = line[4];
    });
}

void StoreImgArc(CommandCycle& c, const ImgArcRecord& arc) {
    StoreFound(c, codes::kImageArcTool, [&arc](kernel::ElemRecord& r) {
        const double start = arc[4];
        r.Type = "AR";
        r.V1 = arc[0], r.V2 = arc[1], r.V3 = 0;
        r.V4 = 0, r.V5 = 0, r.V6 = 1;
        // The start angle is held as a unit vector in the X-Y plane: an angle of 0 gives V7 = 1
        // and V8 = 0.
        r.V7 = static_cast<float>(std::cos(start));
        r.V8 = static_cast<float>(std::sin(start));
        r.V9 = 0;
        r.V10 = 2 * arc[2];
        // An end angle of 0.5 and a start angle of 6.0 give -5.5 here.
        r.V11 = arc[3] - arc[4]; // as it comes, not brought into 0..2 pi
        r.V12 = 0;
    });
}

void StoreImgPoint(CommandCycle& c) {
    // Taken as a copy, so nothing StoreFound does before the callback runs can change the point
    // being stored.
    const kernel::ElemRecord found = c.Kernel().PointBuf[1];
    StoreFound(c, codes::kImagePointTool, [&found](kernel::ElemRecord& r) {
        r.Type = "PT";
        r.V1 = found.V1, r.V2 = found.V2, r.V3 = found.V3;
    });
    c.Host().RecordLearnStep();
}

} // namespace keyin
