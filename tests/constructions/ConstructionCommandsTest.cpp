// The construction commands on the command cycle: each armed as its row of
// the arming table says, two elements recalled into the point buffer, the
// finish run by the dispatcher, and what is pushed, taught, stored and
// reported, or shown and left alone when the finish fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CycleParts.h"
#include "commands/FinishTable.h"
#include "constructions/Constructions.h"
#include "kernel/ElemRecord.h"
#include "kernel/MeasuSetting.h"
#include "platform/profile/Profile.h"

namespace {

struct Host : measuring::MeasuringHost {
    measuring::CommandCycle* cycle = nullptr;
    std::vector<std::string> taught; // the current code at each taught step
    int stored = 0, reported = 0, panels = 0, recallShown = 0;
    bool drawingOpen = true;
    void RecordLearnStep() override { taught.push_back(cycle->State().CurMeasuCode); }
    void AutoStoreElem() override { ++stored; }
    void ReportMeasuResult(int16_t) override {
        ++reported;
        cycle->Kernel().RecallCount = 0;
        cycle->Set_MeasuNo(cycle->Get_MeasuNo() + 1);
    }
    void ShowMeasuPanel() override { ++panels; }
    void ShowRecallDialog() override { ++recallShown; }
    bool DrawingOpen() override { return drawingOpen; }
};

kernel::ElemRecord E(const char* type, std::initializer_list<float> v) {
    kernel::ElemRecord r;
    r.Type = type;
    int i = 1;
    for (float x : v)
        r.V(i++) = x;
    return r;
}

struct ConstructionCommands : ::testing::Test, CycleParts<Host> {
    commands::CommandFinishTable table;
    void SetUp() override {
        host.cycle = &cycle;
        constructions::RegisterConstructionFinishes(table);
        cycle.SetFinishTable(&table);
        cycle.Set_MeasuNo(7);
    }
    void Start(const char* code, int16_t quiet = 1) {
        ASSERT_TRUE(constructions::StartByCode(cycle, code, quiet)) << code;
    }
    // One element recalled by number into the next input, counted down as
    // the recall does.
    void Recall(const kernel::ElemRecord& e, int16_t no = 3) {
        const int remaining = cycle.Model().pnlPointCount;
        ks.PointBuf[static_cast<size_t>(ks.MeasuPtCount - remaining + 1)] = e;
        ks.RecallNoList[static_cast<size_t>(++ks.RecallCount)] = no;
        cycle.SetRemainingPoints(remaining - 1);
        cycle.SetPointCountLabel(remaining - 1);
    }
    bool Enabled(int box) const { return cycle.State().ItemEnabled[static_cast<size_t>(box)]; }
    bool Ticked(int box) const { return cycle.State().Panel.Check3D(box); }
};

const kernel::ElemRecord kTop = E("PL", {60, 50, 0, 0, 0, 1, 0, 0, 0, 30, 40});
const kernel::ElemRecord kFront = E("PL", {70, 40, -10, 0, -1, 0, 0, 0, 0, 6, 8});

} // namespace

TEST_F(ConstructionCommands, EachStartArmsItsRow) {
    namespace it = kernel::item;
    struct Row {
        const char* code;
        int16_t title;
        const char* panel; // Panel3D1 once armed
        int offered, notOffered;
    };
    const Row rows[] = {
        {"210", 720, "1", it::X, it::N},  {"211", 555, "2", it::N, it::C},
        {"212", 555, "1", it::X, it::D1}, {"213", 567, "2", it::C, it::X},
        {"214", 568, "2", it::D1, it::C}, {"216", 719, "1", it::CA, it::X},
        {"222", 591, "2", it::VT, it::X}, {"223", 477, "2", it::P, it::Y},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const int shown = host.panels;
        Start(r.code, 0);
        EXPECT_EQ(cycle.State().CurMeasuCode, r.code);
        EXPECT_EQ(cycle.Model().Panel3D12.message, r.title);
        EXPECT_EQ(ks.MeasuPtCount, 2);
        EXPECT_EQ(ks.MinPointCount, 2);
        EXPECT_EQ(cycle.Model().pnlPointCount, 2);
        EXPECT_EQ(cycle.State().Panel.Panel3D1, r.panel);
        EXPECT_FALSE(cycle.State().KeypadEnabled);
        EXPECT_TRUE(Enabled(r.offered));
        EXPECT_FALSE(Enabled(r.notOffered));
        EXPECT_EQ(host.panels, shown + 1);
        Start(r.code, 1); // quiet: no panel
        EXPECT_EQ(host.panels, shown + 1);
    }
    // The angle ticks its two items even when armed quietly.
    Start("216", 1);
    EXPECT_TRUE(Ticked(it::CA2));
    EXPECT_TRUE(Ticked(it::CA));
    // A stored count of 3 makes the combination wait for three inputs.
    ASSERT_TRUE(
        platform::profile::WritePrivateProfileString("SETMEASU", "210", "3/X", ctx.iniFile));
    Start("210");
    EXPECT_EQ(ks.MeasuPtCount, 3);
    EXPECT_TRUE(Ticked(it::X));
}

