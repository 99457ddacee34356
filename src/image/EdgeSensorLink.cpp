#include "image/EdgeSensorLink.h"

#include <QElapsedTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace image {

EdgeSensorLink::EdgeSensorLink(QObject* parent) : QObject(parent) {
    connect(&socket_, &QLocalSocket::readyRead, this, [this] { ReadLines(); });
}

bool EdgeSensorLink::SameUser() const {
    ucred cred{};
    socklen_t len = sizeof(cred);
    const int fd = static_cast<int>(socket_.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

bool EdgeSensorLink::Connect(int timeoutMs) {
    socket_.connectToServer(QString::fromLatin1(kServerName));
    if (!socket_.waitForConnected(timeoutMs)) return false;
    if (!SameUser()) {
        socket_.abort();
        return false;
    }
    return true;
}

bool EdgeSensorLink::Advise(const std::string& item, int timeoutMs) {
    if (socket_.state() != QLocalSocket::ConnectedState) return false;
    answered_ = false;
    pendingAnswer_.clear();
    socket_.write(QByteArray::fromStdString("ADVISE " + item + "\n"));
    socket_.flush();
    QElapsedTimer t;
    t.start();
    while (!answered_ && t.elapsed() < timeoutMs) {
        if (!socket_.waitForReadyRead(static_cast<int>(timeoutMs - t.elapsed()))) break;
        ReadLines();
    }
    return answered_ && pendingAnswer_ == "OK " + item;
}

void EdgeSensorLink::ReadLines() {
    while (socket_.canReadLine()) {
        std::string line = socket_.readLine().toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const auto tab = line.find('\t');
        if (tab != std::string::npos) {
            if (OnValue) OnValue(line.substr(0, tab), line.substr(tab + 1));
        } else if (line.rfind("OK ", 0) == 0 || line.rfind("NO ", 0) == 0) {
            pendingAnswer_ = line;
            answered_ = true;
        }
    }
}

} // namespace image
