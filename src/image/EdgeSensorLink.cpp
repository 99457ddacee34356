/*
 * Exchanges text lines with the edge-sensor program over a local socket. Connect must succeed
 * first; Advise then registers an item and waits for its answer, while Poke and BringToFront send
 * without waiting. Incoming data goes through ReadLines, which passes values of registered items
 * to OnValue and keeps answers for Advise. The two free functions reach the link through the image
 * window and do nothing when it is not linked.
 */
#include "image/EdgeSensorLink.h"

#include "image/frmIMAGE.h"
#include "platform/basic/Basic.h"

#include <QElapsedTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace image {

EdgeSensorLink::EdgeSensorLink(QObject* parent) : QObject(parent) {
    connect(&socket_, &QLocalSocket::readyRead, this, [this] { ReadLines(); });
}

// The user id comes from the kernel, not from anything the other program sends. A missing
// descriptor or a failed query counts as a different user.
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
        // Dropping the connection leaves the socket unconnected, so later Advise and Send calls
        // return false.
        socket_.abort();
        return false;
    }
    return true;
}

bool EdgeSensorLink::Advise(const std::string& item, int timeoutMs) {
    if (socket_.state() != QLocalSocket::ConnectedState) return false;
    answered_ = false;
    pendingAnswer_.clear();
    // Registered before the request goes out, so a value arriving right behind the answer is
    // already accepted by ReadLines.
    asked_.insert(item);
    socket_.write(QByteArray::fromStdString("ADVISE " + item + "\n"));
    socket_.flush();
    QElapsedTimer t;
    t.start();
    while (!answered_ && t.elapsed() < timeoutMs) {
        if (!socket_.waitForReadyRead(static_cast<int>(timeoutMs - t.elapsed()))) break;
        ReadLines();
    }
    // A "NO" ends the wait as well, but only "OK" with this very item gives true.
    return answered_ && pendingAnswer_ == "OK " + item;
}

bool EdgeSensorLink::Send(const std::string& line) {
    if (socket_.state() != QLocalSocket::ConnectedState) return false;
    const QByteArray bytes = QByteArray::fromStdString(line + "\n");
    // True means the socket took all the bytes, not that the other program has read them.
    if (socket_.write(bytes) != bytes.size()) return false;
    socket_.flush();
    return true;
}

bool EdgeSensorLink::Poke(const std::string& item, const std::string& value) {
    std::string one = value;
    // A tab separates item from value and a line end closes the message, so either inside the
    // value would break the framing.
    for (char& c : one)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return Send("POKE " + item + "\t" + one);
}

bool EdgeSensorLink::BringToFront() {
    return Send("SHOW");
}

std::optional<std::pair<std::string, std::string>>
EdgeSensorLink::ValueOfLine(std::string line, const std::set<std::string>& asked) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Only the first tab splits: "a\t1\t2" gives item "a" and value "1\t2". The value may be
    // empty.
    const auto tab = line.find('\t');
    if (tab == std::string::npos || !asked.count(line.substr(0, tab))) return std::nullopt;
    return std::make_pair(line.substr(0, tab), line.substr(tab + 1));
}

void EdgeSensorLink::ReadLines() {
    for (;;) {
        if (!socket_.canReadLine()) {
            // No end of line within the bound: the text so far is dropped
            // and so is the rest of its line.
            if (socket_.bytesAvailable() > static_cast<qint64>(kMaxLine)) {
                socket_.readAll();
                dropping_ = true;
            }
            return;
        }
        const QByteArray raw = socket_.readLine();
        // The 2 extra bytes allow for CR and LF. While dropping_ is set, this line is the tail of
        // one already cut off, so it is discarded and normal reading resumes with the next.
        if (dropping_ || raw.size() > static_cast<qsizetype>(kMaxLine) + 2) {
            dropping_ = false;
            continue;
        }
        std::string line = raw.toStdString();
        if (auto value = ValueOfLine(line, asked_)) {
            if (OnValue) OnValue(value->first, value->second);
            continue;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("OK ", 0) == 0 || line.rfind("NO ", 0) == 0) {
            pendingAnswer_ = line;
            answered_ = true;
        }
    }
}

namespace {
// The window's link, when it has one (made as the window's child).
EdgeSensorLink* LinkOf(frmIMAGE& w) {
    if (!w.EdgeSensorLinked) return nullptr;
    return w.findChild<EdgeSensorLink*>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

void PokeCrossPoint(frmIMAGE& w) {
    EdgeSensorLink* link = LinkOf(w);
    if (!link) return;
    // The labels' object names serve as the item names on the wire, so renaming a label changes
    // the protocol.
    const std::pair<platform::forms::Label*, float> items[] = {{w.lblXposi, w.Reticle.Line2.X1},
                                                               {w.lblYposi, w.Reticle.Line1.Y1}};
    for (const auto& [label, value] : items) {
        const std::string text = platform::basic::CStr(value);
        label->SetCaption(text);
        link->Poke(label->objectName().toStdString(), text);
    }
}

bool BringEdgeSensorToFront(frmIMAGE& w) {
    EdgeSensorLink* link = LinkOf(w);
    return link && link->BringToFront();
}

} // namespace image
