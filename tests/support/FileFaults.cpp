/*
 * Defines read, write, pwrite and rename over the C library's, and each one compares the file it
 * is given with paths a test has armed before it makes the real system call. An empty path means
 * that fault is off. The armed paths are shared by all threads under one mutex, which is released
 * before the system call so a blocking read holds nobody up.
 */
#include "FileFaults.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex mutex;
std::string readPath;
size_t readGood = 0;
std::string renamePath;
std::string writeFolder;
int writeError = 0;

// Resolves symbolic links so the text can equal what /proc reports for an open descriptor; the
// weak form also accepts a path that does not exist yet.
std::string canonicalText(const std::filesystem::path& p) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.string() : c.string();
}

std::string fdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

} // namespace

namespace filefaults {

void FailReadsAfter(const std::filesystem::path& path, size_t goodBytes) {
    std::lock_guard lock(mutex);
    readPath = canonicalText(path);
    readGood = goodBytes;
}

void KillAfterRenameOnto(const std::filesystem::path& path) {
    std::lock_guard lock(mutex);
    renamePath = canonicalText(path);
}

void FailWritesUnder(const std::filesystem::path& folder, int error) {
    std::lock_guard lock(mutex);
    // The trailing slash keeps a sibling out: "/t/a/" is no prefix of "/t/ab/x".
    writeFolder = canonicalText(folder) + "/";
    writeError = error;
}

void Clear() {
    std::lock_guard lock(mutex);
    readPath.clear();
    renamePath.clear();
    writeFolder.clear();
}

} // namespace filefaults

extern "C" ssize_t read(int fd, void* buf, size_t count) {
    size_t allowed = count;
    {
        std::lock_guard lock(mutex);
        if (!readPath.empty() && fdPath(fd) == readPath) {
            off_t pos = ::lseek(fd, 0, SEEK_CUR);
            if (pos < 0 || static_cast<size_t>(pos) >= readGood) {
                errno = EIO;
                return -1;
            }
            // Cuts the read at the boundary: with 100 good bytes, 64 asked for at offset 60 become
            // 40, and the next read fails.
            allowed = std::min(count, readGood - static_cast<size_t>(pos));
        }
    }
    // Calling read() here would re-enter this function.
    return static_cast<ssize_t>(::syscall(SYS_read, fd, buf, allowed));
}

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    {
        std::lock_guard lock(mutex);
        if (!writeFolder.empty() && fdPath(fd).rfind(writeFolder, 0) == 0) {
            errno = writeError;
            return -1;
        }
    }
    return static_cast<ssize_t>(::syscall(SYS_write, fd, buf, count));
}

// SQLite writes its files at an offset.
namespace {
bool WriteFails(int fd) {
    std::lock_guard lock(mutex);
    if (writeFolder.empty() || fdPath(fd).rfind(writeFolder, 0) != 0) return false;
    errno = writeError;
    return true;
}
} // namespace

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    if (WriteFails(fd)) return -1;
    return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, buf, count, offset));
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    if (WriteFails(fd)) return -1;
    return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, buf, count, offset));
}

extern "C" int rename(const char* from, const char* to) {
    int r = static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    bool kill = false;
    {
        std::lock_guard lock(mutex);
        // Testing r first leaves a failed rename's errno untouched.
        kill = r == 0 && !renamePath.empty() && canonicalText(to) == renamePath;
    }
    if (kill) ::raise(SIGKILL);
    return r;
}
