// The edge-offset calibration items of the Image menu: shown with
// [SYSTEM] Edgeoffset, and the line calibration along X run through the
// windows on a gauge block of known width, in both edge polarities.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "RecordingPrompt.h"
#include "imagetools/EdgeSettings.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

struct EdgeOffsetProgram : ImageProgramFixture {
    QPointF PixelAt(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {p.u, p.v};
    }
    // The box tool dragged over one edge, its scans running from `from` to
    // `to` (pixels across the edge) over `rows`; then calculated.
    void MeasureEdge(double from, double to, double top, double bottom) {
        QuickClick(20);
        const QPoint a(static_cast<int>(std::lround(from)), static_cast<int>(std::lround(top)));
        const QPoint b(static_cast<int>(std::lround(to)), static_cast<int>(std::lround(bottom)));
        QTest::mousePress(&Window(), Qt::LeftButton, {}, a);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&Window(), a + (b - a) * i / 4);
        QTest::mouseRelease(&Window(), Qt::LeftButton, {}, b);
        QuickClick(37);
        ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "LI");
    }
    // The block's width along X measured with both edges scanned from
    // inside out (`outwards`) or from outside in: the distance of the two
    // lines, in mm.
    double MeasureWidth(const platform::sim::Blob& block, bool outwards) {
        const QPointF l = PixelAt(block.x0, (block.y0 + block.y1) / 2);
        const QPointF r = PixelAt(block.x1, (block.y0 + block.y1) / 2);
        // Boxes taller than wide scan across their height.
        const double top = l.y() - 20, bottom = l.y() + 20;
        const double in = 12, out = 12; // pixels each side of the edge
        if (outwards) {
            MeasureEdge(l.x() + in, l.x() - out, top, bottom);
            MeasureEdge(r.x() - in, r.x() + out, top, bottom);
        } else {
            MeasureEdge(l.x() - out, l.x() + in, top, bottom);
            MeasureEdge(r.x() + out, r.x() - in, top, bottom);
        }
        const kernel::ElemRecord& e1 = AppReach::Kernel(*application).ElemStack[1];
        const kernel::ElemRecord& e2 = AppReach::Kernel(*application).ElemStack[2];
        // Two lines along Y: their distance along X.
        EXPECT_NEAR(std::fabs(e1.V5), 1, 1e-3);
        EXPECT_NEAR(std::fabs(e2.V5), 1, 1e-3);
        return std::fabs(e1.V1 - e2.V1);
    }
    std::string Scale(const std::string& key) {
        return platform::profile::GetPrivateProfileString("SCALE", key, "-", 256,
                                                          application->State().IniFileName);
    }
    void RunLineX(const std::string& typed, int otherPolarity) {
        ui.answers = {platform::vbYes, otherPolarity};
        ui.inputs = {typed};
        auto* main = application->MainWindow();
        ChooseMenuItem(*main, main->MenuItem("mnuImageLineCalibrationXDir"));
    }
};

} // namespace

TEST_F(EdgeOffsetProgram, CalibrationItemsFollowTheSetting) {
    Start("[SYSTEM]\nEdgeoffset=1\n");
    auto* main = application->MainWindow();
    for (const char* sub : {"mnuImageLineCalibration", "mnuImageRoundCalibration"})
        EXPECT_TRUE(main->MenuItem(sub)->isVisible()) << sub;
    for (const char* item : {"mnuImageLineCalibrationXDir", "mnuImageLineCalibrationYDir",
                             "mnuImageRoundCalibrationXDir", "mnuImageRoundCalibrationYDir"})
        EXPECT_TRUE(main->MenuItem(item)->isEnabled()) << item;
    application.reset();
    Start("[SYSTEM]\nEdgeoffset=0\n");
    EXPECT_FALSE(application->MainWindow()->MenuItem("mnuImageLineCalibration")->isVisible());
}

