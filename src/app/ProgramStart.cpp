#include "app/ProgramStart.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "platform/files/Files.h"
#include "platform/forms/QtUserPrompt.h"
#include "shell/InstanceLock.h"
#include "shell/MDIFormType.h"
#include "shell/StartTrace.h"
#include "shell/StartUp.h"
#include "shell/frmWelcome.h"
#include "shell/messages/Messages.h"

#ifndef TAV_VERSION_MAJOR
#define TAV_VERSION_MAJOR 1
#endif
#ifndef TAV_VERSION_MINOR
#define TAV_VERSION_MINOR 0
#endif

namespace app {

int ProgramStart(int argc, char** argv) {
    shell::StartTrace::Enable(argc, argv);
    // Another copy holds the lock: end before anything is shown. The system
    // drops the lock of a copy that crashed, so it never blocks a start.
    shell::InstanceLock lock;
    std::string lockError;
    if (!lock.TryAcquire(shell::InstanceLock::DefaultLockFile(), &lockError)) {
        if (!lockError.empty()) std::fprintf(stderr, "Tav25D: %s\n", lockError.c_str());
        return lockError.empty() ? 0 : 1;
    }

    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Tav25D");
    shell::StartTrace::Mark("application made");

    platform::forms::QtUserPrompt prompt(shell::MakeAppTitle());

    // Saves cut short by a crash or a kill left their temporary files.
    platform::files::RemoveStaleTemporaries(platform::files::ProgramFolder());
    platform::files::RemoveStaleTemporaries(platform::files::SystemFolder());
    // First start: the shipped files next to the program, then the catalogue.
    std::vector<std::string> copyErrors;
    shell::CopyShippedFiles(":/data", platform::files::ProgramFolder(), &copyErrors);
    // A new machine starts on the simulated counter card, with a click on an
    // axis display zeroing that axis.
    shell::CopyShippedFiles(":/settings", platform::files::SystemFolder(), &copyErrors);
    for (const std::string& e : copyErrors)
        std::fprintf(stderr, "Tav25D: %s\n", e.c_str());
    shell::StartTrace::Mark("shipped files in place");
    std::string catalogueError;
    if (!shell::EnsureMessageCatalogue(&catalogueError))
        prompt.MsgBox("The message catalogue could not be built: " + catalogueError,
                      platform::vbExclamation, {});

    shell::StartTrace::Mark("message catalogue ready");
    Application application(prompt);
    shell::StartTrace::Mark("program parts made");
    const QString version =
        QString::fromStdString(shell::MakeVersionText(TAV_VERSION_MAJOR, TAV_VERSION_MINOR));
    auto* welcome = new shell::frmWelcome(version);
    welcome->show();
    QApplication::processEvents();
    shell::StartTrace::Mark("welcome shown");
    application.State().ProgramStarted = true;

    shell::MDIFormType& main = application.CreateMainWindow(TAV_VERSION_MAJOR, TAV_VERSION_MINOR);
    shell::StartTrace::Mark("main window loaded");
    shell::StartTrace::MarkFirstPaint(&main, "main window first painted");
    prompt.SetParent(&main);
    // Without a window manager a maximise request is not honoured: start
    // with the screen's whole area either way.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    delete welcome;
    shell::StartTrace::Mark("main window shown");
    // The simulated machine stands in for the stage: its window lets a person
    // move it and touch the part.
    application.ShowSimulatorWindow();
    shell::StartTrace::Mark("simulator window shown");

    application.OfferIndexSearch();
    if (application.ProgramEnded()) return 0;
    return qapp.exec();
}

} // namespace app
