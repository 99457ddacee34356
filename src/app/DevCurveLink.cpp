/*
 * Opens the deviation-curve window from its menu item and supplies the data it reads. A click is
 * refused when the current command has no such curve. The window works on curve_ and title_, which
 * belong to this class, so it must not outlive them.
 */
#include "app/DevCurveLink.h"

#include "app/AppParts.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "programlines/CommandTable.h"
#include "shell/MDIFormType.h"

namespace app {

void DevCurveLink::WireMenus(shell::MDIFormType& main) {
    main.WireItem("mnuDevCurve", [this] { mnuDevCurve_Click(); });
    report_.SetDevCurveMenu([&main](bool enabled) { main.EnableDevCurveMenu(enabled); });
    // The window refers to the curve's state: it goes with the main window.
    QObject::connect(&main, &QObject::destroyed, [this] { delete window_; });
}

void DevCurveLink::mnuDevCurve_Click() {
    if (!partprogram::HasDeviationCurve(p_.cycle->State().CurMeasuCode)) {
        p_.ui.MsgBox(p_.msg(1437), platform::vbInformation, p_.state.AppTitle);
        return;
    }
    // The QPointer turns null once the window is destroyed, and the next click then builds a new
    // one.
    if (window_) {
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    preview::DevCurveHooks hooks;
    hooks.msg = p_.msg;
    hooks.prompt = &p_.ui;
    hooks.appTitle = p_.state.AppTitle;
    hooks.programFolder = platform::files::ProgramFolder();
    // Asked at each call, so a later change of the number format is seen; the decimal mark is set
    // once.
    hooks.decimalFmt = [this] { return p_.counters.State().DecimalFmt; };
    hooks.decimalMark = p_.state.DecimalMark;
    window_ = new preview::frmDevCu(curve_, title_, *this, std::move(hooks));
    window_->show();
    window_->Form_Load();
}

int32_t DevCurveLink::Get_MeasuNo() {
    return p_.cycle->Get_MeasuNo();
}

bool DevCurveLink::UnitIsInch() {
    return p_.w.vemm && p_.w.vemm->UnitIsInch();
}

int16_t DevCurveLink::WorkPlane() {
    return p_.kernel.WorkPlane;
}

const resultdoc::ResultDocState& DevCurveLink::Document() {
    return report_.Document();
}

// A record marked deleted (-1) is answered like one that does not exist.
std::optional<preview::DevGraphRecord> DevCurveLink::GraphRecord(int16_t no) {
    const view3d::GraphElemRecord* r = p_.graph.store.Rec(no);
    if (!r || r->Deleted == -1) return std::nullopt;
    return preview::DevGraphRecord{r->Kind, r->D};
}

} // namespace app
