// The check before a run against the run itself: any bytes saved as a
// program file and opened for a run on the simulated machine, as the
// operator opens one. A file the check refuses names the file (and its line);
// a file it passes runs, and the run never stops part-way on a line its
// reader refuses, which the check reads the same: a stop part-way is always
// for what the run met. Every stop part-way is told in one box naming the
// file, the line and why. Element 401 and 402 are stored for references; a
// window a line opens is answered with its Cancel, and a run left waiting
// for touches is ended.
#include "AppReach.h"
#include "FuzzCheck.h"
#include "RecordingPrompt.h"
#include "ReplayReach.h"
#include "ShippedProgram.h"
#include "app/Application.h"
#include "app/ProgramLink.h"
#include "kernel/ElementMemory.h"
#include "measuring/frmVEMM.h"
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Running {
    platform::RecordingPrompt ui;
    std::unique_ptr<app::Application> app;
    QTimer answer; // a modal window of a line is cancelled at once
};

Running& TheProgram() {
    static Running* r = [] {
        static QApplication* qt = fuzz::StartShippedProgram("fuzz_check_replay");
        auto* run = new Running;
        run->app = std::make_unique<app::Application>(run->ui);
        StartMainWindow(*run->app);
        if (measuring::frmVEMM* m = MeasuringWindowOf(*run->app)) m->SetPolling(false);
        AppReach::SetHandTicks(AppReach::Program(*run->app));
        run->answer.setInterval(0);
        QObject::connect(&run->answer, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        run->answer.start();
        // Held by these statics until the process ends (see program_replay).
        (void)qt;
        return run;
    }();
    return *r;
}

// Element memory as every input finds it: 401 and 402 stored, nothing else.
void StoreReferences(app::Application& a) {
    kernel::ElementMemory* memo = AppReach::Program(a).Memory();
    if (!memo) std::abort();
    for (int16_t row = 1; row <= 1000; ++row) {
        const auto held = memo->Read(row);
        if (held && !held->Symbol.empty() && !memo->Write({row, "", "", {}})) std::abort();
    }
    if (!memo->Write({401, "", "PT", {0, 0, 0}}) || !memo->Write({402, "", "PT", {10, 20, 30}}))
        std::abort();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool Replaying(app::Application& a) {
    return AppReach::Cycle(a).State().RepeatActive;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Running& r = TheProgram();
    app::Application& a = *r.app;
    StoreReferences(a);
    const std::filesystem::path file = platform::files::ProgramFolder() / "CHECKED.REP";
    if (!partprogram::SaveProgram(file, partprogram::SplitLines(fuzz::Bytes(data, size)))) return 0;
    r.ui.shown.clear();
    if (!AppReach::Program(a).OpenSelectedRepeat(file)) {
        // Refused before the run: one box naming the file.
        FUZZ_CHECK(!r.ui.shown.empty());
        FUZZ_CHECK(Contains(r.ui.shown.back().text, file.string()));
        r.ui.shown.clear();
        return 0;
    }
    for (int tick = 0; tick < 200 && Replaying(a); ++tick) {
        const size_t before = r.ui.shown.size();
        AppReach::Program(a).Timer1_Timer();
        QCoreApplication::processEvents();
        const auto& stop = ReplayReach::LastStop(AppReach::Replay(AppReach::Program(a)));
        if (Replaying(a) || !stop) continue;
        // The run stopped part-way on this tick.
        if (stop->unread)
            std::fprintf(stderr, "the check passed line %d \"%s\", which the run refuses: %s\n",
                         stop->fault.line, stop->fault.text.c_str(), stop->fault.why.c_str());
        FUZZ_CHECK(!stop->unread);
        FUZZ_CHECK(r.ui.shown.size() == before + 1);
        const std::string& told = r.ui.shown.back().text;
        FUZZ_CHECK(Contains(told, file.string()));
        FUZZ_CHECK(Contains(told, "line " + std::to_string(stop->fault.line) + ": "));
    }
    if (Replaying(a)) AppReach::Program(a).EndRepeatRun();
    r.ui.shown.clear();
    return 0;
}
