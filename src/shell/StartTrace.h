#pragma once
// The start-up trace: with the program started as `tav25d --trace-start`,
// each step of the start writes one line to the error output with the
// milliseconds since the process began and since the step before, so that a
// slow start shows where its time goes. Without the switch nothing is written.
#include <string>

class QWidget;

namespace shell {

class StartTrace {
public:
    // Turns the trace on when `--trace-start` is among the arguments.
    static void Enable(int argc, char** argv);
    // One line for a step that has just ended.
    static void Mark(const std::string& step);
    // Marks the first paint of `window` once it has been painted.
    static void MarkFirstPaint(QWidget* window, const std::string& step);
};

} // namespace shell
