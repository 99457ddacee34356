// The automatic image tools in the running program: the quick panel arms a
// tool, the mouse draws it on the camera image, the calculate button runs it
// and the command cycle stores the element, against the part's truth. The
// lens is calibrated with the camera's true values (scale, rotation, and the
// centre shift as the concentric-gauge offset). Tolerances as in the tool
// tests: 0.1 px (12.5 um) for a centre or a line's place, 0.3 px for a
// diameter.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <sstream>

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "autotools/ToolRecord.h"
#include "platform/basic/Basic.h"
#include "shell/MDIFormType.h"

#include <algorithm>

namespace {

constexpr double kPx = 0.125;

struct ToolProgram : ImageProgramFixture {
    QPushButton* Quick(int index) {
        return application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
    }
    void Click(int index) {
        QPushButton* b = Quick(index);
        ASSERT_NE(b, nullptr) << index;
        ASSERT_TRUE(b->isEnabled()) << index;
        b->click();
    }
    // A drag on the camera image from p to q (image pixels).
    void Drag(QPoint p, QPoint q) {
        image::frmIMAGE* w = &Window();
        QTest::mousePress(w, Qt::LeftButton, {}, p);
        QTest::mouseMove(w, (p + q) / 2);
        QTest::mouseMove(w, q);
        QTest::mouseRelease(w, Qt::LeftButton, {}, q);
    }
    const kernel::ElemRecord& Newest() { return application->Kernel().ElemStack[1]; }
};

} // namespace

TEST_F(ToolProgram, CircleToolOnTheBoreGivesItsTrueCentreAndDiameter) {
    StartCalibrated();
    Machine().SetPosition({100.3, 79.8, 30});
    // The double rectangle and the field are there.
    EXPECT_TRUE(Quick(42)->isEnabled());
    EXPECT_TRUE(Quick(43)->isEnabled());
    Click(22); // the circle tool
    EXPECT_EQ(application->Cycle().State().CurMeasuCode, "141");
    Drag({220, 240}, {420, 240}); // a ring of radii 50 and 150 about the bore
    ASSERT_EQ(Window().Tools.CircleToolState, 0);
    Click(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "CI");
    EXPECT_NEAR(e.V1, 100 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(e.V2, 80 - zero.y, 0.1 * kPx);
    EXPECT_NEAR(e.V7, 20, 0.3 * kPx);
}

TEST_F(ToolProgram, BoxToolOnThePlateEdgeAndPointToolAcrossIt) {
    StartCalibrated();
    Machine().SetPosition({50.2, 100, 30}); // the plate's left edge x = 50
    Click(20);                              // the box tool
    Drag({280, 160}, {360, 320});
    ASSERT_EQ(Window().Tools.BoxToolState, 0);
    Click(37);
    ASSERT_EQ(Newest().Type, "LI");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(std::fabs(Newest().V5), 1, 1e-5);

    // A point: the element menu's Point, then the line tool across the edge.
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mPRG111"));
    Click(30);
    Drag({280, 240}, {360, 240});
    Click(37);
    ASSERT_EQ(Newest().Type, "PT");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
}

TEST_F(ToolProgram, TriggersOfTheCountersRunPassesOfTheBoxOfSeveralPasses) {
    StartCalibrated();
    Click(21); // the box of several passes: the run button stays available
    Drag({280, 100}, {360, 200});
    ASSERT_EQ(Window().Tools.BoxToolState, 0);
    // Two places along the plate's left edge, a trigger at each: one pass each.
    for (double y : {100.0, 115.0}) {
        Machine().SetPosition({50.2, y, 30});
        EXPECT_TRUE(application->Cycle().ToolCalculationPending());
        application->Cycle().PassTriggerToTool();
    }
    EXPECT_EQ(application->AutoTools().GroupCount(), 2);
    Click(37);
    ASSERT_EQ(Newest().Type, "LI");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
    // The line covers both passes: 15 mm apart plus a box's height.
    EXPECT_GT(application->Cycle().State().ImgLineLen, 15);
    EXPECT_EQ(application->AutoTools().GroupCount(), 0); // the fit took them
}

TEST_F(ToolProgram, TaughtCircleToolLeavesItsMoveLineAndRecordInTheProgram) {
    StartCalibrated("[SYSTEM]\nRepeatMode=0\n");
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("learn"));
    ASSERT_EQ(application->StatusBar().GetRunMode(), shell::RunMode::Teaching);
    Machine().SetPosition({100.3, 79.8, 30});
    Click(22);
    Drag({220, 240}, {420, 240});
    Click(37);
    ASSERT_EQ(Newest().Type, "CI");
    const std::vector<std::string>& lines = application->Program().Program().Lines();
    const Vec3 at = Machine().Position();
    auto four = [](double v) { return platform::basic::Format(v, "0000.0000", '.'); };
    const std::string move = "G01 X" + four(static_cast<float>(at.x - zero.x)) + " Y" +
                             four(static_cast<float>(at.y - zero.y)) + " Z" +
                             four(static_cast<float>(at.z - zero.z));
    // The tool's centre is the cross-line point: the stage position itself.
    const std::string record = "[CI " + autotools::RecordNumber(at.x - zero.x) + " " +
                               autotools::RecordNumber(at.y - zero.y) + " 50.000 150.000]";
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    const auto m = std::find(lines.begin(), lines.end(), move);
    ASSERT_NE(m, lines.end()) << all;
    ASSERT_NE(m + 1, lines.end()) << all;
    EXPECT_EQ(*(m + 1), record) << all;
    // No "G04" after a circle.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "G04"), 0) << all;
}

