/*
 * Drains the kernel's queued joystick events into a kept state and copies that out, so a stick at
 * rest still reads its last position. Read opens the device on demand; Close drops descriptor and
 * state together.
 */
#include "platform/devices/Joystick.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

namespace platform::devices {

LinuxJoystick::~LinuxJoystick() {
    Close();
}

void LinuxJoystick::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = {};
}

bool LinuxJoystick::Read(JoyReading& reading) {
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        reading = {0, 0, 0, 0};
        return false;
    }
    js_event e{};
    for (;;) {
        const ssize_t n = ::read(fd_, &e, sizeof e);
        if (n == static_cast<ssize_t>(sizeof e)) {
            // On opening, the driver reports present positions as events flagged JS_EVENT_INIT;
            // with the flag masked off they count like real changes.
            const unsigned type = e.type & ~static_cast<unsigned>(JS_EVENT_INIT);
            if (type == JS_EVENT_BUTTON && e.number < 32) {
                const uint32_t bit = 1u << e.number;
                state_.Buttons = e.value ? (state_.Buttons | bit) : (state_.Buttons & ~bit);
            } else if (type == JS_EVENT_AXIS && e.number < 3) {
                // -32767..32767 to 0..65535 about 32768.
                const int32_t w = static_cast<int32_t>(e.value) + 32768;
                // -32767 gives 1, 0 gives 32768, 32767 gives 65535.
                const uint32_t v = static_cast<uint32_t>(w < 0 ? 0 : w > 65535 ? 65535 : w);
                (e.number == 0 ? state_.X : e.number == 1 ? state_.Y : state_.Z) = v;
            }
            continue;
        }
        // An empty queue ends the loop normally; after an interrupted read, remaining events wait
        // for the next call.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        // Unplugged or unreadable: none until it comes back.
        Close();
        reading = {0, 0, 0, 0};
        return false;
    }
    reading = state_;
    return true;
}

} // namespace platform::devices
