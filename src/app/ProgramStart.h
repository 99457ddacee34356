#pragma once
// The program's start procedure: single instance, shipped files, welcome
// window, main window with its child windows, index search.
class QApplication;

namespace platform {
class UserPrompt;
}

namespace app {

// Checks at start that the system and program folders can take files; when
// one cannot, tells the operator the folder and the system's reason in a box
// and returns false.
bool FoldersUsable(platform::UserPrompt& prompt);

// Runs the program; returns its exit code. A second copy brings the running
// one to the front and ends with 0.
int ProgramStart(int argc, char** argv);

} // namespace app
