/*
 * Gathers what a finished command leaves in the kernel state into a HeaderFields, from which
 * BuildStepHeader makes the step's text.
 */
#include "partprogram/Recorder.h"
#include "programlines/CommandCodes.h"

#include <algorithm>

#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "programlines/ProgramLines.h"

namespace codes = partprogram::codes;

namespace partprogram {

std::optional<std::string> LearnStepHeader(kernel::KernelState& ks,
                                           const kernel::MeasuPanelState& panel,
                                           const std::string& code, bool fixedPointCount,
                                           bool teaching, const std::function<int(int)>& written) {
    // Must stay ahead of the copy into takenCount, which then reads 0 for an open count.
    if (code != codes::kCurveCapture && !fixedPointCount) ks.MeasuPtCount = 0;
    if (!teaching) return std::nullopt;
    HeaderFields f;
    f.code = code;
    f.takenCount = ks.MeasuPtCount;
    f.minCount = ks.MinPointCount;
    // A stack recall wins even with RecallCount at 1 or more: references then stays empty.
    if (ks.RecallCount >= 1 && !ks.RecallFromStack) {
        f.recalled = true;
        // Entries count from index 1, so the cap is the last index read; numbers beyond it are
        // dropped.
        const int count = std::min<int>(ks.RecallCount, kernel::kRecallListLast);
        for (int i = 1; i <= count; ++i)
            f.references.push_back(written ? written(ks.RecallNoList[i]) : ks.RecallNoList[i]);
    } else if (ks.RecallFromStack) {
        f.recalled = true;
    }
    f.items = kernel::BuildMeasuSetting(ks, panel);
    return BuildStepHeader(f);
}

} // namespace partprogram
