#pragma once
// The whole program on the simulated machine, for tests that drive it as an
// operator would: the shipped files in a fresh home, the message catalogue
// built, the main window loaded, and the polling loop ticked by the test.
// For test programs that link the application (they define TAV_DATA_DIR).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AppReach.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "app/Application.h"
#include "measuring/frmVEDUMMY.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "resultdoc/frmEdit.h"
#include "shell/MDIFormType.h"
#include "shell/StartUp.h"
#include "shell/messages/Messages.h"

struct ProgramFixture : ::testing::Test {
    using Vec3 = platform::sim::Vec3;
    TempHome home;
    platform::RecordingPrompt ui;
    std::unique_ptr<app::Application> application;
    Vec3 zero;    // the stage where the load zeroed the scales
    Vec3 backOff; // where the last touch started

    void SetUp() override {
        // A program ended by an earlier test leaves the thread's quit request
        // standing, which would end modal loops at once; a run of the main
        // loop clears it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_DATA_DIR, platform::files::ProgramFolder(), &errors);
        BeforeStart();
        if (keepBuiltInScale) KeepBuiltInScale();
        ASSERT_TRUE(shell::EnsureMessageCatalogue());
        application = std::make_unique<app::Application>(ui);
        StartMainWindow(*application);
        MeasuringWindowOf(*application)->SetPolling(false); // the test ticks by hand
        zero = Machine().Position();
    }
    // Files of the program folder (the shipped ones in place) changed before
    // the program starts.
    virtual void BeforeStart() {}
    // A test that writes a few settings of its own into a home without the
    // shipped settings file runs on the built-in lens scale, as a home
    // without any settings file does: a file without any lens scale is
    // otherwise a damaged one. Tests of lost scales turn this off.
    bool keepBuiltInScale = true;
    static void KeepBuiltInScale() {
        const char* ini = "Tav25D.INI";
        if (!std::filesystem::exists(platform::profile::ResolveProfilePath(ini))) return;
        const bool hasStep =
            !platform::profile::GetPrivateProfileString("SCALE", "ScaleNo", "", 256, ini).empty();
        if (hasStep ||
            !platform::profile::GetPrivateProfileString("SYSTEM", "ScaleLength", "", 256, ini)
                 .empty())
            return;
        for (const char* key : {"ScaleLength", "ScaleLengthX", "ScaleLengthY"})
            platform::profile::WritePrivateProfileString("SYSTEM", key, "1", ini);
    }
#ifdef TAV_SETTINGS_DIR
    // The shipped settings in the system folder, as a new machine has them;
    // called before SetUp starts the program.
    static void CopyShippedSettings() {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
#endif
    // The main window shown with the image window minimised (its live video
    // costs much in a debug build).
    void ShowFrame() {
        application->MainWindow()->show();
        if (QWidget* image = ImageWindowOf(*application))
            if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget()))
                sub->showMinimized();
    }
    // A new drawing from the menu; unsaved results are let go: the question
    // is answered No and is not one of the boxes the tests look at.
    void NewDrawing() {
        const bool asks = ResultDocumentOf(*application)->Document().plModified == -1;
        if (asks) ui.answers.push_back(platform::vbNo);
        application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
        if (asks && !ui.shown.empty()) ui.shown.pop_back();
    }
    platform::sim::SimMachine& Machine() {
        return AppReach::Counters(*application).Machine();
    }
    // Up to a safe height, across, down to `from`, then a touch toward `dir`,
    // with a polling tick before and after.
    void Touch(Vec3 from, Vec3 dir) {
        backOff = from;
        const Vec3 now = Machine().Position();
        Machine().SetPosition({now.x, now.y, 30});
        Machine().SetPosition({from.x, from.y, 30});
        Machine().SetPosition(from);
        AppReach::PollOnce(*application);
        ASSERT_TRUE(Machine().Touch(dir));
        AppReach::PollOnce(*application);
    }
    // Looks at the top-level windows every millisecond, as an operator
    // watches for a window the program waits in: `answer` works each shown
    // window of type W, and `more` runs at each look as well. The hand stops
    // when the returned timer goes.
    template <class W>
    static std::unique_ptr<QTimer> AnswerShown(std::function<void(W&)> answer,
                                               std::function<void()> more = {}) {
        auto hand = std::make_unique<QTimer>();
        hand->setInterval(1);
        QObject::connect(hand.get(), &QTimer::timeout, [answer, more] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<W*>(w); shown && shown->isVisible()) answer(*shown);
            if (more) more();
        });
        hand->start();
        return hand;
    }
    // How often the hands below have answered the approach wait window.
    int waitsAnswered = 0;
    // Answers the approach wait window whenever it is up, as an operator
    // does: the stage goes to `at` and the window's OK takes it. `more` runs
    // at each look as well. The hand stops when the returned timer goes.
    std::unique_ptr<QTimer> AnswerWaitWindow(const Vec3& at, std::function<void()> more = {}) {
        return AnswerWaitWindowWith([at] { return at; }, std::move(more));
    }
    // The same with the probe backed off to where the last touch started.
    std::unique_ptr<QTimer> AnswerWaitWindowAtBackOff() {
        return AnswerWaitWindowWith([this] { return backOff; });
    }
    // The toolbar's line armed with a 2 mm tip and its first point touched on
    // the plate's front face; the returned hand answers the wait window.
    std::unique_ptr<QTimer> TouchOnePointOfALine() {
        AppReach::Cycle(*application).State().ProbeDia = 2;
        application->MainWindow()->ToolbarButton("Line")->trigger();
        auto hand = AnswerWaitWindow({200, 35, -10});
        Touch({80, 35, -10}, {0, 1, 0});
        return hand;
    }
    // The command of a main-window menu item measured with a 2 mm tip by
    // touches `from` -> `dir`. When the wait window asks for the approach
    // point, the stage goes to `approach`; without one, the probe backs off
    // to where each touch started and that is the approach point. `then`
    // runs after the touches while the wait window is still answered;
    // `armed` before them, once the command is armed (its output items shown).
    void ProbeFromMenu(const char* item, const std::vector<std::pair<Vec3, Vec3>>& touches,
                       std::optional<Vec3> approach = {}, const std::function<void()>& then = {},
                       const std::function<void()>& armed = {}) {
        AppReach::Cycle(*application).State().ProbeDia = 2;
        application->MainWindow()->MenuItem(item)->trigger();
        if (armed) armed();
        const auto hand = AnswerWaitWindowWith(
            [this, approach] { return approach ? *approach : backOff; }, {}, true);
        for (const auto& [from, dir] : touches) {
            Touch(from, dir);
            if (!approach) Machine().SetPosition(from);
        }
        if (then) then();
        QCoreApplication::processEvents();
    }
    // The prompts of the wait windows ProbeFromMenuInTurn answered, in turn.
    std::vector<std::string> waitPrompts;
    // The same with each wait window answered in turn: the i-th (from 0)
    // with the stage sent to where(i) and OK, or, where it gives none, with
    // QUIT (the command was still waiting then).
    void ProbeFromMenuInTurn(const char* item, const std::vector<std::pair<Vec3, Vec3>>& touches,
                             std::function<std::optional<Vec3>(int)> where) {
        AppReach::Cycle(*application).State().ProbeDia = 2;
        application->MainWindow()->MenuItem(item)->trigger();
        waitPrompts.clear();
        const auto hand =
            AnswerShown<measuring::frmVEDUMMY>([this, where](measuring::frmVEDUMMY& w) {
                const int i = static_cast<int>(waitPrompts.size());
                waitPrompts.push_back(w.Panel3D1->text().toStdString());
                const std::optional<Vec3> at = where(i);
                if (!at) {
                    w.Command3D1->click();
                    return;
                }
                Machine().SetPosition(*at);
                AppReach::PollOnce(*application);
                w.Command3D2->click();
            });
        for (const auto& [from, dir] : touches)
            Touch(from, dir);
        QCoreApplication::processEvents();
    }

private:
    // The wait window's hand with the stage sent to `where()` at each
    // answer; `poll` ticks the polling loop before OK, so the counters have
    // read the new place.
    std::unique_ptr<QTimer> AnswerWaitWindowWith(std::function<Vec3()> where,
                                                 std::function<void()> more = {},
                                                 bool poll = false) {
        return AnswerShown<measuring::frmVEDUMMY>(
            [this, where, poll](measuring::frmVEDUMMY& w) {
                ++waitsAnswered;
                Machine().SetPosition(where());
                if (poll) AppReach::PollOnce(*application);
                w.Command3D2->click();
            },
            std::move(more));
    }
};
