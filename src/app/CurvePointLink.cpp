/*
 * Runs the dialog that takes curve points by angle and answers what the finish asks. The hooks put
 * the typed radius and angle into curvePoints_; a point count of 0 then starts the finish, and
 * StepReady brings its result back.
 */
#include "app/CurvePointLink.h"

#include "app/AppParts.h"
#include "constructions/CurveMeasureDialog.h"
#include "platform/prompt/UserPrompt.h"
#include "shell/MDIFormType.h"

namespace app {

void CurvePointLink::ShowCurvePointDialog() {
    constructions::frmCurveMeasu::Hooks hooks;
    hooks.msg = p_.msg;
    hooks.refuse = [this](const std::string& text) {
        p_.ui.MsgBox(text, platform::vbOKOnly, p_.state.AppTitle);
    };
    hooks.setProbeR = [this](float r) { curvePoints_.CurveProbeR = r; };
    hooks.takePoint = [this](float angle) {
        curvePoints_.CurveAngle = angle;
        auto& st = p_.cycle->State();
        // Cleared first, so that a -1 left by an earlier angle cannot pass for success.
        st.StepReady = 0;
        // The count written as done runs the completion for this angle.
        p_.cycle->SetPointCountLabel(0);
        return st.StepReady == -1;
    };
    hooks.decimalMark = p_.state.DecimalMark;
    constructions::frmCurveMeasu dialog(hooks, p_.w.main);
    dialog.exec();
}

int16_t CurvePointLink::CurveInterpolation() {
    return p_.w.vemm ? p_.w.vemm->Settings().CurveType : 0;
}

std::vector<int16_t> CurvePointLink::DrawingElements() {
    const view3d::GraphStore& s = p_.graph.store;
    std::vector<int16_t> list;
    // The step list counts from 1; with GraphStepNo at 0 the result is empty.
    for (int i = 1; i <= s.GraphStepNo; ++i)
        list.push_back(s.GraphStepList[static_cast<size_t>(i)]);
    return list;
}

} // namespace app
