// The command table against the program as the application wires it: every
// row gives its family, every command the table gives a finish has one
// registered, every taught finish teaches its step on its row's sample and
// that step replays to the same result, and every step the teaching writes
// is one the replay runs. A command added to the
// table but not wired fails here under its code.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AppReach.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "app/ProgramLink.h"
#include "commands/Arming.h"
#include "commands/FinishTable.h"
#include "constructions/CurveCapture.h"
#include "counters/CounterState.h"
#include "kernel/KernelState.h"
#include "programlines/CommandCodes.h"
#include "programlines/CommandTable.h"
#include "programlines/ProgramFile.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {

namespace pp = partprogram;

// The replay's word for a step whose command it cannot arm.
constexpr const char* kNotArmed = "is not part of this program yet";

using Xyz = std::array<double, 3>;

// A record of `type` at `p`, with the unit of `d` as its direction (a
// plane's normal) and the unit of `x` after it (a plane's own X axis).
kernel::ElemRecord Record(const char* type, Xyz p, Xyz d = {}, Xyz x = {}) {
    kernel::ElemRecord r;
    r.Type = type;
    const double length = std::hypot(d[0], d[1], d[2]), xLength = std::hypot(x[0], x[1], x[2]);
    for (int i = 0; i < 3; ++i) {
        r.V(i + 1) = static_cast<float>(p[i]);
        r.V(i + 4) = length > 0 ? static_cast<float>(d[i] / length) : 0.0f;
        r.V(i + 7) = xLength > 0 ? static_cast<float>(x[i] / xLength) : 0.0f;
    }
    return r;
}

kernel::ElemRecord Plane(Xyz p, Xyz normal) {
    const Xyz x = normal[0] == 0 && normal[1] == 0 ? Xyz{1, 0, 0} : Xyz{-normal[1], normal[0], 0};
    return Record("PL", p, normal, x);
}

// Touches round the axis through (5, -3) upright: one section of `n` a
// height, of its own radius, each turned a little against the last.
std::vector<kernel::ElemRecord> Sections(std::initializer_list<std::pair<double, double>> zr,
                                         int n) {
    std::vector<kernel::ElemRecord> out;
    int section = 0;
    for (auto [z, r] : zr) {
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n + 0.4 * section;
            out.push_back(Record("", {5 + r * std::cos(a), -3 + r * std::sin(a), z}));
        }
        ++section;
    }
    return out;
}

// The radius of the curves' ring.
constexpr double kCurveRadius = 10;

// What the row's sample stands for, in the point buffer from 1 on; the
// reference sphere's diameter sizes a tip's touches round it.
std::vector<kernel::ElemRecord> SampleOf(pp::Sample sample, double sphereDiameter) {
    using S = pp::Sample;
    switch (sample) {
    case S::OneTouch:
        return {Record("", {5, -3, 0})};
    case S::TwoTouches:
        return {Record("", {5, -3, 0}), Record("", {15, -3, -2})};
    case S::BallTouches: {
        // The tip's centre runs on a sphere its own diameter (2) larger.
        const double r = (sphereDiameter + 2) / 2;
        std::vector<kernel::ElemRecord> out = Sections({{0, r}}, 4);
        out.push_back(Record("", {5, -3, r}));
        return out;
    }
    case S::FourBallTouches: {
        std::vector<kernel::ElemRecord> out = Sections({{0, 10}}, 3);
        out.push_back(Record("", {5, -3, 10}));
        return out;
    }
    case S::CircleTouches:
        return Sections({{0, 10}}, 8);
    case S::SphereTouches: {
        // The equator and a ring above it of a sphere about (5, -3, -4), and its pole.
        std::vector<kernel::ElemRecord> out = Sections({{-4, 10}}, 4);
        for (const auto& r : Sections({{-4 + 10 * M_SQRT1_2, 10 * M_SQRT1_2}}, 4))
            out.push_back(r);
        out.push_back(Record("", {5, -3, 6}));
        return out;
    }
    case S::CylinderTouches:
        return Sections({{0, 10}, {-5, 10}, {-10, 10}}, 4);
    case S::ConeTouches:
        return Sections({{0, 10}, {-5, 7.5}, {-10, 5}}, 4);
    case S::Point:
        return {Record("PT", {5, -3, 0})};
    case S::Line:
        return {Record("LI", {1, -2, 0}, {0.8, 0.6, 0})};
    case S::Plane:
        return {Plane({5, -3, 0}, {0, 0.1, 1})};
    case S::TwoLines:
        return {Record("LI", {0, 0, 0}, {1, 0, 0}), Record("LI", {5, -3, 0}, {0, 1, 0})};
    case S::TwoPlanes:
        return {Plane({0, 0, 0}, {0, 0, 1}), Plane({5, 0, 0}, {1, 0, 0})};
    case S::SphereAndPlane: {
        kernel::ElemRecord sphere = Record("SP", {5, -3, 0});
        sphere.V4 = 20; // its diameter
        return {sphere, Plane({5, -3, 2}, {0, 0, 1})};
    }
    case S::LineAndPlane:
        return {Record("LI", {5, -3, 5}, {0, 0.1, 1}), Plane({0, 0, 0}, {0, 0, 1})};
    case S::TwoCircles: {
        kernel::ElemRecord probe = Record("CI", {5, -3, 0}, {0, 0, 1}),
                           image = Record("CI", {5.2, -3.1, 0}, {0, 0, 1});
        probe.V7 = image.V7 = 10; // their diameters
        return {probe, image};
    }
    case S::CurveTouches:
    case S::DrawnCurve:
        // A ring round (5, -3), radius 10, taken anticlockwise: the work
        // origin lies inside it.
        return Sections({{0, kCurveRadius}}, 36);
    case S::None:
        break;
    }
    return {};
}

