#pragma once
// The program's start procedure: single instance, shipped files, welcome
// window, main window with its child windows, index search.
#include <functional>

class QApplication;
class QRect;

namespace platform {
class UserPrompt;
}

namespace shell {
class MDIFormType;
}

namespace app {

class Application;

// Checks at start that the system and program folders can take files; when
// one cannot, tells the operator the folder and the system's reason in a box
// and returns false.
bool FoldersUsable(platform::UserPrompt& prompt);

// The main window as the program starts it: its frame, maximised on `area`,
// goes on the screen first with the welcome window over it; after the
// frame's first paint come the child windows, the simulated machine's window
// and then `loaded`.
shell::MDIFormType& ShowFrameFirst(Application& application, const QRect& area,
                                   std::function<void()> loaded);

// Runs the program; returns its exit code. A second copy brings the running
// one to the front and ends with 0.
int ProgramStart(int argc, char** argv);

} // namespace app
