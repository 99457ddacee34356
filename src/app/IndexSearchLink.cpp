#include "app/IndexSearchLink.h"

#include "app/AppParts.h"
#include "motion/controller/Moves.h"
#include "motion/windows/frmEdgeIndex.h"

namespace app {

void IndexSearchLink::RunHomeSearch() {
    // The search starts from the home window, which is loaded but not shown;
    // it returns once the controller's index routine runs.
    motion_.HomeWindow().cmdGo_Click();
}

void IndexSearchLink::EnableMeasuringTimers() {
    if (!p_.w.vemm) return;
    p_.w.vemm->SetPolling(true);
    p_.w.vemm->SetJoystick(true);
}

void IndexSearchLink::WaitForHome() {
    motion::WaitForHome(motion_.Context());
}

} // namespace app
