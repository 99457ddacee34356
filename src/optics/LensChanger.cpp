/*
 * Turns the lens that a serial changer reports or is told to take into the current magnification.
 * Poll spreads a query over ticks: one tick sends the request and sets pending_, and that or a
 * later tick takes the reply or lets the request run out. Change sends its command and waits in
 * place. Both end in ApplyLens, which looks up the position's assignment in the settings and
 * updates the shared calibration, status bar and rescaling table.
 */
#include "optics/LensChanger.h"

#include <cmath>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"

namespace optics {
namespace {

namespace basic = platform::basic;

bool Begins(const std::string& reply, const char* head) {
    // A reply shorter than four characters compares unequal, so it needs no length check first.
    return reply.compare(0, 4, head) == 0;
}

// The time on the port's clock (0 without one: then no wait ends by time).
double Now(const LensChangerPort& port) {
    return port.Now ? port.Now() : 0;
}

} // namespace

std::string ReplyText(const std::string& reply) {
    std::string t = reply;
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    return t;
}

LensChanger::LensChanger(LensCalibration& lens, ScaleTable& table, LensChangerHost host,
                         std::string iniFile, char decimalMark)
    : lens_(lens), table_(table), host_(std::move(host)), ini_(std::move(iniFile)),
      mark_(decimalMark) {}

void LensChanger::Show(int16_t number, const std::string& tail) {
    if (host_.ShowMessage) host_.ShowMessage(number, tail);
}

void LensChanger::Report(Fault fault, int16_t number, const std::string& tail) {
    // Only a repeat of the last fault stays quiet: Silent followed by Refused shows both messages.
    if (fault == reported_) return;
    reported_ = fault;
    Show(number, tail);
}

void LensChanger::Poll(const LensChangerPort& port) {
    // A magnification picked for its calibration is not replaced.
    if (busy_ || lens_.ScaleChosen != 0) return;
    if (!port.InBufferCount || !port.Input || !port.Output) return;
    busy_ = true;
    // Clears busy_ on every way out, an exception included; otherwise the query would never run
    // again.
    struct Release {
        bool& b;
        ~Release() { b = false; }
    } release{busy_};
    if (!pending_) {
        // A late reply of an earlier request is dropped.
        if (port.InBufferCount() > 0) port.Input();
        port.Output(std::string("rRAR") + '\r');
        pending_ = true;
        sentAt_ = Now(port);
    }
    if (port.InBufferCount() < 6) {
        if (Now(port) - sentAt_ > kLensReplyWait) {
            // With pending_ cleared, the next tick that gets this far sends a new request.
            pending_ = false;
            Report(Fault::Silent, 1451, "");
        }
        return;
    }
    const std::string reply = port.Input();
    pending_ = false;
    if (Begins(reply, "nRAR")) {
        Report(Fault::Refused, 1454, ReplyText(reply));
        return;
    }
    if (!Begins(reply, "aRAR")) {
        Report(Fault::Unknown, 1453, "");
        return;
    }
    const char c = reply[4];
    // "aRAR3" gives 3; a character that is no digit gives -1, which AssignmentOf turns down.
    if (!ApplyLens(c >= '0' && c <= '9' ? c - '0' : -1)) {
        Report(Fault::Unknown, 1453, "");
        return;
    }
    // Only a reply that could be applied clears the fault, so the same one is told again if it
    // comes back.
    reported_ = Fault::None;
}

void LensChanger::Change(const LensChangerPort& port, int16_t n) {
    if (!port.InBufferCount || !port.Input || !port.Output) return;
    port.Output("cRDC" + std::to_string(n) + '\r');
    auto buttons = [this](bool on) {
        if (host_.EnableLensButtons) host_.EnableLensButtons(on);
    };
    buttons(false);
    const double start = Now(port);
    while (port.InBufferCount() < 5) {
        if (Now(port) - start > kLensReplyWait) {
            Show(1451, "");
            // The operator can try again.
            buttons(true);
            return;
        }
        if (port.DoEvents) port.DoEvents();
    }
    const std::string reply = port.Input();
    buttons(true);
    if (Begins(reply, "nRDC")) {
        Show(1452, ReplyText(reply));
    } else if (!Begins(reply, "oRDC") || !ApplyLens(n)) {
        Show(1453, "");
    }
}

int LensChanger::AssignmentOf(int k) const {
    if (k < 1 || k > 5) return -1;
    // A missing key reads as "9", the assignment for a lens without a scale.
    const std::string t = platform::profile::GetPrivateProfileString(
        "NCNTlens", "NCNT" + std::to_string(k), "9", 4, ini_);
    const double v = basic::ValOr(basic::Replace(basic::Trim(t), ".", std::string(1, mark_)), 9);
    const long n = std::lround(v);
    // The value is rounded first, so 5.4 counts as 5 while 5.5 becomes 6 and is turned down.
    return (n >= 1 && n <= 5) || n == 9 ? static_cast<int>(n) : -1;
}

bool LensChanger::ApplyLens(int k) {
    const int n = AssignmentOf(k);
    if (n < 0) return false;
    // Ends a steady poll here without reading the table again; a new assignment for the same lens
    // still goes on.
    if (k == lens_.LensNo && n == lens_.ScaleNo) return true;
    lens_.LensNo = static_cast<uint8_t>(k);
    if (n == 9) {
        // The table has records up to 5 only, so this case returns before n is used as an index.
        lens_.ScaleNo = 9;
        if (host_.Set_StatusBar) host_.Set_StatusBar("Mag_V", "No Scale");
        if (host_.LensChanged) host_.LensChanged();
        return true;
    }
    table_.Read(ini_, mark_);
    lens_.ScaleNo = static_cast<int16_t>(n);
    TakeLensScale(lens_, ini_, n, mark_);
    if (host_.Set_StatusBar)
        host_.Set_StatusBar("Mag_V", table_.Records[static_cast<size_t>(n)].ScaleName);
    if (host_.LoadRescaleTable) host_.LoadRescaleTable(static_cast<int16_t>(n));
    if (host_.LensChanged) host_.LensChanged();
    return true;
}

} // namespace optics
