#pragma once
// The link to the outside edge-sensor program: a local socket named
// "IMGLINE|frmMain" (application "IMGLINE", topic "frmMain"), accepted only
// when the program on the other end runs as the same user.
//
// Protocol, one line per message, UTF-8, LF-terminated:
//   we send      "ADVISE <item>"        for each item, in order
//   it answers   "OK <item>" or "NO <item>"
//   then it sends "<item>\t<value>"     whenever the item's value changes
//   we send      "POKE <item>\t<value>" to hand it a value of ours
//   we send      "SHOW"                 to bring its window to the front
#include <QLocalSocket>
#include <QObject>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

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
    // Hands the sensor program a value of an item (no answer is waited
    // for); false when the link is down. Tabs and line ends in the value
    // become blanks, so a value is always one line.
    bool Poke(const std::string& item, const std::string& value);
    // Asks the sensor program to bring its window to the front.
    bool BringToFront();
    // Called for every value the sensor program sends for an item asked for.
    std::function<void(const std::string& item, const std::string& value)> OnValue;

    // The longest line taken from the sensor program; a longer one is dropped
    // whole, so the other end cannot make the link hold unbounded text.
    static constexpr size_t kMaxLine = 4096;
    // The item and value of one line (its end of line taken off), for an
    // item in `asked` only: the other end names a window control by the
    // item, and no other control is its to change.
    static std::optional<std::pair<std::string, std::string>>
    ValueOfLine(std::string line, const std::set<std::string>& asked);

private:
    bool Send(const std::string& line);
    void ReadLines();
    bool SameUser() const;
    QLocalSocket socket_;
    std::string pendingAnswer_;
    bool answered_ = false;
    std::set<std::string> asked_;
    bool dropping_ = false; // within a line past kMaxLine, up to its end
};

class frmIMAGE;

// With the sensor program linked to the image window: the cross point's X
// and Y as decimal text into the window's lblXposi and lblYposi, each
// handed to the program.
void PokeCrossPoint(frmIMAGE& w);
// The sensor program's window to the front; false when it is not linked or
// the link is down.
bool BringEdgeSensorToFront(frmIMAGE& w);

} // namespace image
