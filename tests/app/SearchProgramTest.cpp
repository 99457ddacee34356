// The edge searches of the running program, driven through the quick panel
// and clicks on the camera image: a click near an edge of the simulated part
// puts up the matching tool around the true contour with its command armed,
// and the calculate button measures the element at its true place.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolBar>
#include <cmath>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "ImageWindowReach.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "app/ReportLink.h"
#include "imagetools/ElementSearch.h"
#include "keyin/dialogs/frmVERECALL.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

constexpr double kPx = 0.125; // mm per pixel of the first zoom step

struct SearchProgram : ProgramFixture {
    bool hover = false;
    void BeforeStart() override {
        // The settings a new machine starts with: the camera's own calibration.
        CopyShippedSettings();
        if (hover)
            platform::profile::WritePrivateProfileString(
                "SYSTEM", "ToolSearchType", "1",
                (platform::files::SystemFolder() / "Tav25D.INI").string());
    }
    image::frmIMAGE& Window() { return *ImageWindowOf(*application); }
    imagetools::ToolSet& Tools() { return Window().Tools; }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
    int16_t PendingType() {
        return AppReach::AutoTools(*application).Engine()->State().AutoToolCalType;
    }
    void Show() {
        shell::MDIFormType* main = application->MainWindow();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    void Quick(int index) { UserClickQuickButton(application->MainWindow(), index); }
    QPoint PixelAt(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
    const kernel::ElemRecord& Newest() { return AppReach::Kernel(*application).ElemStack[1]; }
};

struct HoverSearchProgram : SearchProgram {
    HoverSearchProgram() { hover = true; }
};

} // namespace

TEST_F(SearchProgram, TheQuickPanelsButtonsLieOpenWithTheirWholeCaptions) {
    Show();
    // The edge searches and the run and calculate buttons, with the shipped
    // captions: each takes a press anywhere on its face and is wide enough
    // for its caption.
    for (int index : {31, 32, 33, 34, 35, 36, 37, 39}) {
        auto* b = application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
        ASSERT_NE(b, nullptr) << index;
        ASSERT_TRUE(b->isVisible()) << index;
        const int h = b->height() / 2;
        for (const QPoint at : {QPoint(2, h), b->rect().center(), QPoint(b->width() - 3, h)})
            EXPECT_EQ(WidgetUnderPointer(b, at), b)
                << b->text().toStdString() << " at " << at.x() << " is under "
                << WidgetUnderPointer(b, at)->objectName().toStdString();
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), face.width())
            << b->text().toStdString();
    }
}

TEST_F(SearchProgram, ClickNearTheBorePutsUpTheCircleToolAndMeasuresItsTrueCircle) {
    Show();
    Quick(33); // the circle search
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    EXPECT_EQ(application->State().AutoToolKind, 19);
    EXPECT_EQ(ImageWindowReach::MeasureMode(Window()), 119);
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Machine().SetPosition({bore.cx + 0.3, bore.cy - 0.2, 30});
    const Vec3 stage = Machine().Position();
    const auto c = truth::PixelOf(Camera(), bore.cx, bore.cy, stage);
    const auto rim = truth::PixelOf(Camera(), bore.cx + bore.diameter / 2, bore.cy, stage);
    const double r = std::hypot(rim.u - c.u, rim.v - c.v);
    // Inside the bore, 3 px from its rim.
    UserClick(&Window(), PixelAt(bore.cx, bore.cy - bore.diameter / 2 + 3 * kPx));
    const imagetools::ToolSet& t = Tools();
    ASSERT_EQ(t.CircleToolState, 0);
    EXPECT_NEAR(t.CircleToolCX, c.u, 0.3);
    EXPECT_NEAR(t.CircleToolCY, c.v, 0.3);
    // Rings 1.2 R either side of the rim, the first on the click's side.
    EXPECT_NEAR(t.CircleToolR1, r - 12, 0.3);
    EXPECT_NEAR(t.CircleToolR2, r + 12, 0.3);
    EXPECT_EQ(PendingType(), 4);
    EXPECT_EQ(ImageWindowReach::MeasureMode(Window()), 103);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    // A second click does not search again while the circle waits.
    UserClick(&Window(), PixelAt(bore.cx, bore.cy));
    EXPECT_EQ(Tools().CircleToolState, 0);
    Quick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "CI");
    EXPECT_NEAR(e.V1, bore.cx - zero.x, 0.1 * kPx);
    EXPECT_NEAR(e.V2, bore.cy - zero.y, 0.1 * kPx);
    EXPECT_NEAR(e.V7, bore.diameter, 0.3 * kPx);
}

