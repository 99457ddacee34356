/*
 * Passes the element search's requests on to the command cycle, the quick panel and the automatic
 * tools, each of which may be absent: a start or setting then does nothing, and a query gives an
 * empty, false or zero answer.
 */
#include "app/SearchLink.h"

#include "app/AppParts.h"
#include "commands/Arming.h"
#include "commands/ElementArming.h"

#include <QPushButton>

namespace app {

void SearchLink::StartLineMeasu() {
    int16_t flag = 1;
    if (p_.cycle) commands::StartLineMeasu(*p_.cycle, flag);
}

void SearchLink::StartCircleMeasu() {
    int16_t flag = 1;
    if (p_.cycle) commands::StartCircleMeasu(*p_.cycle, flag);
}

// The caller chooses the flag here, while lines and circles start with 1.
void SearchLink::StartArcMeasu(int16_t flag) {
    if (p_.cycle) commands::StartArcMeasu(*p_.cycle, flag);
}

std::string SearchLink::CurMeasuCode() {
    return p_.cycle ? p_.cycle->State().CurMeasuCode : std::string();
}

bool SearchLink::CommandTakesArcAsCircle() {
    return p_.cycle && p_.cycle->TakesArcAsCircle();
}

void SearchLink::EnableQuickButton(int index) {
    // Both the panel and the button of that index are checked.
    if (p_.w.quick)
        if (QPushButton* b = p_.w.quick->cmdRepeat(index)) b->setEnabled(true);
}

int16_t SearchLink::AutoToolCalType() {
    autotools::AutoTools* e = autoTools_.Engine();
    return e ? e->State().AutoToolCalType : 0;
}

void SearchLink::SetAutoToolCalType(int16_t type) {
    if (autotools::AutoTools* e = autoTools_.Engine()) e->SetCalculationType(type);
}

} // namespace app
