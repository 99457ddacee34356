/*
 * Loops around write, read and poll so that short transfers and interrupted calls stay hidden from
 * the serial code.
 */
#include "platform/serial/FdIo.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform::serial {

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    int spins = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The count runs over the whole call and is not reset by progress, so at most 99 sleeps of
        // 1 ms are spent however long the text.
        if (n < 0 && errno == EAGAIN && ++spins < 100) {
            ::usleep(1000);
            continue;
        }
        return false;
    }
    return true;
}

void ReadAvailable(int fd, std::string& out) {
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

bool WaitReadableStep(int fd, std::chrono::steady_clock::time_point end) {
    using namespace std::chrono;
    // The cast drops fractions, so with 0.6 ms left the wait counts as over.
    const auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left > 20 ? 20 : left));
    return true;
}

} // namespace platform::serial
