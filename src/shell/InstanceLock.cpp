#include "shell/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "platform/files/Files.h"

namespace shell {

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::TryAcquire(const std::filesystem::path& lockFile, std::string* error) {
    if (fd_ >= 0) return true;
    // O_CLOEXEC: programs started from here must not inherit the lock.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot open " + lockFile.string() + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (error) *error = (err == EWOULDBLOCK) ? std::string() : std::string(std::strerror(err));
        return false;
    }
    // The holder's process id, for a person looking at the folder; the lock
    // itself is what counts.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::filesystem::path InstanceLock::DefaultLockFile() {
    return platform::files::SystemFolder() / "Tav25D.lock";
}

} // namespace shell
