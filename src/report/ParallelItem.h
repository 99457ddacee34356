#pragma once
// Parallelism PA of one of the two newest elements against the other, as a
// length over the judged element's extent (or the length typed in TxtPA).
#include <string>

#include "kernel/items/ExtentItems.h"

namespace kernel {
struct KernelState;
struct MeasuPanelState;
} // namespace kernel

namespace report {

// Value of PA for stack records 1 and 2; 0 for a pair it does not judge.
// `calAddF` 1 adds the form-error terms.
float ParallelDeviation(kernel::KernelState& ks, const kernel::MeasuPanelState& panel,
                        int16_t calAddF);

// Does nothing unless PA is ticked; otherwise forms the value, appends its
// line to `text` (or runs the tolerance dialog) and returns it in `value`.
void EvalItemPA(kernel::KernelState& ks, const kernel::MeasuPanelState& panel,
                kernel::items::RelationReportHost& host, std::string& text, float& value);

} // namespace report
