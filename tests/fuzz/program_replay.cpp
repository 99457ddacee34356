// A part program run as the program runs it: any bytes saved as a program
// file, opened for a run and ticked through the run's own line dispatcher on
// the simulated machine, with element 401 and 402 stored for references. No
// exception leaves a tick, and afterwards the work system, the newest
// elements and the stage's offsets are finite and within the stage's reach.
// A window a line opens is answered with its Cancel (the harness has no
// operator), and a run left waiting for touches is ended.
#include "AppReach.h"
#include "FuzzCheck.h"
#include "RecordingPrompt.h"
#include "ShippedProgram.h"
#include "app/Application.h"
#include "app/ProgramLink.h"
#include "coordsys/Alignment.h"
#include "kernel/ElementMemory.h"
#include "measuring/frmVEMM.h"
#include "platform/files/Files.h"
#include "programlines/ProgramFile.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool WithinReach(double v) {
    return std::isfinite(v) && std::abs(v) <= 999999;
}

struct Running {
    platform::RecordingPrompt ui;
    std::unique_ptr<app::Application> app;
    QTimer answer; // a modal window of a line is cancelled at once
};

Running& TheProgram() {
    static Running* r = [] {
        static QApplication* qt = fuzz::StartShippedProgram("fuzz_program_replay");
        auto* run = new Running;
        run->app = std::make_unique<app::Application>(run->ui);
        StartMainWindow(*run->app);
        if (measuring::frmVEMM* m = MeasuringWindowOf(*run->app)) m->SetPolling(false);
        AppReach::SetHandTicks(AppReach::Program(*run->app));
        kernel::ElementMemory* memo = AppReach::Program(*run->app).Memory();
        if (!memo || !memo->Write({401, "", "PT", {0, 0, 0}}) ||
            !memo->Write({402, "", "PT", {10, 20, 30}}))
            std::abort();
        run->answer.setInterval(0);
        QObject::connect(&run->answer, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        run->answer.start();
        // The running program stays until the process ends: torn down at
        // exit it would outlive statics that Qt made during the runs and
        // that its windows' destructors still use. Held by these statics it
        // is still reachable, so the leak check does not count it.
        (void)qt;
        return run;
    }();
    return *r;
}

bool Replaying(app::Application& a) {
    return AppReach::Cycle(a).State().RepeatActive;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Running& r = TheProgram();
    app::Application& a = *r.app;
    const std::filesystem::path file = platform::files::ProgramFolder() / "FUZZ.REP";
    if (!partprogram::SaveProgram(file, partprogram::SplitLines(fuzz::Bytes(data, size)))) return 0;
    AppReach::Program(a).OpenSelectedRepeat(file);
    for (int tick = 0; tick < 200 && Replaying(a); ++tick) {
        AppReach::Program(a).Timer1_Timer();
        QCoreApplication::processEvents();
    }
    if (Replaying(a)) AppReach::Program(a).EndRepeatRun();
    r.ui.shown.clear();

    const coordsys::Frame f = coordsys::WorkFrame(AppReach::Kernel(a));
    for (float v : {f.OrgX, f.OrgY, f.OrgZ, f.XL, f.XM, f.XN, f.ZL, f.ZM, f.ZN})
        FUZZ_CHECK(WithinReach(v));
    for (int i = 1; i <= 3; ++i) {
        const auto& e = AppReach::Kernel(a).ElemStack[static_cast<size_t>(i)];
        for (float v : {e.V1, e.V2, e.V3, e.V4, e.V5, e.V6, e.V7, e.V8})
            FUZZ_CHECK(std::isfinite(v));
        FUZZ_CHECK(WithinReach(e.V1) && WithinReach(e.V2) && WithinReach(e.V3));
    }
    const auto& cs = AppReach::Counters(a).State();
    for (double v : {cs.PosiOffsetX, cs.PosiOffsetY, cs.PosiOffsetZ})
        FUZZ_CHECK(WithinReach(v));
    FUZZ_CHECK(std::isfinite(AppReach::Cycle(a).State().ProbeDia));
    return 0;
}
