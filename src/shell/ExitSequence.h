#pragma once
// Ending the program: the close box of the main window, its unload step and
// the exit command each ask message 1380 (Yes/No, No preselected); only Yes
// goes on, and then the main windows are unloaded in a fixed order, the start
// folder is restored, the serial counter ports are released and the program
// ends.
//
// Differences to the order the three handlers historically had, all made so
// that no path leaves a device running or loses work:
// - every path stops the motion controller ("ST") first and closes the
//   counter card it opened (the lsi3113 PCI card, the CA220 card), not only
//   the exit command;
// - teaching is checked right after Yes, before anything is unloaded: while a
//   part program is being taught, message 448 is shown and the program stays
//   as it was, so the taught steps can still be saved.
#include <cstdint>
#include <string>

#include "shell/ShellServices.h"
#include "shell/StatusStore.h"

namespace platform {
class UserPrompt;
}

namespace shell {

// The three handlers that lead to the end.
enum class ExitPath {
    QueryUnload, // close box / system menu of the main window
    Unload,      // the main window's unload step
    Over,        // the exit command (menu item OVER, toolbar key "Exit")
};

// The steps of the sequence, implemented by the application over the real
// windows and devices.
class ExitSteps {
public:
    virtual ~ExitSteps() = default;

    // Facts the sequence branches on.
    virtual shell::RunMode RunMode() = 0; // the run mode of "RUN_V"
    virtual std::string LinearCard() = 0; // counter interface letter
    virtual int16_t BCardType() = 0;
    virtual int16_t GalilDMC() = 0;        // 1: a motion controller is used
    virtual bool IsCommOpen(int port) = 0; // measuring window's Comm1 / Comm2

    virtual void SendGalilCmd(const std::string& command) = 0;
    virtual void UnloadResultDocument() = 0;  // frmEdit
    virtual void UnloadImageWindow() = 0;     // frmIMAGE
    virtual void UnloadCounterWindow() = 0;   // frmCounter
    virtual void CloseLsiCard() = 0;          // lsi3113_close of the PCI counter card
    virtual void CloseCa220Card() = 0;        // CACloseAll of the CA220 counter card
    virtual void UnloadView3D() = 0;          // Dx7Canvas
    virtual void UnloadMeasuringWindow() = 0; // frmVEMM: lights off, controller closed
    virtual void UnloadQuickPanel() = 0;      // frmVEQUICK
    virtual void RestoreStartFolder() = 0;    // StartDir as the current folder again
    virtual void CloseComm(int port) = 0;
    virtual void EndProgram() = 0;
};

// Asks message 1380 and, on Yes, runs the steps of `path`. Returns true when
// the program was ended, false when it stays (No, or teaching in progress);
// the handlers of the close box and the unload step then set their cancel flag.
bool RunExitPath(ExitPath path, ExitSteps& steps, platform::UserPrompt& ui, const MessageText& msg,
                 const std::string& appTitle);

// The common last step before the end, usable alone: while teaching only
// warns (message 448) and returns; otherwise restores the start folder and,
// for the serial counter interfaces "I" and "F", closes Comm1 and Comm2 when
// they are open.
void ExitProgram(ExitSteps& steps, platform::UserPrompt& ui, const MessageText& msg,
                 const std::string& appTitle);

// Teaching is on.
bool IsTeaching(ExitSteps& steps);

} // namespace shell