// A finish that fails shows its message, pushes, teaches, stores and reports
// nothing, forgets the failed pair's references and waits for the next pair.
TEST_F(ConstructionCommands, AFailedFinishLeavesEverythingAsItWas) {
    ks.ElemStack[1] = E("CI", {1, 2, 3, 0, 0, 1, 5});
    const auto before = ks.ElemStack;
    struct Row {
        const char* code;
        kernel::ElemRecord a, b;
        int16_t message;
        int style;
        int beeps;
        int16_t detail = 0; // a second message on the next line
    };
    const Row rows[] = {
        {"213", kTop, E("LI", {0, 0, 0, 1, 0, 0}), 372, platform::vbInformation, 0},
        {"213", kTop, kTop, 550, platform::vbExclamation, 0},
        {"212", E("LI", {0, 0, 2, 1, 0, 0}), kTop, 363, platform::vbInformation, 0, 1616},
        {"214", E("SP", {0, 0, 0, 10}), E("SP", {30, 0, 0, 10}), 372, platform::vbInformation, 1},
        {"214", E("SP", {0, 0, 0, 10}), E("PL", {0, 0, 9, 0, 0, 1}), 462, platform::vbInformation,
         0},
        {"223", E("PT", {0, 0, 0}), kTop, 372, platform::vbExclamation, 0},
        {"211", E("LI", {0, 0, 0, 1, 0, 0}), E("LI", {0, 5, 0, 1, 0, 0}), 372, platform::vbCritical,
         0},
        {"222", E("CI", {0, 0, 0}), E("LI", {0, 0, 0, 1, 0, 0}), 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.code) + " " + r.a.Type + r.b.Type);
        prompt.shown.clear();
        prompt.beeps = 0;
        Start(r.code);
        Recall(r.a);
        Recall(r.b);
        if (r.message) {
            ASSERT_EQ(prompt.shown.size(), 1u);
            std::string text = cycle.Msg(r.message);
            if (r.detail) text += "\r\n" + cycle.Msg(r.detail);
            EXPECT_EQ(prompt.shown[0].text, text);
            EXPECT_EQ(prompt.shown[0].style, r.style);
        } else {
            EXPECT_TRUE(prompt.shown.empty());
        }
        EXPECT_EQ(prompt.beeps, r.beeps + 2); // the dispatcher beeps at each input
        EXPECT_EQ(ks.ElemStack, before);
        EXPECT_TRUE(host.taught.empty());
        EXPECT_EQ(host.stored + host.reported, 0);
        EXPECT_EQ(ks.RecallCount, 0);
        EXPECT_EQ(cycle.State().CurMeasuCode, r.code);
        EXPECT_EQ(cycle.Model().pnlPointCount, 2);
    }
}

TEST_F(ConstructionCommands, ASuccessPushesTheElementUnderTheRingSlotAndTeachesIt) {
    cycle.Set_MeasuNo(500);
    Start("213");
    Recall(kTop);
    Recall(kFront);
    const kernel::ElemRecord& r = ks.ElemStack[1];
    EXPECT_EQ(r.Type, "LI");
    EXPECT_FLOAT_EQ(r.V2, 40);
    EXPECT_EQ(r.RingNo, 500);
    EXPECT_EQ(cycle.State().MeasuRingNo, 500);
    EXPECT_EQ(host.taught, std::vector<std::string>{"213"});
    EXPECT_EQ(host.stored, 1);
    EXPECT_EQ(host.reported, 1);
    EXPECT_EQ(cycle.State().StepReady, -1);
    // A line through a circle: both points reported, the entry first.
    Start("211");
    Recall(E("LI", {0, 0, 0, 1, 0, 0}));
    Recall(E("CI", {5, 0, 0, 0, 0, 1, 4}));
    EXPECT_EQ(host.reported, 3);
    EXPECT_FLOAT_EQ(ks.ElemStack[1].V1, 3);
    EXPECT_FLOAT_EQ(ks.ElemStack[2].V1, 7);
    EXPECT_EQ(ks.ElemStack[3].Type, "LI");
}

