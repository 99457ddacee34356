// The last guard of the event dispatch: an exception a handler lets out is
// told once and the program goes on with its next events. A program of its
// own, since the guard is the program's QApplication.
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GuardedApplication.h"

int main(int argc, char** argv) {
    app::GuardedApplication qapp(argc, argv);
    std::vector<std::string> told;
    qapp.OnEscaped = [&](const std::string& what) { told.push_back(what); };
    int after = 0;
    QTimer::singleShot(0, [] { throw std::runtime_error("value out of range"); });
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(1, [&] { ++after; });
    QTimer::singleShot(5, [&] { QCoreApplication::exit(7); });
    const int code = QCoreApplication::exec();
    const bool ok = code == 7 && after == 1 && told.size() == 2 &&
                    told[0] == "value out of range" && told[1] == "unknown exception";
    std::printf("%s: exit %d, later events %d, told %zu\n", ok ? "passed" : "FAILED", code, after,
                told.size());
    return ok ? 0 : 1;
}
