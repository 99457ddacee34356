#include "app/GuardedApplication.h"

#include <cstdio>
#include <exception>

namespace app {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Escaped(e.what());
    } catch (...) {
        Escaped("unknown exception");
    }
    return false;
}

void GuardedApplication::Escaped(const std::string& what) {
    std::fprintf(stderr, "Tav25D: an event handler failed: %s\n", what.c_str());
    // The error box runs a loop of its own; a failure inside it is logged
    // only, so boxes never pile up.
    if (!OnEscaped || reporting_) return;
    reporting_ = true;
    try {
        OnEscaped(what);
    } catch (...) {
    }
    reporting_ = false;
}

} // namespace app