TEST_F(ConstructionCommands, CombinationChoosesByTheTypes) {
    const kernel::ElemRecord pt = E("PT", {0, 0, 0}), line = E("LI", {0, 4, 0, 1, 0, 0});
    struct Row {
        const char* name;
        kernel::ElemRecord a, b;
        std::vector<std::string> taught;
        int reported;
        std::vector<float> x; // X of stack records 1.. after the finish
    };
    const Row rows[] = {
        {"point and line", pt, line, {"221"}, 1, {0}},
        {"line and point", line, pt, {"221"}, 1, {0}},
        {"two lines", line, E("LI", {3, 0, 0, 0, 1, 0}), {"211"}, 1, {3}},
        // Crossing circles (centres 8 apart on X, radii 5): the two points,
        // then the midpoint of the centres, three measurements.
        {"crossing circles",
         E("CI", {0, 0, 0, 0, 0, 1, 10}),
         E("CI", {8, 0, 0, 0, 0, 1, 10}),
         {"221", "211"},
         3,
         {4, 4, 4}},
        {"circles apart",
         E("CI", {0, 0, 0, 0, 0, 1, 10}),
         E("CI", {30, 0, 0, 0, 0, 1, 10}),
         {"221"},
         1,
         {15}},
        // Touching circles: the one point counts once.
        {"touching circles",
         E("CI", {0, 0, 0, 0, 0, 1, 10}),
         E("CI", {10, 0, 0, 0, 0, 1, 10}),
         {"221", "211"},
         2,
         {5, 5}},
        {"point and plane", pt, kTop, {"221"}, 1, {0}},
        {"two lines in parallel", line, line, {}, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        host.taught.clear();
        host.reported = 0;
        Start("210");
        Recall(r.a);
        Recall(r.b);
        EXPECT_EQ(host.taught, r.taught);
        EXPECT_EQ(host.reported, r.reported);
        for (size_t i = 0; i < r.x.size(); ++i)
            EXPECT_FLOAT_EQ(ks.ElemStack[i + 1].V1, r.x[i]) << i + 1;
        EXPECT_EQ(cycle.State().CurMeasuCode, "210");
    }
}

TEST_F(ConstructionCommands, AngleAndReRegistration) {
    namespace it = kernel::item;
    const kernel::ElemRecord a = E("LI", {0, 0, 0, 1, 0, 0}), b = E("LI", {0, 0, 0, 0, 1, 0});
    Start("216");
    Recall(a);
    Recall(b);
    EXPECT_EQ(ks.ElemStack[1], b);
    EXPECT_EQ(ks.ElemStack[2], a);
    EXPECT_TRUE(Ticked(it::CA));
    // A line and a plane: the angle items unticked, the stack as it was.
    Recall(a);
    Recall(kTop);
    EXPECT_FALSE(Ticked(it::CA2));
    EXPECT_FALSE(Ticked(it::CA));
    EXPECT_EQ(ks.ElemStack[1], b);
    EXPECT_EQ(host.reported, 2);

    // Re-registration: with the 3-D view closed the recall dialog comes up.
    host.drawingOpen = false;
    Start("291", 0);
    EXPECT_EQ(host.recallShown, 1);
    EXPECT_EQ(ks.MeasuPtCount, 1);
    EXPECT_FALSE(Enabled(it::MMC));
    const int32_t no = cycle.Get_MeasuNo();
    kernel::ElemRecord circle = E("CI", {1, 2, 3, 0, 0, 1, 5, 6, 7, 8, 9, 10});
    circle.RingNo = 3;
    Recall(circle);
    kernel::ElemRecord want = circle;
    want.RingNo = static_cast<int16_t>(no);
    EXPECT_EQ(ks.ElemStack[1], want);
    EXPECT_EQ(ks.ElemStack[2], b);
    EXPECT_EQ(host.taught.back(), "291");
    // Replay arms it quietly: the items and references stay as they were.
    cycle.State().Panel.Check3D(it::X) = true;
    ks.RecallCount = 1;
    Start("291", 1);
    EXPECT_TRUE(Ticked(it::X));
    EXPECT_EQ(ks.RecallCount, 1);
    EXPECT_EQ(host.recallShown, 1);
}
