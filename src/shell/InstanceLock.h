#pragma once
// Only one copy of the program runs at a time. The first copy holds an
// exclusive advisory lock (flock) on a lock file in the system folder for as
// long as it runs; the system drops the lock when the process ends in any
// way, so a copy that crashed never blocks the next start.
#include <filesystem>
#include <string>

namespace shell {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on `lockFile` without waiting. False when another
    // process holds it (`error` empty) or the file cannot be opened
    // (`error` says why).
    bool TryAcquire(const std::filesystem::path& lockFile, std::string* error = nullptr);
    void Release();

    // The lock file of the program: "Tav25D.lock" in the system folder.
    static std::filesystem::path DefaultLockFile();

private:
    int fd_ = -1;
};

} // namespace shell
