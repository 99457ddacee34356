// The command table against the program as the application wires it: every
// row gives its family, every command the table gives a finish has one
// registered, a registered finish that ends well teaches its step, and every
// step the teaching writes is one the replay runs. A command added to the
// table but not wired fails here under its code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <string>

#include "CycleParts.h"

#include "ProgramFixture.h"
#include "app/ProgramLink.h"
#include "commands/FinishTable.h"
#include "programlines/CommandTable.h"

namespace {

namespace pp = partprogram;

using CommandTableWiring = ProgramFixture;

// The replay's word for a step whose command it cannot arm.
constexpr const char* kNotArmed = "is not part of this program yet";

// A host that counts the steps a finish teaches.
struct TeachCount : measuring::MeasuringHost {
    int steps = 0;
    void RecordLearnStep() override { ++steps; }
    void RecordLearnStepAs(const std::string&) override { ++steps; }
};

} // namespace

TEST_F(CommandTableWiring, TheApplicationStartsOnlyWithTheTableAndTheFinishesAgreeing) {
    for (const std::string& fault : application->Parts().finishTable.WiringFaults())
        ADD_FAILURE() << fault;
}

// Each finish the table gives a taught command runs on a cycle of its own
// with eight points taken on a circle: one that ends well has taught its
// step, whatever it measured.
TEST_F(CommandTableWiring, EveryTaughtFinishThatEndsWellTeachesItsStep) {
    // A finish that opens a window of its own is answered by closing it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(5);
    commands::CommandFinishTable& finishes = application->Parts().finishTable;
    int endedWell = 0;
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        const std::string code(e.code);
        if (!e.taught || !e.runsFinish || e.after == pp::AfterFinish::None || !finishes.Built(code))
            continue;
        CycleParts<TeachCount> parts;
        auto& ks = parts.cycle.Kernel();
        ks.MeasuPtCount = 8;
        for (int i = 1; i <= 8; ++i) {
            const double a = i * M_PI / 4;
            ks.PointBuf[i].V1 = static_cast<float>(5 + 10 * std::cos(a));
            ks.PointBuf[i].V2 = static_cast<float>(-3 + 10 * std::sin(a));
        }
        parts.cycle.State().CurMeasuCode = code;
        measuring::FinishRun run;
        run.code = code;
        finishes.RunBranch(parts.cycle, run);
        if (run.flag == -1) continue;
        ++endedWell;
        EXPECT_GT(parts.host.steps, 0)
            << "command " << code << ": its finish ended well and taught no step";
    }
    EXPECT_GT(endedWell, 0);
}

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
