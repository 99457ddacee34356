#pragma once
// The program's start procedure: single instance, shipped files, welcome
// window, main window with its child windows, index search.
#include <functional>

class QApplication;
class QRect;
class QString;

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

// First start: the shipped program files (`data`) into the program folder and
// the shipped settings (`settings`) into the system folder where they are
// missing (a settings file that cannot be read as text is set aside first
// and counts as missing), then the message catalogue. When a copy or the
// catalogue fails, one box names the folder and the system's reason (in the
// texts of `builtInSource`, a message source, when there is no catalogue).
// Returns false when the program cannot go on: without a catalogue every
// window would be without its texts.
bool PutShippedFiles(platform::UserPrompt& prompt, const QString& data, const QString& settings,
                     const QString& builtInSource);

// The main window as the program starts it: its frame (menu bar, toolbar,
// status bar), maximised on `area`, goes on the screen first; after its
// first paint comes the welcome window over it, after the welcome window's
// first paint the menus' items and the child windows; once the counter's
// digits and the 3-D view have been painted, the simulated machine's window,
// the start's messages and then `loaded`.
shell::MDIFormType& ShowFrameFirst(Application& application, const QRect& area,
                                   std::function<void()> loaded);

// Runs the program; returns its exit code. A second copy brings the running
// one to the front and ends with 0.
int ProgramStart(int argc, char** argv);

} // namespace app
