#include "app/ProgramStart.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AfterFirstPaint.h"
#include "app/AppParts.h"
#include "app/Application.h"
#include "app/GuardedApplication.h"
#include "app/RunningCopy.h"
#include "counters/frmCounter.h"
#include "platform/files/Files.h"
#include "platform/forms/QtUserPrompt.h"
#include "shell/InstanceLock.h"
#include "shell/MDIFormType.h"
#include "shell/StartTrace.h"
#include "shell/StartUp.h"
#include "shell/frmWelcome.h"
#include "shell/messages/Messages.h"
#include "view3d/Dx7Canvas.h"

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
// The shipped files could not be copied; the folder and the reason follow.
constexpr int16_t kMsgShippedFilesNotCopied = 1958;

namespace {

// The box of a failure at start, before the main window exists.
void StartFailure(const std::string& text) {
    std::fprintf(stderr, "Tav25D: %s\n", text.c_str());
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(shell::MakeAppTitle()),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

// Runs `work` from the event loop once the content the operator looks for
// first, the counter's digits and the 3-D view's picture, has been painted,
// and marks that moment in the start trace. Where that content is not on the
// screen (a frame minimised, a window missing or closed before its paint)
// `work` runs from the event loop all the same, so that the start goes on.
void AfterContentPainted(Application& application, std::function<void()> work) {
    struct Wait {
        int left = 2;
        bool ran = false;
        std::function<void()> work;
        void Run() {
            if (ran) return;
            ran = true;
            work();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->work = std::move(work);
    counters::frmCounter* counter = application.CounterWindow();
    view3d::Dx7Canvas* canvas = application.Parts().w.canvas;
    QWidget* view = canvas ? canvas->findChild<QWidget*>("Dx7IMCtrl1") : nullptr;
    QWidget* main = application.MainWindow();
    if (!main) return;
    if (!counter || !view || !main->isVisible() || main->isMinimized() ||
        !counter->DispX_Axis->isVisibleTo(main) || !view->isVisibleTo(main)) {
        QTimer::singleShot(0, main, [wait] { wait->Run(); });
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(counter->DispX_Axis), view}) {
        AfterFirstPaint(*w, [wait] {
            if (--wait->left > 0 || wait->ran) return;
            shell::StartTrace::Mark("content painted");
            wait->Run();
        });
        QObject::connect(w, &QObject::destroyed, main,
                         [wait, main] { QTimer::singleShot(0, main, [wait] { wait->Run(); }); });
        // A paint that came before the watch (a device's wait at start turns
        // the event loop while the windows stand shown) would be the last
        // one while nothing changes: ask for another, so the start goes on
        // however the events fell.
        w->update();
    }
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
    // First start: the shipped files next to the program, then the
    // catalogue. A new machine starts on the simulated counter card, with a
    // click on an axis display zeroing that axis.
    if (!PutShippedFiles(prompt, ":/data", ":/settings", ":/data/VEMOE.MSG")) return 1;

    shell::StartTrace::Mark("message catalogue ready");
    Application application(prompt);
    shell::StartTrace::Mark("program parts made");
    application.State().ProgramStarted = true;

    // The frame goes on the screen first; what it holds follows its first
    // paint. Without a window manager a maximise request is not honoured:
    // start with the screen's whole area either way.
    QRect area(0, 0, 1280, 900);
    if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    shell::MDIFormType& main = ShowFrameFirst(application, area, [&application] {
        application.OfferIndexSearch();
        if (application.ProgramEnded()) QCoreApplication::exit(0);
    });
    prompt.SetParent(&main);

    // A second start brings this window to the front.
    RunningCopy running(lock.DefaultLockFile(), [&main] { ShowInFront(&main); });
    return qapp.exec();
}

} // namespace

shell::MDIFormType& ShowFrameFirst(Application& application, const QRect& area,
                                   std::function<void()> loaded) {
    shell::MDIFormType& main = application.CreateFrame(TAV_VERSION_MAJOR, TAV_VERSION_MINOR);
    shell::StartTrace::Mark("main frame loaded");
    shell::StartTrace::MarkFirstPaint(&main, "main window first painted");
    // Watched from before it is shown: some platforms paint a window within
    // its show.
    AfterFirstPaint(main, [&application, &main, loaded = std::move(loaded)]() mutable {
        // The welcome window stands over the frame while the menus and the
        // child windows are made; its picture is drawn once the frame is on
        // the screen.
        const QString version =
            QString::fromStdString(shell::MakeVersionText(TAV_VERSION_MAJOR, TAV_VERSION_MINOR));
        QPointer<QWidget> welcome = new shell::frmWelcome(version);
        // A frame closed before the rest is made takes the welcome window along.
        QObject::connect(&main, &QObject::destroyed, welcome, [welcome] { delete welcome.data(); });
        // The rest follows the welcome window's first paint, so that it is
        // seen while the child windows are made.
        AfterFirstPaint(*welcome, [&application, welcome, loaded = std::move(loaded)]() mutable {
            // The simulated machine stands in for the stage: its window lets
            // a person move it and touch the part. It is made once the
            // counter's digits and the 3-D view are on the screen, and the
            // start's messages follow it.
            application.DeferSimulatorWindow();
            application.LoadChildWindows();
            shell::StartTrace::Mark("child windows loaded");
            delete welcome.data();
            AfterContentPainted(application, [&application, loaded = std::move(loaded)] {
                application.MakeDeferredWindows();
                shell::StartTrace::Mark("simulator window shown");
                application.TellReplacedSettings();
                if (loaded) loaded();
            });
        });
        welcome->show();
        shell::StartTrace::Mark("welcome shown");
    });
    main.setGeometry(area);
    main.showMaximized();
    shell::StartTrace::Mark("main window shown");
    return main;
}

bool PutShippedFiles(platform::UserPrompt& prompt, const QString& data, const QString& settings,
                     const QString& builtInSource) {
    struct Failure {
        std::filesystem::path folder;
        std::vector<std::string> errors;
    } failures[2] = {{platform::files::ProgramFolder(), {}}, {platform::files::SystemFolder(), {}}};
    shell::CopyShippedFiles(data, failures[0].folder, &failures[0].errors);
    // A settings file that is no text goes aside for the shipped one; the
    // start's message tells it.
    shell::SetAsideUnreadableSettings(settings, failures[1].folder);
    shell::CopyShippedFiles(settings, failures[1].folder, &failures[1].errors);
    shell::StartTrace::Mark("shipped files in place");
    std::string catalogueError;
    const bool catalogue = shell::EnsureMessageCatalogue(&catalogueError);
    if (!catalogue) failures[0].errors.push_back(catalogueError);
    const Failure* failed = nullptr;
    for (const Failure& f : failures)
        if (!f.errors.empty() && !failed) failed = &f;
    if (!failed) return true;
    // Without its catalogue the program tells it with the texts it carries,
    // in one box, and ends: never a box per text that cannot be read.
    if (!catalogue) {
        QFile source(builtInSource);
        if (source.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = source.readAll();
            shell::UseBuiltInTexts(
                std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
        }
    }
    std::string text = shell::GetMsgText(kMsgShippedFilesNotCopied);
    if (text.empty()) text = "The program's files could not be copied into its folder:";
    // The first failure gives the reason; the others have the same cause.
    const std::string box = text + "\n" + failed->folder.string() + "\n" + failed->errors.front();
    for (const Failure& f : failures)
        for (const std::string& e : f.errors)
            std::fprintf(stderr, "Tav25D: %s\n", e.c_str());
    prompt.MsgBox(box, catalogue ? platform::vbExclamation : platform::vbCritical,
                  shell::MakeAppTitle());
    return catalogue;
}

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
