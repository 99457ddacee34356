#include "app/CounterLink.h"

#include <QLabel>

#include "app/AppParts.h"

namespace app {

void CounterLink::SelectSystemUnitOption(bool inch) {
    if (p_.w.counter) p_.w.counter->ShowUnitOption(inch);
    if (p_.w.vemm) p_.w.vemm->Redraw(); // unit and probe diameter as converted
}

void CounterLink::SelectSystemAngleOption(bool dms) {
    p_.counters.State().OptDMS = dms;
    if (p_.w.counter) p_.w.counter->ShowAngleOption(dms);
    if (p_.w.vemm)
        if (auto* p36 = p_.w.vemm->findChild<QLabel*>("Panel3D36"))
            p36->setText(QString::fromStdString(p_.msg(dms ? 399 : 400)));
}

int16_t CounterLink::Decimals() const {
    return p_.w.vemm ? p_.w.vemm->Settings().Decimals : 4;
}

float* CounterLink::ProbeDia() {
    return &p_.cycle->State().ProbeDia;
}

float* CounterLink::OrgProbeDimeter() {
    return p_.w.vemm ? &p_.w.vemm->OrgProbeDimeter() : nullptr;
}

void CounterLink::ClearCommandPanels() {
    p_.cycle->Model().pnlPointCount = 0;
    p_.cycle->Model().Panel3D12 = {};
    p_.cycle->Changed();
}

} // namespace app
