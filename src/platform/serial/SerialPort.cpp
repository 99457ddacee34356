/*
 * Drives a serial line through a non-blocking descriptor held from SetPortOpen(true) until
 * SetPortOpen(false) or the destructor. The settings text is parsed and checked first, kept in
 * line_, and put on the device by ApplyLine, on opening or at once when the port is already open.
 * Received bytes gather in in_: each query first calls Pull, which empties the device into it, and
 * Input hands the whole buffer over. Queries and Output throw unless the port is open.
 */
#include "platform/serial/SerialPort.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/Profile.h"
#include "platform/serial/FdIo.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace platform::serial {
namespace b = platform::basic;

namespace {

// ok is false for a rate without a constant, and B9600 is then only a filler. ParseSettings
// refuses such rates, so ApplyLine can leave ok unread.
speed_t SpeedFor(int32_t baud, bool& ok) {
    ok = true;
    switch (baud) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        ok = false;
        return B9600;
    }
}

} // namespace

// `out` is written only after the last check, so a refused text leaves the caller's values alone.
bool ParseSettings(std::string_view text, LineSettings& out) {
    std::string t = b::UCase(b::Trim(text));
    std::string parts[4];
    int n = 0;
    for (char c : t) {
        if (c == ' ') continue;
        if (c == ',') {
            // A fourth comma would index past parts[3].
            if (++n > 3) return false;
            continue;
        }
        parts[n] += c;
    }
    if (n != 3) return false;
    // A sign or an exponent stops here: "-8" and "96E2" are refused.
    for (int i : {0, 2, 3})
        if (parts[i].empty() || parts[i].find_first_not_of("0123456789.") != std::string::npos)
            return false;
    if (parts[1].size() != 1 || std::string_view("NEOMS").find(parts[1][0]) == std::string::npos)
        return false;
    // Each number must be one as a whole ("9600..", "8.0.0" are none) and
    // within its field's range, checked before it becomes an integer.
    const auto baud = b::NumberChecked(parts[0], '.', {1, 4000000});
    const auto bits = b::NumberChecked(parts[2], '.', {5, 8});
    const auto stop = b::NumberChecked(parts[3], '.', {1, 2});
    if (!baud || !bits || !stop) return false;
    // 9600.5 lies in the range but is not whole.
    if (*baud != static_cast<int32_t>(*baud)) return false;
    if (*bits != 5 && *bits != 6 && *bits != 7 && *bits != 8) return false;
    if (*stop != 1 && *stop != 1.5 && *stop != 2) return false;
    LineSettings s;
    s.baud = static_cast<int32_t>(*baud);
    s.parity = parts[1][0];
    s.dataBits = static_cast<int16_t>(*bits);
    // 1.5 stop bits is taken as 2 on this line discipline.
    s.stopBits = *stop > 1 ? 2 : 1;
    bool ok = false;
    // A whole rate in range can still lack a constant, as 14400 does.
    SpeedFor(s.baud, ok);
    if (!ok) return false;
    out = s;
    return true;
}

std::string DeviceForPort(int16_t portNumber, std::string_view iniFile) {
    // Device names count from 0: port 3 without a key gives /dev/ttyS2.
    const std::string def = "/dev/ttyS" + std::to_string(portNumber - 1);
    return b::Trim(platform::profile::GetPrivateProfileString(
        "SERIAL", "COM" + std::to_string(portNumber), def, 256, iniFile));
}

SerialPort::~SerialPort() {
    if (fd_ >= 0) ::close(fd_);
}

void SerialPort::SetSettings(const std::string& text) {
    LineSettings s;
    if (!ParseSettings(text, s)) throw b::RuntimeError(errBadSettings, "Invalid property value");
    settings_ = text;
    line_ = s;
    if (fd_ >= 0) ApplyLine();
}

void SerialPort::ApplyLine() {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return; // not a terminal: bytes pass as they are
    ::cfmakeraw(&t);
    bool ok = false;
    const speed_t sp = SpeedFor(line_.baud, ok);
    ::cfsetispeed(&t, sp);
    ::cfsetospeed(&t, sp);
    // cfmakeraw has set CS8, and on Linux CS7 or-ed onto it still reads as 8 bits, so the size and
    // the other fields are cleared before being set.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= line_.dataBits == 5   ? CS5
                 : line_.dataBits == 6 ? CS6
                 : line_.dataBits == 7 ? CS7
                                       : CS8;
    if (line_.parity == 'E') t.c_cflag |= PARENB;
    if (line_.parity == 'O') t.c_cflag |= PARENB | PARODD;
    if (line_.stopBits == 2) t.c_cflag |= CSTOPB;
    if (hardwareHandshake) t.c_cflag |= CRTSCTS;
    // With both at 0 a read returns at once, even with nothing there, and ReadAvailable takes that
    // empty read as its end.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSANOW, &t);
}

void SerialPort::SetPortOpen(bool open) {
    if (!open) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        in_.clear();
        return;
    }
    if (fd_ >= 0) throw b::RuntimeError(errPortOpen, "Port already open");
    // Worked out at each opening, so a new port number, file or override takes effect only at the
    // next one.
    device_ = override_.empty() ? DeviceForPort(commPort_, iniFile_) : override_;
    int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw b::RuntimeError(errInvalidPort, "Invalid port number");
    // The line is ours alone: a device another program (or another port of
    // this one) holds is refused, and its holder's line is left as it was.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw b::RuntimeError(errPortOpen, "Port already open");
    }
    // Set only once the lock is held, so a refused opening leaves the port closed.
    fd_ = fd;
    in_.clear();
    ApplyLine();
}

void SerialPort::Pull() {
    if (fd_ < 0)
        throw b::RuntimeError(errPortNotOpen, "Operation valid only when the port is open");
    ReadAvailable(fd_, in_);
}

int32_t SerialPort::InBufferCount() {
    Pull();
    return static_cast<int32_t>(in_.size());
}

void SerialPort::ClearInput() {
    Pull();
    in_.clear();
}

std::string SerialPort::Input() {
    Pull();
    std::string out;
    out.swap(in_);
    return out;
}

bool SerialPort::WaitForInput(int32_t count, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Counted before the time is checked, so bytes already waiting succeed even with a timeout
        // of 0.
        if (InBufferCount() >= count) return true;
        if (!WaitReadableStep(fd_, end)) return false;
    }
}

void SerialPort::Output(std::string_view bytes) {
    if (fd_ < 0)
        throw b::RuntimeError(errPortNotOpen, "Operation valid only when the port is open");
    // A device that does not read fails the write rather than holding the
    // program (a few retries for a short stall).
    if (!WriteAll(fd_, bytes)) throw b::RuntimeError(errDeviceFailed, "Error writing comm device");
}

} // namespace platform::serial
