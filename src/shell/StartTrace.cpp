/*
 * Writes a timed line to the error output for each marked step, once Enable has found the switch.
 * Mark measures from the process start and from the previous mark, whose time it keeps in a
 * variable shared by all callers without a lock, so marks belong on one thread.
 */
#include "shell/StartTrace.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace shell {

namespace {

bool enabled = false;
// Starting at 0 makes the first line's difference equal its full time.
double last = 0;

// Milliseconds since the process began (its start time in /proc, which the
// dynamic loader's work before main also counts into).
double SinceProcessStart() {
    // Worked out once and kept; -1 stands for a failed read, and every time is then reported as 0.
    static const double startMs = [] {
        std::ifstream stat("/proc/self/stat");
        std::string line;
        std::getline(stat, line);
        // Field 22 after the command name in parentheses: start in clock ticks.
        const auto close = line.rfind(')');
        // The last parenthesis is searched for because the command name may itself contain
        // parentheses and blanks.
        if (close == std::string::npos) return -1.0;
        const char* p = line.c_str() + close + 2;
        // The pointer starts at field 3, so nineteen steps bring it to field 22.
        for (int field = 3; field < 22 && *p; ++field) {
            p = std::strchr(p, ' ');
            if (!p) return -1.0;
            ++p;
        }
        const double ticks = std::strtod(p, nullptr);
        return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }();
    // The start time in /proc counts from boot, so the clock compared with it must do the same.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
    return startMs < 0 ? 0 : nowMs - startMs;
}

class FirstPaint : public QObject {
public:
    // The window is the parent, so a filter that never sees a paint is deleted with it.
    FirstPaint(QWidget* window, std::string step) : QObject(window), step_(std::move(step)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            StartTrace::Mark(step_);
            // Deletion waits for the event loop because this object's own method is still running.
            deleteLater();
        }
        // Returning false lets the window handle the event as usual.
        return false;
    }

private:
    std::string step_;
};

} // namespace

void StartTrace::Enable(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--trace-start") == 0) enabled = true;
    if (enabled) Mark("main entered");
}

void StartTrace::Mark(const std::string& step) {
    if (!enabled) return;
    const double now = SinceProcessStart();
    std::fprintf(stderr, "Tav25D start: %8.1f ms (+%7.1f) %s\n", now, now - last, step.c_str());
    last = now;
}

void StartTrace::MarkFirstPaint(QWidget* window, const std::string& step) {
    if (!enabled || !window) return;
    window->installEventFilter(new FirstPaint(window, step));
}

} // namespace shell
