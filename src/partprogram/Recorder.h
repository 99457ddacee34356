#pragma once
// The step header a finished command records while teaching.
#include <functional>
#include <optional>
#include <string>

namespace kernel {
struct KernelState;
struct MeasuPanelState;
} // namespace kernel

namespace partprogram {

// Every command but 124 run with an open point count has its MeasuPtCount set
// to 0 (teaching or not). Outside teaching nothing is recorded (nullopt);
// while teaching the header is "#" + code, the count when MeasuPtCount differs
// from MinPointCount, the recalled element numbers (a bare "R" for elements
// taken from the element stack) and the ticked output items; 514 is "#514"
// alone. `written` gives the number a recalled element is written with (an
// element this teaching measured by the place of its step among the
// program's element steps); without it the number as recalled.
std::optional<std::string> LearnStepHeader(kernel::KernelState& ks,
                                           const kernel::MeasuPanelState& panel,
                                           const std::string& code, bool fixedPointCount,
                                           bool teaching,
                                           const std::function<int(int)>& written = {});

} // namespace partprogram
