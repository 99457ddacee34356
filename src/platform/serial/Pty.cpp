/*
 * Opens a master and its slave, and carries a simulated device's bytes over the master with the
 * FdIo helpers. The slave must be unlocked before it can be opened by name.
 */
#include "platform/serial/Pty.h"

#include "platform/serial/FdIo.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace platform::serial {

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw std::runtime_error("no pseudo-terminal available");
    // The destructor does not run when a constructor throws, so the master is closed by hand on
    // each failure.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        throw std::runtime_error("pseudo-terminal cannot be unlocked");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw std::runtime_error("pseudo-terminal has no name");
    }
    slaveName_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ >= 0) {
        // Raw mode keeps the terminal from echoing the device's bytes back or turning CR into LF.
        termios t{};
        if (::tcgetattr(slave_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave_, TCSANOW, &t);
        }
    }
}

PtyPair::~PtyPair() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

std::string PtyPair::Read(std::chrono::steady_clock::time_point until) {
    std::string out;
    ReadAvailable(master_, out);
    // With the default `until`, the clock's epoch, no time is left and only the read above counts.
    while (out.empty() && WaitReadableStep(master_, until))
        ReadAvailable(master_, out);
    return out;
}

void PtyPair::Write(std::string_view bytes) {
    // When the program does not read, the rest is lost, as on a line.
    WriteAll(master_, bytes);
}

} // namespace platform::serial
