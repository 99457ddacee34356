#include "app/CurveCaptureLink.h"

#include "app/AppParts.h"
#include "platform/prompt/UserPrompt.h"

namespace app {

bool CurveCaptureLink::CalCurveMeasu(const std::string& what) {
    // The end runs inside the finish, whose error report covers it.
    if (what != "InputPoint") return constructions::CalCurveMeasu(*p_.cycle, curve_, *this, what);
    try {
        return constructions::CalCurveMeasu(*p_.cycle, curve_, *this, what);
    } catch (const std::exception& e) {
        // A point the curve could not take is reported; the capture goes on.
        p_.ui.MsgBox(e.what(), platform::vbExclamation, p_.state.AppTitle);
        return false;
    }
}

void CurveCaptureLink::TakeBackCurvePoint() {
    try {
        constructions::TakeBackCurvePoint(*p_.cycle, *this);
    } catch (const std::exception& e) {
        p_.ui.MsgBox(e.what(), platform::vbExclamation, p_.state.AppTitle);
    }
}

int16_t CurveCaptureLink::CurveInterpolation() {
    return p_.w.vemm ? p_.w.vemm->Settings().CurveType : 0;
}

} // namespace app
