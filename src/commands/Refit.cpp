/*
 * Replays the stored points of an automatic measurement through the ordinary finish under another
 * element code: kind and point count pick the code, the saved state is loaded into the kernel, the
 * finish runs, then command and shown number are put back.
 */
#include "commands/Refit.h"
#include "commands/GroupSteps.h"
#include "programlines/CommandCodes.h"

#include "counters/CounterContext.h"

#include <cstdint>
#include <exception>

#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"

namespace codes = partprogram::codes;

namespace commands {
using measuring::CommandCycle;

bool RefitAutoElement(CommandCycle& c, AutoRecogState& saved, const std::string& kind) {
    if (!c.IsAutoCommand()) return false;
    const int16_t n = saved.AutoPointCount;
    std::string_view code;
    const char* type = nullptr;
    if (kind == "Point" && n >= 1)
        code = codes::kPoint, type = "PT";
    else if (kind == "Line" && n >= 2)
        code = codes::kLine, type = "LI";
    else if (kind == "Circle" && n >= 3)
        code = codes::kCircle, type = "CI";
    else if (kind == "Arc" && n >= 3)
        code = codes::kArc, type = "AR";
    // Too few points also leave the code empty, as "Circle" with 2 does. Slot 0 is not used, so an
    // array of 11 admits at most 10 points.
    if (code.empty() || n > static_cast<int16_t>(saved.AutoSavPoints.size() - 1)) return false;

    auto& ks = c.Kernel();
    auto& st = c.State();
    const int32_t shown = c.Get_MeasuNo();
    try {
        // Set before the finish runs, because a finish framed by RunFinish does nothing unless its
        // own code is current.
        st.CurMeasuCode = code;
        saved.AutoElemType = type;
        c.Set_MeasuNo(saved.AutoSavMeasuNo);
        ks.MeasuPtCount = n;
        steps::PutWorkSystem(ks, saved.AutoSavWcs);
        for (int i = 1; i <= n; ++i)
            ks.PointBuf[static_cast<size_t>(i)] = saved.AutoSavPoints[static_cast<size_t>(i)];
        // The approach point goes right after the last touch: slot 4 for 3 points.
        ks.PointBuf[static_cast<size_t>(n + 1)] = saved.AutoSavApproach;
        c.Counters().cs.ProbeTouched = saved.AutoSavProbeTouched;
        // The saved points measured again: finish, store, report.
        c.FinishWith(measuring::Measurement::TakenPoints());
    } catch (const std::exception&) {
        // Nothing half-made is left: the measure number and the automatic
        // command as before, and no blank record on the stack.
    }
    // Reached after a caught fault too, so that case also returns true.
    st.CurMeasuCode = codes::kAutoRecognition;
    c.Set_MeasuNo(shown);
    c.Host().ReDrawDx7();
    return true;
}

} // namespace commands
