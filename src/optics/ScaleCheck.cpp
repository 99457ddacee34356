/*
 * Sets up the measuring panel and the point limits for the gauge-circle run and empties the
 * rescaling table it will fill.
 */
#include "optics/ScaleCheck.h"
#include "programlines/CommandCodes.h"

#include "kernel/KernelState.h"
#include "kernel/MeasuSetting.h"
#include "measuring/CommandCycle.h"
#include "shell/ShellState.h"

namespace codes = partprogram::codes;

namespace optics {

void EnterScaleCheckMode(measuring::CommandCycle& c, RescaleState& rescale) {
    auto& st = c.State();
    auto& model = c.Model();
    auto& ks = c.Kernel();
    st.CurMeasuCode = codes::kIdle;
    c.Shell().FixedPointCount = false;
    model.pnlNonLimitPointCountVisible = true;
    model.pnlPointCountVisible = false;
    model.pnlPointCount = 500;
    model.pnlNonLimitPointCount = 0;
    ks.MinPointCount = 9;
    model.Panel3D12 = {measuring::CommandName::Literal, 0, "S C"};
    model.Command3D4Enabled = false;
    c.SetPointCountLabel(500);
    kernel::ClearMeasuChecks(ks, st.Panel);
    // The code stays idle through the panel changes above, so that whatever reads CurMeasuCode
    // meanwhile does not take a half-prepared command for the running one.
    st.CurMeasuCode = codes::kScaleCheck;
    rescale.StartCalibration();
    c.Changed();
}

} // namespace optics
