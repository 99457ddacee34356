#include "commands/StepLine.h"
#include "programlines/CommandCodes.h"

#include "commands/Arming.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "programlines/ProgramLines.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace commands {

namespace b = platform::basic;

std::optional<std::string> RunStepLine(measuring::CommandCycle& c, const std::string& line) {
    const std::string header = b::LTrim(line);
    if (header.empty()) return std::nullopt;
    if (header[0] != '#' || header.size() < 4) return "\"" + line + "\" is not a step header";
    const partprogram::StepHeader h = partprogram::ParseStepHeader(header);
    if (h.code == codes::kIdle) {
        EndMeasuCmd(c);
        return std::nullopt;
    }
    // The count is read before anything is armed: a count no number holds
    // refuses the line.
    if (h.count && !b::ValChecked(*h.count))
        return "\"" + line + "\": the point count is too large";
    c.Shell().FixedPointCount = FixedCountFromLimitPoint(c.Counters().iniFile);
    if (!StartByCode(c, h.code, 1)) return "\"" + h.code + "\" is no command code";
    if (c.State().CurMeasuCode != h.code) return std::nullopt; // a finish was still running

    auto& ks = c.Kernel();
    auto& panel = c.State().Panel;
    if (h.items)
        kernel::ParseMeasuSetting(ks, panel, *h.items);
    else
        kernel::ClearMeasuChecks(ks, panel);
    if (h.count) {
        int most = MostPointCount(h.code);
        if (most <= 0) most = kernel::kPointBufLast - 1;
        // A count the finish cannot hold is refused here, not after every
        // point is taken; the command stays armed with its own count.
        if (b::ValChecked(*h.count).value_or(0) > most) {
            c.ShowMessage(372, platform::vbCritical);
            return std::nullopt;
        }
        const int n = partprogram::PointCountFromHeader(h.count, ks.MinPointCount, most);
        if (n > ks.MinPointCount) {
            ks.MeasuPtCount = static_cast<int16_t>(n);
            c.Model().pnlPointCount = static_cast<int16_t>(n);
            c.SetPointCountLabel(static_cast<int16_t>(n));
            c.Changed();
        }
    }
    return std::nullopt;
}

} // namespace commands
