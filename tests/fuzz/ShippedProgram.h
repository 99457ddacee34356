#pragma once
// For harnesses that run the whole program: the scratch home with the shipped
// program and settings files and the message catalogue, and the one
// QApplication (offscreen unless the environment says otherwise). The
// caller deletes the application at exit, after the program it started.
#include "ScratchHome.h"
#include "platform/files/Files.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

inline QApplication* StartShippedProgram(const char* name) {
    ScratchHome();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    auto* qt = new QApplication(argc, argv);
    std::vector<std::string> errors;
    shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
    shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
    if (!errors.empty() || !shell::EnsureMessageCatalogue()) std::abort();
    return qt;
}

} // namespace fuzz
