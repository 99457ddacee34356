// The tool commands that arm no edge tool of their own, and the silhouette
// kinds of the box on the simulated part's back-lit panes against their
// truth.
#include "AutoToolsReach.h"
#include "CameraTruth.h"
#include "PartTruth.h"
#include "ToolRig.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ToolCommands, SilhouetteSearchAndFocusCommandsArmAsTheirRowsSay) {
    ToolRig r;
    auto& st = r.tools.State();
    auto& cs = r.cycle.State();
    struct Row {
        int16_t command;
        int32_t kind;
        int16_t calType;
        const char* code;
    } rows[] = {{42, 0, 42, "114"}, {421, 2, 421, "114"}, {15, 15, 0, "111"}};
    for (const Row& row : rows) {
        r.tools.AutoToolsSub(1); // a box armed before
        r.tools.AutoToolsSub(row.command);
        EXPECT_EQ(st.AutoToolKind, row.kind) << row.command;
        EXPECT_EQ(st.AutoToolCalType, row.calType) << row.command;
        EXPECT_EQ(cs.CurMeasuCode, row.code) << row.command;
        EXPECT_TRUE(r.cycle.Shell().FixedPointCount) << row.command;
        EXPECT_EQ(st.SearchToolKind, 0) << row.command;
    }
    EXPECT_EQ(r.host.picks, 3);
    EXPECT_EQ(r.host.crossLines, 1);
    // After 15 the arc search of the circle variant keeps the fixed count for
    // its start, then leaves the open count for the next.
    r.tools.AutoToolsSub(1021);
    EXPECT_EQ(st.AutoToolKind, 21);
    EXPECT_EQ(st.SearchToolKind, 21);
    EXPECT_EQ(cs.CurMeasuCode, "145");
    EXPECT_EQ(r.cycle.Model().Panel3D12.message, 561);
    EXPECT_TRUE(r.cycle.Model().pnlPointCountVisible) << "armed with the fixed count";
    EXPECT_FALSE(r.cycle.Shell().FixedPointCount);
    // 13: the focus window back to the settings' corners (none stored: the
    // defaults), edited, every tool cleared.
    r.host.tools.FocusWinPts[2] = {1, 2};
    r.tools.AutoToolsSub(13);
    const auto& f = r.host.tools.FocusWinPts;
    EXPECT_EQ(r.host.toolClears, 1);
    EXPECT_EQ(r.host.tools.CheckEdit, -1);
    EXPECT_EQ(f[1].x, 270);
    EXPECT_EQ(f[1].y, 190);
    EXPECT_EQ(f[2].x, 270);
    EXPECT_EQ(f[2].y, 290);
    EXPECT_EQ(f[3].x, 370);
    EXPECT_EQ(f[3].y, 290);
    EXPECT_EQ(f[4].x, 370);
    EXPECT_EQ(f[4].y, 190);
    EXPECT_EQ(r.host.focus[2], 370);
    EXPECT_EQ(r.host.tools.plIsDrawElement, 0);
}

namespace {

// The box tool over a stage rectangle, corners 1 .. 4 around it (1 at the
// image's top left, 2 below it).
void BoxOver(ToolRig& r, double x0, double y0, double x1, double y1) {
    const auto at = r.machine.Position();
    const auto a = truth::PixelOf(r.cam, x0, y1, at), c = truth::PixelOf(r.cam, x1, y0, at);
    auto& t = r.host.tools;
    t.BoxToolX1 = float(a.u), t.BoxToolY1 = float(a.v);
    t.BoxToolX2 = float(a.u), t.BoxToolY2 = float(c.v);
    t.BoxToolX3 = float(c.u), t.BoxToolY3 = float(c.v);
    t.BoxToolX4 = float(c.u), t.BoxToolY4 = float(a.v);
    t.BoxToolState = 0;
}

} // namespace

