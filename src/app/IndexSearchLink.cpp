#include "app/IndexSearchLink.h"

#include <QTimer>

#include "app/AppParts.h"
#include "motion/frmEdgeIndex.h"
#include "shell/MDIFormType.h"

namespace app {

void IndexSearchLink::RunHomeSearch() {
    // The home search runs with the motion controller's subsystem; its window
    // is shown so the operator sees where the search would run.
    auto* w = new motion::frmEdgeIndex(p_.w.main);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

void IndexSearchLink::EnableMeasuringTimers() {
    if (!p_.w.vemm) return;
    p_.w.vemm->Timer1->start();
    p_.w.vemm->Timer2->start();
}

void IndexSearchLink::WaitForHome() {
    // Without a motion controller no index position can arrive.
}

} // namespace app