TEST_F(SearchProgram, ClickBesideThePlateEdgePutsUpTheBoxAlongIt) {
    Show();
    Quick(31); // the line search
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "121");
    Machine().SetPosition({50.3, 100, 30}); // the plate's left edge x = 50
    const QPoint click = PixelAt(50 + 4 * kPx, 101);
    UserClick(&Window(), click);
    const imagetools::ToolSet& t = Tools();
    ASSERT_EQ(t.BoxToolState, 0);
    EXPECT_EQ(PendingType(), 2);
    // The box's sides 1-2 and 4-3 cross the edge; the line tool's gray
    // setting (dark to bright) puts its corners 1 and 4 on the dark side,
    // off the plate, though the click was on it.
    const double edge = truth::PixelOf(Camera(), 50, 100, Machine().Position()).u;
    ASSERT_GT(click.x(), edge);
    EXPECT_LT(t.BoxToolX1, edge);
    EXPECT_LT(t.BoxToolX4, edge);
    EXPECT_GT(t.BoxToolX2, edge);
    EXPECT_NEAR((t.BoxToolX1 + t.BoxToolX2) / 2, edge, 1);
    // Traced to both ends of the picture.
    EXPECT_GT(std::fabs(t.BoxToolY4 - t.BoxToolY1), 400);
    Quick(37);
    ASSERT_EQ(Newest().Type, "LI");
    EXPECT_NEAR(Newest().V1, 50 - zero.x, 0.1 * kPx);
    EXPECT_NEAR(std::fabs(Newest().V5), 1, 1e-5);
}

TEST_F(SearchProgram, BoreCutByThePictureBorderGivesTheArcTool) {
    Show();
    Quick(34); // the arc search
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "145");
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore2");
    // The bore's centre 12 px beyond the top of the picture.
    Machine().SetPosition({bore.cx + 0.2, bore.cy - (240 + 12) * kPx, 30});
    const auto rimLow =
        truth::PixelOf(Camera(), bore.cx, bore.cy - bore.diameter / 2, Machine().Position());
    ASSERT_GT(rimLow.v, 0);
    ASSERT_LT(rimLow.v, 60);
    UserClick(&Window(), PixelAt(bore.cx, bore.cy - bore.diameter / 2 + 2 * kPx));
    ASSERT_EQ(Tools().ArcToolState, 0);
    EXPECT_EQ(PendingType(), 5);
    Quick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = Newest();
    ASSERT_EQ(e.Type, "AR");
    // Two thirds of the rim in the picture.
    EXPECT_NEAR(e.V1, bore.cx - zero.x, 0.3 * kPx);
    EXPECT_NEAR(e.V2, bore.cy - zero.y, 0.3 * kPx);
    EXPECT_NEAR(e.V10, bore.diameter, 0.5 * kPx);
}

TEST_F(SearchProgram, ClickOnPlainMaterialFindsNothingAndKeepsSearching) {
    Show();
    Quick(39);                            // any element
    Machine().SetPosition({75, 120, 30}); // plain plate top, no edge within 10 px
    // In the middle of the picture, then 9 px from its left border (the
    // search ring of 10 px would leave it): each click says why it found
    // nothing, with the ring's radius.
    const std::pair<QPoint, int16_t> misses[] = {{QPoint(320, 240), 1589}, {QPoint(9, 240), 1588}};
    for (const auto& [at, message] : misses) {
        ui.shown.clear();
        UserClick(&Window(), at);
        EXPECT_EQ(Tools().BoxToolState, -1);
        EXPECT_EQ(Tools().CircleToolState, -1);
        EXPECT_EQ(Tools().ArcToolState, -1);
        EXPECT_EQ(PendingType(), 0);
        EXPECT_EQ(ImageWindowReach::MeasureMode(Window()), 116);
        ASSERT_EQ(ui.shown.size(), 1u) << message;
        EXPECT_EQ(ui.shown[0].text,
                  platform::basic::Replace(shell::GetMsgText(message), "%1", "10"));
    }
    ui.shown.clear();
    // The boss is then found as a circle by the same kind.
    const platform::sim::VCylinder& boss = *truth::Boss(Machine().Workpiece(), "boss1");
    Machine().SetPosition({boss.cx - 0.4, boss.cy + 0.1, 30});
    UserClick(&Window(), PixelAt(boss.cx + boss.diameter / 2 + 3 * kPx, boss.cy));
    ASSERT_EQ(Tools().CircleToolState, 0);
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    Quick(37);
    ASSERT_EQ(Newest().Type, "CI");
    // The boss's top is darker than the plate: half the bore's contrast.
    EXPECT_NEAR(Newest().V1, boss.cx - zero.x, 0.2 * kPx);
    EXPECT_NEAR(Newest().V2, boss.cy - zero.y, 0.2 * kPx);
    EXPECT_NEAR(Newest().V7, boss.diameter, 0.3 * kPx);
}