using Frame = std::array<float, 9>;

// The inclined working plane's system: origin, Z axis, X axis.
Frame Inclined(const measuring::CommandState& st) {
    return {st.InclOrgX, st.InclOrgY, st.InclOrgZ, st.InclZL, st.InclZM,
            st.InclZN,   st.InclXL,   st.InclXM,   st.InclXN};
}

// What a finish leaves that its replay must leave alike: the newest
// element, the work system and the inclined plane's, the probe's offsets and
// its diameter.
struct Outcome {
    kernel::ElemRecord newest;
    Frame system{};
    Frame inclined{};
    std::array<float, 4> probe{};

    static Outcome Of(app::Application& a) {
        const kernel::KernelState& ks = AppReach::Kernel(a);
        const counters::CounterState& cs = AppReach::Cycle(a).Counters().cs;
        return {
            ks.ElemStack[1],
            {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ, ks.WcsZL, ks.WcsZM, ks.WcsZN, ks.WcsXL, ks.WcsXM,
             ks.WcsXN},
            Inclined(AppReach::Cycle(a).State()),
            {cs.PosiOffsetX, cs.PosiOffsetY, cs.PosiOffsetZ, AppReach::Cycle(a).State().ProbeDia}};
    }
};

void ExpectAlike(const Outcome& want, const Outcome& got, const std::string& code) {
    const auto near = [](float a, float b) {
        return std::fabs(double(a) - b) <= 1e-4 * std::max(1.0, std::fabs(double(a)));
    };
    EXPECT_EQ(got.newest.Type, want.newest.Type) << "command " << code;
    for (int i = 1; i <= 12; ++i)
        EXPECT_PRED2(near, got.newest.V(i), want.newest.V(i))
            << "command " << code << ": the element's value " << i;
    for (size_t i = 0; i < want.system.size(); ++i)
        EXPECT_PRED2(near, got.system[i], want.system[i])
            << "command " << code << ": the work system's value " << i;
    for (size_t i = 0; i < want.inclined.size(); ++i)
        EXPECT_PRED2(near, got.inclined[i], want.inclined[i])
            << "command " << code << ": the inclined plane's value " << i;
    for (size_t i = 0; i < want.probe.size(); ++i)
        EXPECT_PRED2(near, got.probe[i], want.probe[i])
            << "command " << code << ": the probe's offset or diameter " << i;
}

// The machine as the program started it: the kernel's state, the inclined
// plane's system, the probe's offsets and diameter.
struct Pristine {
    kernel::KernelState ks;
    Frame inclined{};
    std::array<float, 4> probe{};

