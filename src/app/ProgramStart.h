#pragma once
// The program's start procedure: single instance, shipped files, welcome
// window, main window with its child windows, index search.
class QApplication;

namespace app {

// Runs the program; returns its exit code. A second copy ends at once with 0.
int ProgramStart(int argc, char** argv);

} // namespace app
