// The command table against the program as the application wires it: every
// command the table gives a finish has one registered, and every step the
// teaching writes is one the replay runs. A command added to the table but
// not wired fails here under its code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>

#include "ProgramFixture.h"
#include "app/ProgramLink.h"
#include "commands/FinishTable.h"
#include "programlines/CommandTable.h"

namespace {

namespace pp = partprogram;

using CommandTableWiring = ProgramFixture;

// The replay's word for a step whose command it cannot arm.
constexpr const char* kNotArmed = "is not part of this program yet";

} // namespace

TEST_F(CommandTableWiring, EveryCommandWithAFinishHasOneRegistered) {
    const commands::CommandFinishTable& finishes = application->Parts().finishTable;
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        if (!e.runsFinish || e.after == pp::AfterFinish::None) continue;
        const std::string code(e.code);
        EXPECT_TRUE(finishes.Built(code))
            << "command " << code << ": the table gives it a finish, and none is registered";
    }
}

TEST_F(CommandTableWiring, EveryTaughtStepReplays) {
    // A step that opens a window of its own (the work plane's, the
    // rotation's) is answered by closing it: only the refusal counts here.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(5);
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        if (!e.taught) continue;
        const std::string code(e.code);
        ui.shown.clear();
        // The step header alone, run as a line typed or run from the list.
        application->Program().RunRepeatLine("#" + code);
        for (const auto& box : ui.shown)
            EXPECT_EQ(box.text.find(kNotArmed), std::string::npos)
                << "command " << code << ": taught, but its step does not replay: " << box.text;
    }
}