    static Pristine Of(app::Application& a) {
        const Outcome o = Outcome::Of(a);
        return {AppReach::Kernel(a), o.inclined, o.probe};
    }
    void Restore(app::Application& a) const {
        AppReach::Kernel(a) = ks;
        measuring::CommandState& st = AppReach::Cycle(a).State();
        st.InclOrgX = inclined[0], st.InclOrgY = inclined[1], st.InclOrgZ = inclined[2];
        st.InclZL = inclined[3], st.InclZM = inclined[4], st.InclZN = inclined[5];
        st.InclXL = inclined[6], st.InclXM = inclined[7], st.InclXN = inclined[8];
        counters::CounterState& cs = AppReach::Cycle(a).Counters().cs;
        cs.PosiOffsetX = probe[0], cs.PosiOffsetY = probe[1], cs.PosiOffsetZ = probe[2];
        AppReach::Cycle(a).State().ProbeDia = probe[3];
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

struct CommandTableWiring : ProgramFixture {
    measuring::CommandCycle& Cycle() { return AppReach::Cycle(*application); }

    // The sample in the point buffer as the command's own count: touches
    // taken, or elements the stack recall handed over.
    void TakeSample(const std::vector<kernel::ElemRecord>& sample, bool elements) {
        kernel::KernelState& ks = AppReach::Kernel(*application);
        ks.MeasuPtCount = static_cast<int16_t>(sample.size());
        for (size_t i = 0; i < sample.size(); ++i)
            ks.PointBuf[i + 1] = sample[i];
        ks.RecallFromStack = elements;
        Cycle().Shell().FixedPointCount = true;
    }
    // Elements on the stack, the last one newest, as the stack recall takes
    // them.
    void StackSample(const std::vector<kernel::ElemRecord>& sample) {
        for (size_t i = 0; i < sample.size(); ++i)
            AppReach::Kernel(*application).ElemStack[sample.size() - i] = sample[i];
    }
    // The curve capture armed and the touches taken into the curve one by
    // one, then counted as the calculate button counts them.
    void CaptureCurve(const std::vector<kernel::ElemRecord>& touches) {
        int16_t quiet = 1;
        constructions::StartCurveMeasu(Cycle(), quiet);
        ASSERT_EQ(Cycle().State().CurMeasuCode, pp::codes::kCurveCapture);
        kernel::KernelState& ks = AppReach::Kernel(*application);
        for (size_t k = 1; k <= touches.size(); ++k) {
            ks.PointBuf[k] = touches[k - 1];
            Cycle().CountDownTo(constructions::kOpenCount - static_cast<int32_t>(k));
        }
        ks.MeasuPtCount = static_cast<int16_t>(touches.size());
    }
    // A drawing holding the curve through the touches: captured and
    // calculated, the drawing saved, a new one started and the file opened
    // as Cover.
    void CurveInTheDrawing(const std::vector<kernel::ElemRecord>& touches) {
        NewDrawing();
        CaptureCurve(touches);
        Cycle().cmd3dCal_Click();
        commands::EndMeasuCmd(Cycle());
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CU");
        const std::string path = (platform::files::ProgramFolder() / "ring.vgr").string();
        AppReach::View3D(*application).ChooseFile = [path](bool) { return path; };
        application->MainWindow()->MenuItem("mnuGraphfile")->trigger();
        NewDrawing();
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<view3d::Dx7GraphType*>(w); d && d->isVisible()) {
                    QTest::mouseClick(d->Option1, Qt::LeftButton, {},
                                      QPoint(4, d->Option1->height() / 2));
                    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no open dialog";
        });
        application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
        ASSERT_EQ(AppReach::View3D(*application).Window().Scene().store.GraphFileLoaded, -1);
    }
    // The program taught so far, the lines waiting for it among them.
    std::vector<std::string> Taught(app::ProgramLink& program) {
        program.Program().FlushPending();
        return program.Program().Lines();
    }
};

} // namespace

TEST_F(CommandTableWiring, TheApplicationStartsOnlyWithTheTableAndTheFinishesAgreeing) {
    for (const std::string& fault : application->Parts().finishTable.WiringFaults())
        ADD_FAILURE() << fault;
}

