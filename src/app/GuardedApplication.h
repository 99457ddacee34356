#pragma once
// The program's QApplication with a last guard in its event dispatch: an
// exception that a handler lets out is caught where Qt delivers the event,
// told to the operator and logged, and the program goes on with the next
// event. The guard is a net under the checks where input enters, not a
// replacement for them.
#include <QApplication>
#include <functional>
#include <string>

namespace app {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // Told of each exception the dispatch caught, with its text; it writes to
    // stderr as well. Without one only stderr hears of it.
    std::function<void(const std::string& what)> OnEscaped;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Escaped(const std::string& what);
    bool reporting_ = false;
};

} // namespace app
