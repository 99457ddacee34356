/*
 * Lets two starts of the program find each other by a socket name that both work out from the lock
 * file's path. The constructor makes the listening side, which answers one request per connection
 * and then hangs up. AskToShow is the asking side and blocks without an event loop; when it fails,
 * TakeLockWhenFree polls for the lock.
 */
#include "app/RunningCopy.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <chrono>
#include <thread>

#include "shell/InstanceLock.h"

namespace app {

namespace {
// What a second start sends, and what the running copy answers.
constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
} // namespace

QString RunningCopy::ServerName(const std::filesystem::path& lockFile) {
    // Both starts must arrive at the same name, so different spellings of one path are resolved
    // first; if that fails, the path is used as given.
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(lockFile, ec);
    const QByteArray key = QByteArray::fromStdString((ec ? lockFile : p).string());
    return "Tav25D-" +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

RunningCopy::RunningCopy(const std::filesystem::path& lockFile, std::function<void()> show)
    : server_(new QLocalServer(this)), show_(std::move(show)) {
    const QString name = ServerName(lockFile);
    // This copy holds the lock: a socket left by a copy that crashed is stale.
    QLocalServer::removeServer(name);
    // Must be set before listen, which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(name);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Requests are short lines; anything else is dropped.
                const QByteArray line = s->readLine(16);
                if (line == kShow) {
                    if (show_) show_();
                    s->write(kShown);
                    s->flush();
                }
                // Qt sends what is still waiting to be written before it closes the connection.
                s->disconnectFromServer();
            });
        }
    });
}

// The timeout applies to each wait separately: with 3000, connecting, sending and reading may each
// take up to three seconds.
bool RunningCopy::AskToShow(const std::filesystem::path& lockFile, int timeoutMs) {
    QLocalSocket s;
    s.connectToServer(ServerName(lockFile));
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write(kShow);
    if (!s.waitForBytesWritten(timeoutMs)) return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(timeoutMs)) return false;
    return s.readLine(16) == kShown;
}

bool RunningCopy::TakeLockWhenFree(shell::InstanceLock& lock, const std::filesystem::path& lockFile,
                                   double seconds, std::string& error) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        // Sleeping comes first, and the loop tests the time last, so even `seconds` 0 gives one
        // try.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        error.clear();
        if (lock.TryAcquire(lockFile, &error)) return true;
        // No error text means the lock is merely held, which is worth another try; an error ends
        // the wait.
        if (!error.empty()) return false;
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace app