// Each finish the table gives a taught command runs on the application's own
// cycle, teaching, on the touches or elements its row names (a curve's on a
// curve it takes or finds in the drawing): it ends well and teaches its step.
// That step, saved as a program, then runs from the measuring window's run
// button on the same sample, handed as the operator would hand it (touches
// once the run has armed the command, elements on the stack before the run
// recalls them): it leaves what the finish left when taught, or, where its
// step arms nothing, leaves everything as it found it.
TEST_F(CommandTableWiring, EveryTaughtFinishTeachesItsStepAndReplaysIt) {
    // A finish that opens a window of its own is answered by closing it
    // (but the drawing's open window, which a curve's sample answers).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !qobject_cast<view3d::Dx7GraphType*>(modal)) modal->close();
    });
    closer.start(5);
    commands::CommandFinishTable& finishes = application->Parts().finishTable;
    measuring::CommandCycle& cycle = AppReach::Cycle(*application);
    app::ProgramLink& program = AppReach::Program(*application);
    const double sphereDiameter = MeasuringWindowOf(*application)->OrgProbeDimeter();
    // Each row starts from the machine as the program started it.
    const Pristine pristine = Pristine::Of(*application);
    const std::filesystem::path file = platform::files::ProgramFolder() / "WIRING.REP";
    int taught = 0;
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        const std::string code(e.code);
        if (!e.taught || !e.runsFinish || e.after == pp::AfterFinish::None) continue;
        ++taught;
        SCOPED_TRACE("command " + code);
        ASSERT_TRUE(finishes.Built(code)) << "command " << code << ": no finish";
        const std::vector<kernel::ElemRecord> sample = SampleOf(e.sample, sphereDiameter);
        ASSERT_FALSE(sample.empty()) << "command " << code << ": no sample to teach it on";
        // Elements the stack recall hands over, the touches of a curve taken
        // into it, a curve of the drawing (touched to make it: the finish
        // takes no point), or touches.
        const bool elements = !sample.front().Type.empty();
        const bool curve = e.sample == pp::Sample::DrawnCurve;

        // Taught.
        pristine.Restore(*application);
        ui.shown.clear();
        if (curve) CurveInTheDrawing(sample);
        program.SetRunMode(shell::RunMode::Teaching);
        program.Program().Clear();
        measuring::FinishRun run;
        run.code = code;
        if (e.sample == pp::Sample::CurveTouches) {
            CaptureCurve(sample);
        } else if (curve) {
            // Armed as its menu item arms it; its window is closed.
            program.RunRepeatLine("#" + code);
        } else {
            if (elements) StackSample(sample);
            TakeSample(sample, elements);
        }
        cycle.State().CurMeasuCode = code;
        const std::vector<std::string> before = Taught(program);
        finishes.RunBranch(cycle, run);
        const std::vector<std::string> lines = Taught(program);
        program.SetRunMode(shell::RunMode::Ended);
        commands::EndMeasuCmd(cycle);
        EXPECT_NE(run.flag, -1) << "command " << code << ": its finish failed on its sample\n"
                                << TakeBoxes(ui);
        if (lines.size() <= before.size()) {
            ADD_FAILURE() << "command " << code << ": its finish ended and taught no step";
            continue;
        }
        // The step as taught: its own, or (the two-element combination) that
        // of the construction it came to.
        const auto header =
            std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(before.size()), lines.end(),
                         [](const std::string& l) { return l.size() >= 4 && l[0] == '#'; });
        ASSERT_NE(header, lines.end()) << "command " << code << ": taught no step header";
        const pp::CommandEntry* step = pp::FindCommand(header->substr(1, 3));
        ASSERT_TRUE(step && step->taught) << "command " << code << ": taught " << *header;
        if (step->code != e.code) {
            EXPECT_EQ(e.code, pp::codes::kTwoElemComb)
                << "command " << code << ": taught " << *header;
        }
        const Outcome left = Outcome::Of(*application);
        if (e.sample == pp::Sample::DrawnCurve) {
            // The point where the work X axis leaves the ring, on its true
            // circle but for the drawn curve, which runs inside the ring
            // between its points.
            const kernel::ElemRecord& p = left.newest;
            EXPECT_EQ(p.Type, "PT");
            EXPECT_NEAR(p.V2, 0, 1e-4);
            const double r = std::hypot(p.V1 - 5, p.V2 + 3);
            EXPECT_NEAR(r, kCurveRadius, 0.1);
            EXPECT_GT(p.V1, 5);
        }

        // Replayed.
        pristine.Restore(*application);
        if (elements) StackSample(sample);
        const Outcome found = Outcome::Of(*application);
        std::vector<std::string> saved = lines;
        saved.emplace_back("#999");
        ASSERT_TRUE(partprogram::SaveProgram(file, saved));
        ui.shown.clear();
        if (!program.RunButtonRepeat(file)) {
            ADD_FAILURE() << "command " << code << ": its step cannot be run: " << TakeBoxes(ui);
            continue;
        }
        const bool arms = step->run == pp::StepRun::Arms;
        bool handed = elements || !arms;
        for (int tick = 0; tick < 40 && Replaying(*application); ++tick) {
            program.Timer1_Timer();
            if (handed || cycle.State().CurMeasuCode != step->ArmedCode() ||
                cycle.Model().lblPointCount <= 0)
                continue;
            handed = true;
            if (curve) {
                // The curve window's angle taken, as its point button takes it.
                cycle.SetPointCountLabel(0);
                continue;
            }
            // Armed for the touches the step was taught with.
            EXPECT_EQ(AppReach::Kernel(*application).MeasuPtCount, static_cast<int>(sample.size()))
                << "command " << code;
            TakeSample(sample, false);
            cycle.FinishWith(measuring::Measurement::TakenPoints());
        }
        const bool ended = !Replaying(*application);
        if (!ended) program.EndRepeatRun();
        commands::EndMeasuCmd(cycle);
        EXPECT_TRUE(handed) << "command " << code << ": its replay never armed it";
        EXPECT_TRUE(ended) << "command " << code << ": its step did not replay to the end of\n"
                           << Joined(saved);
        EXPECT_TRUE(ui.shown.empty()) << "command " << code << ": " << TakeBoxes(ui);
        ExpectAlike(arms ? left : found, Outcome::Of(*application), code);
    }
    EXPECT_EQ(taught, 43);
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
        AppReach::Program(*application).RunRepeatLine("#" + code);
        for (const auto& box : ui.shown)
            EXPECT_EQ(box.text.find(kNotArmed), std::string::npos)
                << "command " << code << ": taught, but its step does not replay: " << box.text;
    }
}
