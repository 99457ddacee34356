#pragma once
// The link to the outside edge-sensor program: a local socket named
// "IMGLINE|frmMain" (application "IMGLINE", topic "frmMain"), accepted only
// when the program on the other end runs as the same user.
//
// Protocol, one line per message, UTF-8, LF-terminated:
//   we send      "ADVISE <item>"        for each item, in order
//   it answers   "OK <item>" or "NO <item>"
//   then it sends "<item>\t<value>"     whenever the item's value changes
#include <QLocalSocket>
#include <QObject>
#include <functional>
#include <string>

namespace image {

class EdgeSensorLink : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServerName = "IMGLINE|frmMain";
    explicit EdgeSensorLink(QObject* parent = nullptr);

    // Connects (false: nobody answers, or another user's program answers).
    bool Connect(int timeoutMs = 1000);
    // Asks for automatic updates of one item; false when refused or unanswered.
    bool Advise(const std::string& item, int timeoutMs = 1000);
    // Called for every value the sensor program sends.
    std::function<void(const std::string& item, const std::string& value)> OnValue;

private:
    void ReadLines();
    bool SameUser() const;
    QLocalSocket socket_;
    std::string pendingAnswer_;
    bool answered_ = false;
};

} // namespace image
