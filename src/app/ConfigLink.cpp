/*
 * Passes the settings dialogs' requests on to the running program, through the shared parts and
 * the two seams, and keeps no settings of its own. The windows and the command cycle may be
 * absent: a setter then skips that target without a word, and a query answers with a fixed value.
 */
#include "app/ConfigLink.h"

#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/AppParts.h"
#include "app/WindowTimers.h"
#include "image/EdgeSensorLink.h"

namespace app {

counters::CounterContext& ConfigLink::Counters() {
    return p_.counters.Context();
}

platform::UserPrompt& ConfigLink::Prompt() {
    return p_.ui;
}

std::string ConfigLink::Msg(int16_t number) const {
    return p_.msg(number);
}

char ConfigLink::DecimalMark() const {
    return p_.state.DecimalMark;
}

bool ConfigLink::PollingOn() const {
    return p_.w.vemm && p_.w.vemm->PollingOn();
}

void ConfigLink::SetPolling(bool on) {
    SetPollingTimer(p_, on);
}

bool ConfigLink::InchShown() const {
    return p_.kernel.IsInchDisplay();
}

// Takes top before left, while setGeometry wants left first. The geometry belongs to the MDI frame
// around the image window, so an image without such a parent is left where it is.
void ConfigLink::PlaceImageWindow(double top, double left, double height, double width) {
    auto* sub = p_.w.image ? qobject_cast<QMdiSubWindow*>(p_.w.image->parentWidget()) : nullptr;
    if (!sub) return;
    // Twips of the settings, 15 to a pixel; an empty size keeps the least.
    auto px = [](double twips) {
        // 1500 twips give 100 pixels; the clamp keeps a huge setting within what an int holds.
        return static_cast<int>(std::lround(std::clamp(twips, -1e6, 1e6) / 15));
    };
    sub->setGeometry(px(left), px(top), std::max(1, px(width)), std::max(1, px(height)));
}

void ConfigLink::MoveCrossPoint(double x, double y) {
    if (p_.w.image) p_.w.image->MoveCrossPoint(static_cast<float>(x), static_cast<float>(y));
}

// The interval is read after ReSetup, so the polling timer gets the value in force once the
// counters are set up again.
void ConfigLink::ReSetupInterface() {
    p_.counters.ReSetup();
    if (p_.w.vemm) p_.w.vemm->SetPollingInterval(p_.counters.State().Timer1Interval);
}

void ConfigLink::ApplySwitches(const config::DisplaySwitches& s) {
    if (p_.cycle) p_.cycle->State().AutoDummy = s.autoDummy;
    if (p_.w.vemm) {
        // The configuration took only a sphere's diameter.
        p_.w.vemm->SetOrgProbeDimeter(s.probeDiameter, p_.kernel.WorkUnitIsInch());
        p_.w.vemm->SetDisplaySwitches(s.adMemo, s.setAbs, s.curveType);
    }
}

void ConfigLink::AfterConfig() {
    view3d_.ReDraw();
    program_.UnloadRecallDialog();
}

void ConfigLink::SelectCounterUnit(bool inch) {
    if (p_.w.counter) (inch ? p_.w.counter->OptINCH : p_.w.counter->OptMM)->setChecked(true);
}

void ConfigLink::SelectCounterAngle(bool dms) {
    if (p_.w.counter) (dms ? p_.w.counter->OptDMS : p_.w.counter->OptDegree)->setChecked(true);
}

void ConfigLink::SetDecimals(int16_t decimals) {
    if (p_.w.vemm) p_.w.vemm->SetDecimals(decimals);
}

// Without a measuring window the answer is 4, and a SetDecimals made meanwhile is not remembered.
int16_t ConfigLink::Decimals() const {
    return p_.w.vemm ? p_.w.vemm->Settings().Decimals : 4;
}

} // namespace app
