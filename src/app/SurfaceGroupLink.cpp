/*
 * Runs the two step dialogs modally on the same StepValues and hands the result block's marks on
 * to the report.
 */
#include "app/SurfaceGroupLink.h"

#include "app/AppParts.h"
#include "dialogs/StepValueDialogs.h"
#include "shell/MDIFormType.h"

namespace app {

void SurfaceGroupLink::ShowStepLineDialog() {
    dialogs::StepValueDialog::Hooks hooks;
    hooks.msg = p_.msg;
    hooks.prompt = &p_.ui;
    // Runs while the dialog is up and needs a live cycle. The remaining points and the panel's 3-D
    // state are cleared before Changed, so that whoever is told sees the finished state.
    hooks.endPointTaking = [this] {
        p_.cycle->Model().pnlPointCount = 0;
        p_.cycle->Model().Panel3D12 = {};
        p_.cycle->Changed();
    };
    dialogs::StepValueDialog dialog(dialogs::StepValueDialog::Kind::StepLine, StepValues, hooks,
                                    p_.w.main);
    dialog.exec();
}

void SurfaceGroupLink::ShowPlaneOffsetDialog() {
    dialogs::StepValueDialog::Hooks hooks;
    hooks.msg = p_.msg;
    hooks.prompt = &p_.ui;
    dialogs::StepValueDialog dialog(dialogs::StepValueDialog::Kind::StepPlane, StepValues, hooks,
                                    p_.w.main);
    dialog.exec();
}

void SurfaceGroupLink::MarkResultProbed() {
    report_.MarkProbedBlock();
}

void SurfaceGroupLink::SetResultExtraValues(const std::vector<float>& values) {
    report_.SetExtraValues(values);
}

} // namespace app