// The outline tools on the part's pad and slot: the quick panel arms the
// image command, the tool lies on the feature as drawn, Calculate stores
// the found lines, arcs and the centre as elements against the truth
// (lines and centres 0.1 px; the arcs' centres 0.4 px, see the tool test).
TEST_F(ToolProgram, DoubleRectangleOnThePadAndFieldToolOnTheSlot) {
    StartCalibrated();
    auto& stack = application->Kernel().ElemStack;
    // The pad: 16 x 10 mm about (128, 13).
    Machine().SetPosition({128.2, 12.9, 30});
    Click(42);
    EXPECT_EQ(application->Cycle().State().CurMeasuCode, "126");
    Vec3 at = Machine().Position();
    auto pix = [&](double x, double y) { return Camera().PixelOf(x, y, at); };
    const auto c = pix(128, 13), v1 = pix(136, 18), v2 = pix(120, 18);
    auto unit = [&](platform::sim::PixelPoint v) {
        const double d = std::hypot(v.u - c.u, v.v - c.v);
        return std::pair{(v.u - c.u) / d, (v.v - c.v) / d};
    };
    const auto [u1x, u1y] = unit(v1);
    const auto [u2x, u2y] = unit(v2);
    imagetools::ToolSet& t = Window().Tools;
    t.DoubleRectToolPts = {float(c.u - 95 * u1x), float(c.v - 95 * u1y), float(c.u + 55 * u2x),
                           float(c.v + 55 * u2y), float(c.u + 95 * u1x), float(c.v + 95 * u1y)};
    t.DoubleRectToolState = 0;
    Click(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_NEAR(stack[1].V1, 128 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(stack[1].V2, 13 - zero.y, 0.1 * kPx);
    for (int i = 2; i <= 5; ++i) {
        ASSERT_EQ(stack[i].Type, "LI") << i;
        const bool alongX = std::fabs(stack[i].V4) > std::fabs(stack[i].V5);
        EXPECT_NEAR(std::fabs((alongX ? stack[i].V2 + zero.y - 13 : stack[i].V1 + zero.x - 128)),
                    alongX ? 5 : 8, 0.2 * kPx)
            << i;
    }

    // The slot: 18 x 6 mm about (88, 14), turned by 15 degrees.
    const platform::sim::Slot& slot = *Machine().Workpiece().SlotNamed("slot1");
    Machine().SetPosition({88.3, 13.8, 30});
    Click(43);
    EXPECT_EQ(application->Cycle().State().CurMeasuCode, "127");
    at = Machine().Position();
    double ex0 = 0, ey0 = 0, ex1 = 0, ey1 = 0;
    slot.EndCentre(0, ex0, ey0);
    slot.EndCentre(1, ex1, ey1);
    const auto e0 = pix(ex0, ey0), e1 = pix(ex1, ey1);
    const double len = std::hypot(e1.u - e0.u, e1.v - e0.v);
    const double au = (e1.u - e0.u) / len, av = (e1.v - e0.v) / len;
    // The ring from 16 to 32 px about the first end; the slot's radius is 24 px.
    t.FieldToolX1 = float(e0.u), t.FieldToolY1 = float(e0.v);
    t.FieldToolX2 = float(e0.u - 16 * av), t.FieldToolY2 = float(e0.v + 16 * au);
    t.FieldToolX3 = float(e0.u - 32 * av + len * au),
    t.FieldToolY3 = float(e0.v + 32 * au + len * av);
    t.FieldToolState = 0;
    Click(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_EQ(stack[1].Type, "PT");
    EXPECT_NEAR(stack[1].V1, slot.cx - zero.x, 0.1 * kPx);
    EXPECT_NEAR(stack[1].V2, slot.cy - zero.y, 0.1 * kPx);
    const double ends[2][2] = {{ex1, ey1}, {ex0, ey0}}; // stored end 1 then 2: newest first
    for (int i = 2; i <= 3; ++i) {
        ASSERT_EQ(stack[i].Type, "AR") << i;
        EXPECT_NEAR(stack[i].V1, ends[i - 2][0] - zero.x, 0.4 * kPx) << i;
        EXPECT_NEAR(stack[i].V2, ends[i - 2][1] - zero.y, 0.4 * kPx) << i;
        EXPECT_NEAR(stack[i].V10, slot.width, 0.6 * kPx) << i;
    }
    for (int i = 4; i <= 5; ++i)
        ASSERT_EQ(stack[i].Type, "LI") << i;
}

// The quick panel's Count button on the black blobs' pane: the box over the
// pane counts every blob of ten pixels or more, and the ball-end command
// takes the largest one's point.
TEST_F(ToolProgram, CountButtonCountsTheBlobsOfThePane) {
    StartCalibrated();
    const platform::sim::BackLitPane& pane = *Machine().Workpiece().PaneNamed("blobsBlack");
    Machine().SetPosition({(pane.x0 + pane.x1) / 2, (pane.y0 + pane.y1) / 2, 30});
    Click(25);
    EXPECT_EQ(application->Cycle().State().CurMeasuCode, "114");
    const Vec3 at = Machine().Position();
    const auto a = Camera().PixelOf(pane.x0 + 1, pane.y1 - 1, at);
    const auto c = Camera().PixelOf(pane.x1 - 1, pane.y0 + 1, at);
    imagetools::ToolSet& t = Window().Tools;
    t.BoxToolX1 = float(a.u), t.BoxToolY1 = float(a.v);
    t.BoxToolX2 = float(a.u), t.BoxToolY2 = float(c.v);
    t.BoxToolX3 = float(c.u), t.BoxToolY3 = float(c.v);
    t.BoxToolX4 = float(c.u), t.BoxToolY4 = float(a.v);
    t.BoxToolState = 0;
    Click(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_GT(pane.blobs.size(), 1u);
    EXPECT_EQ(application->AutoTools().Engine()->SilhouetteCount(),
              static_cast<int>(pane.blobs.size()));
}
