#include "commands/StepLine.h"

#include "commands/Arming.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "platform/basic/Basic.h"
#include "shell/ShellState.h"

namespace commands {

namespace b = platform::basic;

std::optional<std::string> RunStepLine(measuring::CommandCycle& c, const std::string& line) {
    const std::string header = b::UCase(b::LTrim(line));
    if (header.empty()) return std::nullopt;
    if (header[0] != '#' || header.size() < 4) return "\"" + line + "\" is not a step header";
    const std::string code = b::Mid(header, 2, 3);
    if (code == "999") {
        EndMeasuCmd(c);
        return std::nullopt;
    }
    // The count is read before anything is armed: a count no number holds
    // refuses the line.
    double count = 0;
    if (header.size() > 4 && header[4] == '.') {
        try {
            count = b::Val(header.substr(5));
        } catch (const b::RuntimeError&) {
            return "\"" + line + "\": the point count is too large";
        }
    }
    c.Shell().FixedPointCount = FixedCountFromLimitPoint(c.Counters().iniFile);
    if (!StartByCode(c, code, 1)) return "\"" + code + "\" is no command code";
    if (c.State().CurMeasuCode != code) return std::nullopt; // a finish was still running

    auto& ks = c.Kernel();
    auto& panel = c.State().Panel;
    const size_t slash = header.find('/');
    if (slash == std::string::npos)
        kernel::ClearMeasuChecks(ks, panel);
    else
        kernel::ParseMeasuSetting(ks, panel, header.substr(slash));
    if (header.size() > 4 && header[4] == '.') {
        if (count > ks.MinPointCount && count <= kernel::kPointBufLast - 1) {
            const auto n = static_cast<int16_t>(count);
            ks.MeasuPtCount = n;
            c.Model().pnlPointCount = n;
            c.SetPointCountLabel(n);
            c.Changed();
        }
    }
    return std::nullopt;
}

} // namespace commands
