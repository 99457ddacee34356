#pragma once
// The deviation-curve window of the Element menu: its guard, the one
// window, and what its load reads of the measuring window, the result
// document and the 3-D view's graph records.
#include <QPointer>

#include "app/seams/ReportSeam.h"
#include "preview/devcurve/DevCurve.h"
#include "preview/devcurve/DevPage.h"
#include "preview/devcurve/frmDevCu.h"

namespace shell {
class MDIFormType;
}

struct AppReach;
namespace app {

struct AppParts;

class DevCurveLink : public preview::DevCurveSource {
    // The tests look inside through tests/support/AppReach.h.
    friend struct ::AppReach;

public:
    DevCurveLink(AppParts& p, ReportSeam& report) : p_(p), report_(report) {}
    void WireMenus(shell::MDIFormType& main);
    // The menu command: message 1437 after a construction or a coordinate
    // command, else the window (brought forward when it is open).
    void mnuDevCurve_Click();

    // --- preview::DevCurveSource
    int32_t Get_MeasuNo() override;
    bool UnitIsInch() override;
    int16_t WorkPlane() override;
    const resultdoc::ResultDocState& Document() override;
    std::optional<preview::DevGraphRecord> GraphRecord(int16_t no) override;

private:
    AppParts& p_;
    ReportSeam& report_;
    preview::DevCurve curve_;
    preview::DevTitleBlock title_;
    QPointer<preview::frmDevCu> window_;
};

} // namespace app