TEST_F(HoverSearchProgram, TheToolFollowsTheMouseAndTheClickTakesIt) {
    Show();
    Quick(33);
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Machine().SetPosition({bore.cx, bore.cy, 30});
    const QPoint near = PixelAt(bore.cx - bore.diameter / 2 + 3 * kPx, bore.cy);
    UserHover(&Window(), near);
    ASSERT_EQ(Tools().CircleToolState, 0);
    EXPECT_EQ(Window().SearchCalType, 4);
    EXPECT_EQ(PendingType(), 0);            // only offered
    UserHover(&Window(), QPoint(320, 240)); // the bore's middle: nothing
    EXPECT_EQ(Tools().CircleToolState, -1);
    EXPECT_EQ(Window().SearchCalType, 0);
    EXPECT_TRUE(ui.shown.empty()); // hovering says nothing
    // A click there takes nothing, and says why.
    UserClick(&Window(), QPoint(320, 240));
    EXPECT_EQ(PendingType(), 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, platform::basic::Replace(shell::GetMsgText(1589), "%1", "10"));
    ui.shown.clear();
    UserHover(&Window(), near);
    UserClick(&Window(), near);
    EXPECT_EQ(PendingType(), 4);
    Quick(37);
    ASSERT_EQ(Newest().Type, "CI");
    EXPECT_NEAR(Newest().V1, bore.cx - zero.x, 0.1 * kPx);
    EXPECT_NEAR(Newest().V7, bore.diameter, 0.3 * kPx);
}

TEST_F(SearchProgram, PointByClickSnapsOntoTheBoreEdge) {
    Show();
    shell::MDIFormType* main = application->MainWindow();
    QLabel* select = main->StatusPanelLabel(AppReach::StatusBar(*application).IndexOf("Select_P"));
    ASSERT_NE(select, nullptr);
    UserClick(select); // a circle reticle: clicks take points
    ASSERT_EQ(ImageWindowReach::MeasureMode(Window()), 1011);
    auto* bar = main->findChild<QToolBar*>("Toolbar1");
    QAction* circle = bar->findChild<QAction*>("Circle");
    ASSERT_NE(circle, nullptr);
    UserClick(bar->widgetForAction(circle)); // the circle command
    ASSERT_EQ(application->State().AutoToolKind, 15);
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Machine().SetPosition({bore.cx + 0.45, bore.cy - 0.35, 30});
    // 3 px inside the rim, to the left of the centre.
    UserClick(&Window(), PixelAt(bore.cx - bore.diameter / 2 + 3 * kPx, bore.cy + 0.1));
    ASSERT_EQ(Window().SearchResult, 15);
    // The point taken lies on the true rim, in stage coordinates.
    const kernel::ElemRecord& p = AppReach::Kernel(*application).PointBuf[1];
    EXPECT_NEAR(std::hypot(p.V1 + zero.x - bore.cx, p.V2 + zero.y - bore.cy), bore.diameter / 2,
                0.1 * kPx);
    EXPECT_NEAR(p.V2 + zero.y, bore.cy, 0.5);
}

namespace {

enum class Feature { Bore, Boss, Edge, Arc };
enum class Put { Nothing, Box, Circle, Arc };

// Where a feature shows and where a user clicks near it.
struct Scene {
    QPoint click;
    double cu = 0, cv = 0, r = 0; // a circle's centre and radius in pixels
    double edgeU = 0;             // the plate edge's column
    double x = 0, y = 0, d = 0;   // the circle's true place and diameter
};

} // namespace

