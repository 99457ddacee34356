#pragma once
// A part program chosen as an operator chooses it for a run: the main
// window's Re-run command, then the file's name typed into the file dialog
// and Open pressed once the dialog has found the file (or the dialog
// cancelled).
#include <string>

#include "FileDialogHand.h"
#include "shell/MDIFormType.h"

// The main-window menu item `item`, then `name` typed into its file dialog
// (object name `dialogName`) and Open pressed once the dialog has found the
// file; `name` empty: the dialog is cancelled.
inline void ChooseFileFromMenu(shell::MDIFormType& main, const char* item, const char* dialogName,
                               const std::string& name) {
    ChooseFileFromMenu(main, main.MenuItem(item), name, false, dialogName, false);
}

// `name` empty: the dialog is cancelled.
inline void RerunFile(shell::MDIFormType& main, const std::string& name) {
    ChooseFileFromMenu(main, "repeat", "CMDialog1", name);
}