TEST(ToolCommands, SilhouetteCountFindsEveryBlobOfEachPane) {
    ToolRig r;
    struct Case {
        const char* pane;
        bool white;
    } cases[] = {{"blobsBlack", false}, {"blobsWhite", true}};
    for (const Case& c : cases) {
        const platform::sim::BackLitPane& pane = *truth::PaneNamed(r.machine.Workpiece(), c.pane);
        r.MoveTo((pane.x0 + pane.x1) / 2, (pane.y0 + pane.y1) / 2);
        r.tools.AutoToolsSub(421);
        r.tools.State().SilhouetteWhite = c.white;
        BoxOver(r, pane.x0 + 1, pane.y0 + 1, pane.x1 - 1, pane.y1 - 1);
        r.host.messages.clear();
        r.tools.AutoToolsSub(7);
        EXPECT_TRUE(r.host.messages.empty()) << c.pane << " " << r.host.messages.front();
        EXPECT_EQ(AutoToolsReach::SilhouetteCount(r.tools), static_cast<int>(pane.blobs.size()))
            << c.pane;
    }
}

TEST(ToolCommands, SilhouetteEndIsThePinsTip) {
    ToolRig r;
    const platform::sim::Blob& pin = truth::PaneNamed(r.machine.Workpiece(), "pinPane")->blobs[0];
    double ex = 0, ey = 0;
    truth::PinEnd(pin, ex, ey);
    r.MoveTo(ex - 1, ey + 0.5);
    r.tools.AutoToolsSub(42);
    // Taller than wide: lines across the pin, walked towards its end.
    BoxOver(r, ex - 6, ey - 7, ex + 4, ey + 7);
    r.tools.AutoToolsSub(7);
    ASSERT_TRUE(r.host.messages.empty()) << r.host.messages.front();
    // The point of the ball end ("114"), in stage units: the last line that
    // still crosses the round end lies within a pixel (0.125 mm) of it.
    const kernel::ElemRecord& p = r.ks.PointBuf[1];
    EXPECT_NEAR(p.V1, ex, 0.125);
    EXPECT_NEAR(p.V2, ey, 0.125);
}

TEST(ToolCommands, ArmingCommandsSetTheirRowsAndStartTheirCommands) {
    ToolRig r;
    auto& st = r.tools.State();
    auto& cs = r.cycle.State();
    auto& t = r.host.tools;
    struct Row {
        int16_t command;
        int32_t kind;
        int16_t calType, curTool, measy, draw;
        const char* code; // "" leaves the command as it was
        int16_t search;
    } rows[] = {
        {0, 1, 1, 1, 101, 1, "", 0},         {1, 2, 2, 2, 102, 2, "121", 0},
        {2, 3, 3, 2, 102, 2, "121", 0},      {3, 4, 4, 3, 103, 3, "141", 0},
        {4, 5, 5, 4, 104, 4, "145", 0},      {5, 6, 6, 4, 104, 4, "145", 0},
        {9, 9, 9, 6, 106, 6, "121", 0},      {10, 10, 10, 5, 105, 5, "145", 0},
        {11, 11, 11, 7, 107, 7, "127", 0},   {14, 14, 14, 8, 108, 8, "126", 0},
        {23, 10, 10, -1, 109, 23, "145", 0}, {17, 17, 0, -1, 117, 17, "121", 17},
        {19, 19, 0, -1, 119, 19, "141", 19}, {21, 21, 0, -1, 121, 21, "145", 21},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        cs.CurMeasuCode = "999";
        st.LastToolCalType = 7;
        t.CurToolKind = 99;
        r.tools.AutoToolsSub(row.command);
        EXPECT_EQ(st.AutoToolKind, row.kind);
        EXPECT_EQ(st.AutoToolCalType, row.calType);
        EXPECT_EQ(t.CurToolKind, row.curTool == -1 ? 99 : row.curTool);
        EXPECT_EQ(st.MeasyType, row.measy);
        EXPECT_EQ(t.plIsDrawElement, row.draw);
        EXPECT_EQ(cs.CurMeasuCode, *row.code ? row.code : "999");
        EXPECT_EQ(st.SearchToolKind, row.search);
        if (*row.code) {
            EXPECT_FALSE(r.cycle.Shell().FixedPointCount);
        }
        // The edge searches start over: no calculation type to reuse.
        if (row.search) {
            EXPECT_EQ(st.LastToolCalType, 0);
        }
    }
}