TEST_F(SearchProgram, EachEdgeSearchPutsItsToolAroundTheTrueContourAndArmsItsCommand) {
    Show();
    auto look = [&](Feature f) {
        Scene s;
        const platform::sim::Part& part = Machine().Workpiece();
        if (f == Feature::Edge) {
            Machine().SetPosition({50.3, 100, 30}); // the plate's left edge x = 50
            s.edgeU = truth::PixelOf(Camera(), 50, 100, Machine().Position()).u;
            s.click = PixelAt(50 + 4 * kPx, 101);
            return s;
        }
        const platform::sim::VCylinder& c = f == Feature::Boss  ? *truth::Boss(part, "boss1")
                                            : f == Feature::Arc ? *truth::Bore(part, "bore2")
                                                                : *truth::Bore(part, "bore1");
        if (f == Feature::Arc) // the centre 12 px beyond the top of the picture
            Machine().SetPosition({c.cx + 0.2, c.cy - (240 + 12) * kPx, 30});
        else
            Machine().SetPosition({c.cx + 0.3, c.cy - 0.2, 30});
        const auto ctr = truth::PixelOf(Camera(), c.cx, c.cy, Machine().Position());
        const auto rim =
            truth::PixelOf(Camera(), c.cx + c.diameter / 2, c.cy, Machine().Position());
        s.cu = ctr.u, s.cv = ctr.v, s.r = std::hypot(rim.u - ctr.u, rim.v - ctr.v);
        s.x = c.cx, s.y = c.cy, s.d = c.diameter;
        // Bores: 2 px inside the rim that shows; the boss: 3 px outside it.
        s.click = f == Feature::Boss ? PixelAt(c.cx + c.diameter / 2 + 3 * kPx, c.cy)
                                     : PixelAt(c.cx, c.cy - c.diameter / 2 + 2 * kPx);
        return s;
    };
    const struct {
        int button;
        Feature feature;
        Put put;
        const char* code;
        int16_t calType;
    } cases[] = {
        // Any element: whichever the contour is.
        {39, Feature::Bore, Put::Circle, "141", 4},
        {39, Feature::Boss, Put::Circle, "141", 4},
        {39, Feature::Edge, Put::Box, "121", 2},
        {39, Feature::Arc, Put::Arc, "145", 5},
        // The line searches.
        {31, Feature::Edge, Put::Box, "121", 2},
        {32, Feature::Edge, Put::Box, "121", 3},
        // The circle search: an arc also gives the circle tool.
        {33, Feature::Bore, Put::Circle, "141", 4},
        {33, Feature::Boss, Put::Circle, "141", 4},
        {33, Feature::Arc, Put::Circle, "141", 4},
        {33, Feature::Edge, Put::Nothing, "", 0},
        // The arc searches: a full turn counts as an arc.
        {34, Feature::Arc, Put::Arc, "145", 5},
        {34, Feature::Bore, Put::Arc, "145", 5},
        {34, Feature::Edge, Put::Nothing, "", 0},
        {35, Feature::Arc, Put::Arc, "145", 6},
        {35, Feature::Boss, Put::Arc, "145", 6},
        // The arc search under the circle command's name: the arc tool,
        // measured into a circle.
        {40, Feature::Arc, Put::Arc, "145", 6},
        {40, Feature::Bore, Put::Arc, "145", 6},
    };
    const char* names[] = {"bore", "boss", "edge", "arc"};
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.button) + " on the " + names[static_cast<int>(c.feature)];
        Quick(c.button);
        const Scene s = look(c.feature);
        UserClick(&Window(), s.click);
        const imagetools::ToolSet& t = Tools();
        EXPECT_EQ(t.BoxToolState, c.put == Put::Box ? 0 : -1) << what;
        EXPECT_EQ(t.CircleToolState, c.put == Put::Circle ? 0 : -1) << what;
        EXPECT_EQ(t.ArcToolState, c.put == Put::Arc ? 0 : -1) << what;
        EXPECT_EQ(PendingType(), c.calType) << what;
        if (c.put == Put::Nothing) {
            // A straight edge is no circle or arc: the click is told so.
            ASSERT_EQ(ui.shown.size(), 1u) << what;
            EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1590)) << what;
            ui.shown.clear();
            continue;
        }
        EXPECT_TRUE(ui.shown.empty()) << what << ": " << ui.shown.front().text;
        EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, c.code) << what;
        // The tool around the true contour: rings 1.2 R (12 px) either side
        // of the rim, the box's middle on the edge, 1.4 R to each side.
        if (c.put == Put::Box) {
            EXPECT_NEAR((t.BoxToolX1 + t.BoxToolX2) / 2, s.edgeU, 0.5) << what;
            EXPECT_NEAR((t.BoxToolX4 + t.BoxToolX3) / 2, s.edgeU, 0.5) << what;
            EXPECT_NEAR(std::fabs(t.BoxToolX2 - t.BoxToolX1), 28, 0.5) << what;
            EXPECT_GT(std::fabs(t.BoxToolY4 - t.BoxToolY1), 400) << what;
        } else {
            const bool circle = c.put == Put::Circle;
            // Of a third of the rim cut by the border the tracing's own fit
            // lies within about a pixel; the tool measures the arc afresh.
            const double tol = c.feature == Feature::Arc ? 1.5 : 0.3;
            const float r1 = circle ? t.CircleToolR1 : t.ArcToolR1;
            const float r2 = circle ? t.CircleToolR2 : t.ArcToolR2;
            EXPECT_NEAR(circle ? t.CircleToolCX : t.ArcToolCX, s.cu, tol) << what;
            EXPECT_NEAR(circle ? t.CircleToolCY : t.ArcToolCY, s.cv, tol) << what;
            EXPECT_NEAR(std::min(r1, r2), s.r - 12, tol) << what;
            EXPECT_NEAR(std::max(r1, r2), s.r + 12, tol) << what;
        }
        // The armed command measures the element at its true place.
        if (c.calType == 3 || c.calType == 6) Quick(36);
        Quick(37);
        EXPECT_TRUE(ui.shown.empty()) << what << ": " << ui.shown.front().text;
        ui.shown.clear();
        const kernel::ElemRecord& e = Newest();
        if (c.put == Put::Box) {
            ASSERT_EQ(e.Type, "LI") << what;
            EXPECT_NEAR(e.V1, 50 - zero.x, 0.1 * kPx) << what;
            continue;
        }
        // The arc search under the circle command's name gives the circle.
        const bool asCircle = c.put == Put::Circle || c.button == 40;
        ASSERT_EQ(e.Type, asCircle ? "CI" : "AR") << what;
        const double tol =
            (c.feature == Feature::Arc || c.feature == Feature::Boss ? 0.3 : 0.1) * kPx;
        EXPECT_NEAR(e.V1, s.x - zero.x, tol) << what;
        EXPECT_NEAR(e.V2, s.y - zero.y, tol) << what;
        EXPECT_NEAR(asCircle ? e.V7 : e.V10, s.d, 0.5 * kPx) << what;
    }
}

