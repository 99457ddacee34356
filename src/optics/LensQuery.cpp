/*
 * Asks the changer which lens is in place and blocks until an accepted reply arrives or the time
 * runs out, running the event loop between polls; the caller's lens number is written only on an
 * accepted reply.
 */
#include "optics/LensQuery.h"

namespace optics {

LensQueryAnswer QueryLensInPlace(const LensChangerPort& port, uint8_t& lensNo,
                                 double giveUpSeconds) {
    LensQueryAnswer a;
    if (!port.InBufferCount || !port.Input || !port.Output) return a;
    // A stale reply is dropped.
    if (port.InBufferCount() > 0) port.Input();
    const double start = port.Now ? port.Now() : 0;
    auto late = [&] { return port.Now && port.Now() - start >= giveUpSeconds; };
    for (;;) {
        port.Output(std::string("rRAR") + '\r');
        int polls = 0;
        while (port.InBufferCount() < 6) {
            if (late()) return a;
            if (port.DoEvents) port.DoEvents();
            // The count starts again after each repeat, so a slow changer is asked anew without a
            // request going out on every poll.
            if (++polls > kLensQueryRepeat) {
                port.Output(std::string("rRAR") + '\r');
                polls = 0;
            }
        }
        const std::string reply = port.Input();
        // A refusal such as "nRAR" also lands here and is asked again until the time is up.
        if (reply.empty() || reply[0] != 'a') {
            if (late()) return a;
            continue;
        }
        a.answered = true;
        // "aRAR3" shows "3" and gives lens 3; "aRARx" shows "x" and gives 0, yet still counts as
        // answered.
        a.shown = reply.size() >= 5 ? reply.substr(4, 1) : std::string();
        const char c = a.shown.empty() ? '\0' : a.shown[0];
        a.lensNo = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0') : 0;
        lensNo = a.lensNo;
        return a;
    }
}

} // namespace optics
