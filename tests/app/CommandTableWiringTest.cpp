// The command table against the program as the application wires it: every
// row gives its family, every command the table gives a finish has one
// registered, a registered finish that ends well teaches its step, and every
// step the teaching writes is one the replay runs. A command added to the
// table but not wired fails here under its code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CycleParts.h"

#include "AppReach.h"
#include "ProgramFixture.h"
#include "app/ProgramLink.h"
#include "commands/FinishTable.h"
#include "kernel/KernelState.h"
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
    case S::DrawnCurve:
    case S::None:
        break;
    }
    return {};
}

} // namespace

TEST_F(CommandTableWiring, TheApplicationStartsOnlyWithTheTableAndTheFinishesAgreeing) {
    for (const std::string& fault : application->Parts().finishTable.WiringFaults())
        ADD_FAILURE() << fault;
}

// Each finish the table gives a taught command runs on a cycle of its own
// with the touches or elements its row names: it ends well and teaches its
// step.
TEST_F(CommandTableWiring, EveryTaughtFinishThatEndsWellTeachesItsStep) {
    // A finish that opens a window of its own is answered by closing it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer.start(5);
    commands::CommandFinishTable& finishes = application->Parts().finishTable;
    int taught = 0;
    // Each finish has a cycle of its own, whose home stays till the end: a
    // file the application opens under one (the tip table) stays there.
    std::vector<std::unique_ptr<CycleParts<TeachCount>>> cycles;
    for (const pp::CommandEntry& e : pp::CommandTable()) {
        const std::string code(e.code);
        if (!e.taught || !e.runsFinish || e.after == pp::AfterFinish::None) continue;
        ++taught;
        ASSERT_TRUE(finishes.Built(code)) << "command " << code << ": no finish";
        // A curve's point and its capture end on the drawing's curve, not
        // on what was taken: the curve programs teach them.
        if (e.sample == pp::Sample::DrawnCurve) continue;
        const std::vector<kernel::ElemRecord> sample =
            SampleOf(e.sample, MeasuringWindowOf(*application)->OrgProbeDimeter());
        ASSERT_FALSE(sample.empty()) << "command " << code << ": no sample to teach it on";
        CycleParts<TeachCount>& parts =
            *cycles.emplace_back(std::make_unique<CycleParts<TeachCount>>());
        auto& ks = parts.cycle.Kernel();
        ks.MeasuPtCount = static_cast<int16_t>(sample.size());
        for (size_t i = 0; i < sample.size(); ++i)
            ks.PointBuf[i + 1] = sample[i];
        parts.cycle.State().CurMeasuCode = code;
        measuring::FinishRun run;
        run.code = code;
        finishes.RunBranch(parts.cycle, run);
        EXPECT_NE(run.flag, -1) << "command " << code << ": its finish failed on its sample";
        EXPECT_GT(parts.host.steps, 0)
            << "command " << code << ": its finish ended and taught no step";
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
