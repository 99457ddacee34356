#pragma once
// A second start of the program brings the running copy's main window to the
// front and ends. The copy that holds the instance lock listens on a local
// socket named after its lock file; the second start connects, asks and goes.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

class QLocalServer;

namespace shell {
class InstanceLock;
}

namespace app {

class RunningCopy : public QObject {
public:
    // Listens for second starts of the program whose lock file is `lockFile`
    // and calls `show` at each.
    RunningCopy(const std::filesystem::path& lockFile, std::function<void()> show);

    // From a second start: asks the running copy to show itself. False when
    // no copy answered within `timeoutMs`.
    static bool AskToShow(const std::filesystem::path& lockFile, int timeoutMs = 3000);

    // A second start whose running copy did not answer: that copy is
    // closing, so its lock is taken once it lets go. False when it still
    // holds it after `seconds` or the lock file fails (`error` says why).
    static bool TakeLockWhenFree(shell::InstanceLock& lock, const std::filesystem::path& lockFile,
                                 double seconds, std::string& error);

    static QString ServerName(const std::filesystem::path& lockFile);

private:
    QLocalServer* server_;
    std::function<void()> show_;
};

} // namespace app