namespace {

struct SilhouetteProgram : ImageProgramFixture {};

} // namespace

TEST_F(SilhouetteProgram, CountInABoxOverTheBackLitPinTakesItsTip) {
    StartCalibrated();
    const platform::sim::Blob& pin =
        truth::PaneNamed(Machine().Workpiece(), "pinPane")->blobs.at(0);
    double ex = 0, ey = 0;
    truth::PinEnd(pin, ex, ey);
    Machine().SetPosition({ex - 1.03, ey + 0.27, 30});
    const auto tip = truth::PixelOf(Camera(), ex, ey, Machine().Position());
    QuickClick(25); // the silhouette count
    // A box taller than wide from 40 px before the tip to 20 px beyond it:
    // its far side crosses the pin's axis beyond the tip.
    const int u = static_cast<int>(std::lround(tip.u)), v = static_cast<int>(std::lround(tip.v));
    DragAlong({QPointF(u - 40, v - 50), QPointF(u - 10, v), QPointF(u + 20, v + 50)});
    ASSERT_EQ(Window().Tools.BoxToolState, 0);
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& p = AppReach::Kernel(*application).PointBuf[1];
    const double x = p.V1 + zero.x, y = p.V2 + zero.y;
    // Within a pixel of the tip along the pin's axis (+X), on its rounded end.
    EXPECT_NEAR(x, ex, kPx) << x << ", " << y;
    EXPECT_NEAR(std::hypot(x - pin.x1, y - pin.y1), pin.size / 2, kPx) << x << ", " << y;
}

namespace {

// Small round features at each zoom step of the camera: the calibration
// plate's chrome circles and bores of 12 px radius.
struct SmallCircleProgram : ImageProgramFixture {};

} // namespace