// A gauge block 4 mm wide on the back-lit pane, its dark silhouette grown by
// the camera's edge shift: the two runs of Line X store the offset of each
// polarity, and the width then measures true in both.
TEST_F(EdgeOffsetProgram, LineXInBothPolaritiesBringsTheGaugeWidthTrue) {
    // The second zoom step, 20 px/mm: the block is 80 by 60 pixels.
    StartCalibrated("[SYSTEM]\nEdgeoffset=1\n[IMAGE]\nOffsetType=1\n[RectangStruct]\nGray=1\n", 1);
    constexpr double kShift = 0.4; // pixels the dark block grows at each edge
    Camera().edgeShift = kShift;
    Camera().Changed();
    const platform::sim::BackLitPane& pane = *truth::PaneNamed(Machine().Workpiece(), "blobsBlack");
    const platform::sim::Blob* block = nullptr;
    for (const auto& b : pane.blobs)
        if (b.name == "b3") block = &b;
    ASSERT_NE(block, nullptr);
    const double width = block->x1 - block->x0;
    const double pxPerMm = std::fabs(truth::CurrentStep(Camera()).scaleX);
    Machine().SetPosition({(block->x0 + block->x1) / 2 + 0.3, (block->y0 + block->y1) / 2, 30});
    AppReach::PollOnce(*application);

    // Uncalibrated, the block measures wider by both edges' shift.
    const double before = MeasureWidth(*block, true);
    EXPECT_NEAR((before - width) * pxPerMm, 2 * kShift, 0.1);

    // First run: dark to bright; the gauge's true width typed; Yes to the
    // other polarity.
    ui.shown.clear();
    RunLineX(std::to_string(width), platform::vbYes);
    const auto& msg = [&](int16_t n) { return AppReach::Image(*application).GetMsgText(n); };
    ASSERT_GE(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[0].text, msg(1439));
    EXPECT_EQ(ui.shown[1].style, platform::RecordingPrompt::kInputBox);
    EXPECT_EQ(ui.shown[1].text.rfind("Please input the  actual distance in pixels -- X-Axis. "
                                     "The calculated value is ",
                                     0),
              0u)
        << ui.shown[1].text;
    EXPECT_EQ(ui.shown[2].text, msg(1442)) << ui.shown[1].text;
    const double bToW = std::stod(Scale("LIOffsetPixelX_BtoW1"));
    // The stored offset is the shift: half the excess width in pixels of the
    // lens's mean scale.
    EXPECT_NEAR(bToW, kShift, 0.05);
    EXPECT_EQ(Scale("LIOffsetPixelX_WtoB1"), "-");
    EXPECT_EQ(Window().Settings.RT_Gray, 2);

    // Second run in the switched polarity: the scans now run bright to
    // dark, from outside the block in; nothing more is asked.
    ui.shown.clear();
    MeasureWidth(*block, false);
    RunLineX(std::to_string(width), platform::vbNo);
    ASSERT_EQ(ui.shown.size(), 2u) << ui.shown.back().text;
    EXPECT_NEAR(std::stod(Scale("LIOffsetPixelX_WtoB1")), kShift, 0.05);
    EXPECT_EQ(AppReach::EdgeOffsets(AppReach::Optics(*application)).OffsetCount, 0);

    // Now the width measures true in both polarities, within 0.1 px.
    ui.shown.clear();
    EXPECT_NEAR((MeasureWidth(*block, false) - width) * pxPerMm, 0, 0.1);
    imagetools::EdgeSettings::Write("RectangStruct", "Gray", "1", application->State().IniFileName);
    Window().Settings.RT_Gray = 1;
    EXPECT_NEAR((MeasureWidth(*block, true) - width) * pxPerMm, 0, 0.1);
}

// An empty element-stack record stops the recall: its message, and the
// calibration ends without asking for the distance or writing anything.
TEST_F(EdgeOffsetProgram, LineXWithoutTwoElementsEndsWithTheRecallsMessage) {
    StartCalibrated("[SYSTEM]\nEdgeoffset=1\n");
    ui.shown.clear();
    RunLineX("4", platform::vbYes);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, AppReach::Image(*application).GetMsgText(566));
    EXPECT_EQ(Scale("LIOffsetPixelX_BtoW1"), "-");
    EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "215");
}

// A settings file cut inside the magnification table: the step in use has
// lost its scale. The calibration item refuses at once, naming the lost
// setting, and no offset is stored.
TEST_F(EdgeOffsetProgram, RoundXOnAStepWithoutItsScaleIsRefusedNamingIt) {
    Start("[SYSTEM]\nEdgeoffset=1\n[SCALE]\nScaleNum=2\nScaleNo=2\n" + TrueLensKeys(0, 1));
    const std::string lost =
        home.file("Tav25D.INI").string() + " [SCALE] ScaleLength2 = \"(empty)\"";
    ASSERT_EQ(ui.shown.size(), 1u); // the start's list of replaced settings
    EXPECT_NE(ui.shown[0].text.find(lost), std::string::npos) << ui.shown[0].text;
    ui.shown.clear();
    auto* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ui.answers = {platform::vbYes};
    ui.inputs = {"4"};
    ChooseMenuItem(*main, main->MenuItem("mnuImageRoundCalibrationXDir"));
    ASSERT_EQ(ui.shown.size(), 1u) << ui.shown.back().text;
    EXPECT_EQ(ui.shown[0].text, AppReach::Image(*application).GetMsgText(1959) + "\n" + lost);
    EXPECT_EQ(Scale("RDOffsetPixelX2"), "-");
    EXPECT_EQ(Scale("RDOffsetPixelX1"), "-");
}
