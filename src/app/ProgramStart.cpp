#include "app/ProgramStart.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GuardedApplication.h"
#include "app/RunningCopy.h"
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

// Messages of the folder check and of the last guard's box.
constexpr int16_t kMsgFolderUnusable = 1602, kMsgHandlerFailed = 1603;
// Another copy holds the lock and does not answer.
constexpr int16_t kMsgRunningCopySilent = 1814;

namespace {

// The box of a failure at start, before the main window exists.
void StartFailure(const std::string& text) {
    std::fprintf(stderr, "Tav25D: %s\n", text.c_str());
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(shell::MakeAppTitle()),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

// The main window of this copy to the front, as a second start asks.
void ShowInFront(QWidget* main) {
    if (!main) return;
    if (main->isMinimized()) main->showMaximized();
    main->show();
    main->raise();
    main->activateWindow();
}

int RunProgram(GuardedApplication& qapp, shell::InstanceLock& lock) {
    platform::forms::QtUserPrompt prompt(shell::MakeAppTitle());
    qapp.OnEscaped = [&prompt](const std::string& what) {
        prompt.MsgBox(shell::GetMsgText(kMsgHandlerFailed, &prompt) + "\n" + what,
                      platform::vbCritical, {});
    };
    shell::StartTrace::Mark("application made");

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

    // A second start brings this window to the front.
    RunningCopy running(lock.DefaultLockFile(), [&main] { ShowInFront(&main); });

    application.OfferIndexSearch();
    if (application.ProgramEnded()) return 0;
    return qapp.exec();
}

} // namespace

bool FoldersUsable(platform::UserPrompt& prompt) {
    // Both folders must take files: without them no setting, element or
    // program is kept.
    for (const std::filesystem::path& folder :
         {platform::files::SystemFolder(), platform::files::ProgramFolder()}) {
        const auto why = platform::files::FolderProblem(folder);
        if (!why) continue;
        // The catalogue may lie in the folder that failed: then the text is
        // the shipped one.
        std::string text = shell::GetMsgText(kMsgFolderUnusable);
        if (text.empty()) text = "The program cannot use its folder:";
        const std::string box = text + "\n" + folder.string() + "\n" + *why;
        std::fprintf(stderr, "Tav25D: %s\n", box.c_str());
        prompt.MsgBox(box, platform::vbCritical, shell::MakeAppTitle());
        return false;
    }
    return true;
}

int ProgramStart(int argc, char** argv) {
    shell::StartTrace::Enable(argc, argv);
    // A write beyond the file-size limit fails with EFBIG and is reported
    // like any failed write, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    GuardedApplication qapp(argc, argv);
    QApplication::setApplicationName("Tav25D");
    try {
        platform::forms::QtUserPrompt startPrompt(shell::MakeAppTitle());
        if (!FoldersUsable(startPrompt)) return 1;
        // Another copy holds the lock: it comes to the front and this one
        // ends. The system drops the lock of a copy that crashed, so it never
        // blocks a start.
        shell::InstanceLock lock;
        std::string lockError;
        if (!lock.TryAcquire(shell::InstanceLock::DefaultLockFile(), &lockError)) {
            if (!lockError.empty()) {
                StartFailure(lockError);
                return 1;
            }
            if (RunningCopy::AskToShow(shell::InstanceLock::DefaultLockFile())) return 0;
            // The copy holding the lock does not answer: it is closing (or
            // hangs). Ending here would leave nothing on the screen once it
            // has closed; this start waits for the lock instead.
            if (!RunningCopy::TakeLockWhenFree(lock, shell::InstanceLock::DefaultLockFile(), 30,
                                               lockError)) {
                if (lockError.empty()) {
                    lockError = shell::GetMsgText(kMsgRunningCopySilent);
                    if (lockError.empty())
                        lockError = "Another copy of the program holds its lock and does not "
                                    "answer.";
                }
                StartFailure(lockError);
                return 1;
            }
        }
        return RunProgram(qapp, lock);
    } catch (const std::exception& e) {
        StartFailure(std::string("The program could not start: ") + e.what());
    } catch (...) {
        StartFailure("The program could not start.");
    }
    return 1;
}

} // namespace app
