#include "measuring/OpenCount.h"
#include "programlines/CommandCodes.h"

#include "kernel/KernelState.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"

namespace codes = partprogram::codes;

namespace measuring {

void TakeBackLastPoint(CommandCycle& c, bool forgetRecall) {
    auto& ks = c.Kernel();
    auto& model = c.Model();
    if (forgetRecall && ks.RecallCount > 0) --ks.RecallCount;
    // With no command armed there is no point to give back; the count of the
    // last command must not climb on the idle window.
    if (c.State().CurMeasuCode == codes::kIdle) {
        model.Command3D4Enabled = false;
        c.Changed();
        return;
    }
    if (model.pnlPointCount < ks.MeasuPtCount) {
        auto& busy = c.State().PointUndoBusy;
        busy = -1;
        c.SetRemainingPoints(model.pnlPointCount + 1);
        // Runs the dispatcher: no completion, and no curve point while busy.
        c.SetPointCountLabel(model.lblPointCount + 1);
        busy = 0;
        if (c.State().CurMeasuCode == codes::kCurveCapture) c.Host().TakeBackCurvePoint();
        c.Host().UnloadRecallWindow();
    }
    if (model.pnlPointCount == ks.MeasuPtCount) model.Command3D4Enabled = false;
    model.pnlNonLimitPointCount = ks.MeasuPtCount - model.pnlPointCount;
    c.Changed();
}

} // namespace measuring