TEST_F(SmallCircleProgram, CircleSearchOnSmallCirclesMeasuresThemTrue) {
    struct Case {
        int step;
        const char* name; // a plate circle, or a bore added for the case
        double diameter;  // mm, for an added bore
    } cases[] = {
        {0, "cal22", 0},   {0, "cal11", 0}, {0, "small", 3},    {1, "cal22", 0},
        {1, "small", 1.2}, {2, "cal22", 0}, {2, "small", 0.48},
    };
    for (const Case& k : cases) {
        const std::string what = std::string(k.name) + " at step " + std::to_string(k.step);
        SCOPED_TRACE(what);
        StartCalibrated({}, k.step);
        if (HasFatalFailure()) return;
        double cx, cy, d;
        if (k.diameter > 0) {
            Machine().Workpiece().bores.push_back({k.name, 70, 60, k.diameter, -21, 1});
            cx = 70, cy = 60, d = k.diameter;
        } else {
            const platform::sim::Mark& m = *truth::MarkNamed(Machine().Workpiece(), k.name);
            cx = m.cx, cy = m.cy, d = m.diameter;
        }
        const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
        const double pxPerMm = std::abs(z.scaleX);
        Machine().SetPosition({cx + 0.2 * d, cy - 0.1 * d, Camera().focusZ});
        AppReach::PollOnce(*application);
        const platform::sim::Vec3 stage = Machine().Position();
        // 4 px inside the rim, above the centre.
        const auto p = truth::PixelOf(Camera(), cx, cy + d / 2 - 4 / pxPerMm, stage);
        QuickClick(33);
        UserClick(&Window(),
                  QPoint(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))));
        ASSERT_EQ(Window().Tools.CircleToolState, 0);
        QuickClick(37);
        ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(e.Type, "CI");
        // The circle tool places a rim to 0.1 px; its centre and diameter
        // within 0.2 px.
        EXPECT_NEAR(e.V1, cx - zero.x, 0.2 / pxPerMm);
        EXPECT_NEAR(e.V2, cy - zero.y, 0.2 / pxPerMm);
        EXPECT_NEAR(e.V7, d, 0.3 / pxPerMm);
        application.reset();
        ui.shown.clear();
    }
}

// The toolbar's distance key on two plate circles found by the circle search:
// the key arms the two-element distance, the measuring window's recall hands
// it the two circles from the element stack, and the distance is their true
// 16 mm.
TEST_F(SmallCircleProgram, DistanceKeyMeasuresBetweenTwoFoundPlateCircles) {
    StartCalibrated();
    const platform::sim::Part& part = Machine().Workpiece();
    const platform::sim::Mark& a = *truth::MarkNamed(part, "cal11");
    const platform::sim::Mark& b = *truth::MarkNamed(part, "cal13");
    Machine().SetPosition({(a.cx + b.cx) / 2 + 0.3, a.cy - 0.2, Camera().focusZ});
    AppReach::PollOnce(*application);
    const double pxPerMm = std::abs(truth::CurrentStep(Camera()).scaleX);
    for (const platform::sim::Mark* m : {&a, &b}) {
        const auto p = truth::PixelOf(Camera(), m->cx, m->cy + m->diameter / 2 - 3 / pxPerMm,
                                      Machine().Position());
        QuickClick(33);
        UserClick(&Window(),
                  QPoint(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))));
        QuickClick(37);
        ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    }
    shell::MDIFormType* main = application->MainWindow();
    auto* bar = main->findChild<QToolBar*>("Toolbar1");
    ASSERT_NE(bar, nullptr);
    QAction* dist = main->ToolbarButton("Dist");
    ASSERT_TRUE(dist->isEnabled());
    UserClick(bar->widgetForAction(dist));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "215");
    EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(), "2");
    // Without the output-item panel.
    EXPECT_EQ(Shown("frmVEMEASU"), nullptr);

    Click(VemmButton(MeasuringWindowOf(*application), "cmdRecall"));
    auto* recall = qobject_cast<keyin::frmVERECALL*>(Shown("frmVERECALL"));
    ASSERT_NE(recall, nullptr);
    Click(recall->Option3D2); // the element stack
    for (const char* number : {"1", "2"}) {
        Type(recall->Text1, number);
        ASSERT_EQ(recall->Text3->text().toStdString(), "CI") << number;
        Click(recall->Command1);
    }
    // Each centre within 0.2 px: their distance within 0.4 px.
    EXPECT_NEAR(AppReach::Reports(*application).State().LastMeasuDist, b.cx - a.cx, 0.4 / pxPerMm);
}
