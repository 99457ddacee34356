// The DXF view from the image menu: a drawing of the simulated part stands in
// for the machine; its centre is the stage position, panning moves the
// counters, presses on its points are the points of a measuring command, and
// while it is open no motion command leaves the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiSubWindow>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <fstream>

#include "FileDialogHand.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "app/DxfLink.h"
#include "counters/frmCounter.h"
#include "drawfiles/view/glDxfDisplay.h"
#include "motion/windows/frmEdgeIndex.h"
#include "platform/devices/MotionGate.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"

namespace {

using platform::sim::Vec3;

constexpr double kPi = 3.14159265358979;
constexpr int kRimPoints = 6;

// A DXF text from group-code / value pairs.
struct DxfText {
    std::string body;
    void Pair(int code, const std::string& value) {
        body += std::to_string(code) + "\r\n" + value + "\r\n";
    }
    void Num(int code, double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.6f", v);
        Pair(code, buf);
    }
    void Point(double x, double y) {
        Pair(0, "POINT"), Pair(8, "0"), Num(10, x), Num(20, y), Num(30, 0);
    }
    void Line(double x1, double y1, double x2, double y2) {
        Pair(0, "LINE"), Pair(8, "0"), Num(10, x1), Num(20, y1), Num(30, 0), Num(11, x2),
            Num(21, y2), Num(31, 0);
    }
    void Circle(double x, double y, double r) {
        Pair(0, "CIRCLE"), Pair(8, "0"), Num(10, x), Num(20, y), Num(30, 0), Num(40, r);
    }
    void Arc(double x, double y, double r, double a0, double a1) {
        Pair(0, "ARC"), Pair(8, "0"), Num(10, x), Num(20, y), Num(30, 0), Num(40, r), Num(50, a0),
            Num(51, a1);
    }
    std::string File() const {
        return "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + body + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    }
};

// Entity numbers of the drawing below.
constexpr int kPlateFront = 1, kBore2 = 2, kBoss = 3, kFirstRimPoint = 4;

struct DxfView : ProgramFixture {
    void SetUp() override {
        ProgramFixture::SetUp();
        ShowFrame();
    }
    // The part seen from above, in the counters' readings (machine less the
    // load's zero): the plate's front edge, bore 2, the boss's left half as
    // an arc and points on the rim of bore 1.
    std::string WritePartDrawing(const std::string& name = "PART.DXF") {
        const auto& part = Machine().Workpiece();
        const auto* plate = part.BlockNamed("plate");
        const auto* bore1 = part.Bore("bore1");
        const auto* bore2 = part.Bore("bore2");
        const auto* boss = part.Boss("boss1");
        DxfText d;
        d.Line(plate->min.x - zero.x, plate->min.y - zero.y, plate->max.x - zero.x,
               plate->min.y - zero.y);
        d.Circle(bore2->cx - zero.x, bore2->cy - zero.y, bore2->diameter / 2);
        d.Arc(boss->cx - zero.x, boss->cy - zero.y, boss->diameter / 2, 90, 270);
        for (int i = 0; i < kRimPoints; ++i) {
            const double a = 2 * kPi * i / kRimPoints + 0.3;
            d.Point(bore1->cx - zero.x + bore1->diameter / 2 * std::cos(a),
                    bore1->cy - zero.y + bore1->diameter / 2 * std::sin(a));
        }
        const auto path = platform::files::ProgramFolder() / name;
        std::ofstream(path, std::ios::binary) << d.File();
        return path.string();
    }
    shell::MDIFormType& Main() { return *application->MainWindow(); }
    void Open(const std::string& path) {
        ChooseFileFromMenu(Main(), Main().MenuItem("mnuOpenDXFOn"), path, false);
    }
    drawfiles::glDxfDisplay& View() { return *application->Dxf().View(); }
    drawfiles::DxfScene& Scene() { return View().Scene(); }
    QWidget& Surface() { return *View().picGLctl; }
    // The widget point (from the top-left corner) where the drawing point lies.
    QPoint At(double x, double y) {
        const drawfiles::DxfWindowPoint w = Scene().ToWindow(x, y, 0);
        return {static_cast<int>(std::lround(w.x)),
                static_cast<int>(std::lround(Surface().height() - w.y))};
    }
    QPoint AtEntity(int n) {
        const drawfiles::DxfEntityRecord& e = Scene().Entities()[static_cast<size_t>(n - 1)];
        return At(e.V_(1), e.V_(2));
    }
    void ClickButton(const char* key) {
        QWidget* b = View().Toolbar1->widgetForAction(View().Button(key));
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    double Shown(QLabel* l) { return l->text().toDouble(); }
};

} // namespace

// Opened from the image menu in place of the camera window, the drawing fits
// the view; its centre is the stage the counters show; a drag in Move mode
// moves it; the window's close box gives the machine back.
TEST_F(DxfView, OpensFittedStandsInForTheStageAndGivesItBackOnClose) {
    const std::string path = WritePartDrawing();
    Open(path);
    ASSERT_NE(application->Dxf().View(), nullptr);
    ASSERT_TRUE(application->Dxf().DxfSimulate());
    EXPECT_TRUE(View().isVisible());
    EXPECT_FALSE(application->ImageWindow()->parentWidget()->isVisible());
    EXPECT_FALSE(Main().MenuItem("mnuImage")->isEnabled());
    EXPECT_EQ(Scene().EntityCount(), 3 + kRimPoints);

    // Fitted: the plate's front edge spans the window's width, centred.
    const auto* plate = Machine().Workpiece().BlockNamed("plate");
    const auto* boss = Machine().Workpiece().Boss("boss1");
    const double left = plate->min.x - zero.x, right = plate->max.x - zero.x;
    const double bottom = plate->min.y - zero.y, top = boss->cy + boss->diameter / 2 - zero.y;
    EXPECT_NEAR(Scene().glCenterX, (left + right) / 2, 1e-3);
    EXPECT_NEAR(Scene().glCenterY, (bottom + top) / 2, 1e-3);
    EXPECT_NEAR(At(left, bottom).x(), 0, 1);
    EXPECT_NEAR(At(right, bottom).x(), Surface().width(), 1);
    // The blue cross hair through the middle of the view.
    int blue = 0;
    for (const drawfiles::DxfSceneLine& l : Scene().SceneLines())
        if (l.B_ == 1 && l.R == 0) {
            ++blue;
            const drawfiles::DxfWindowPoint a = Scene().ToWindow(l.A.x, l.A.y, 0);
            const drawfiles::DxfWindowPoint b = Scene().ToWindow(l.B.x, l.B.y, 0);
            EXPECT_TRUE(std::abs(a.x - b.x) < 1e-6
                            ? std::abs(a.x - Surface().width() / 2.0) < 1e-3
                            : std::abs(a.y - Surface().height() / 2.0) < 1e-3);
        }
    EXPECT_EQ(blue, 2);

    // The counters read the view centre.
    application->PollOnce();
    counters::frmCounter& counter = *application->CounterWindow();
    EXPECT_NEAR(Shown(counter.DispX_Axis), Scene().glCenterX, 0.001);
    EXPECT_NEAR(Shown(counter.DispY_Axis), Scene().glCenterY, 0.001);

    // A drag of 60 x 40 pixels in Move mode: the drawing follows the mouse.
    ClickButton("Move");
    ASSERT_TRUE(Scene().MoveMode);
    const double unit = (right - left) / Surface().width(); // mm per pixel
    const float x0 = Scene().glCenterX, y0 = Scene().glCenterY;
    const QPoint from(200, 200), to(260, 240);
    QTest::mousePress(&Surface(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&Surface(), from + (to - from) * i / 4);
    QTest::mouseRelease(&Surface(), Qt::LeftButton, {}, to);
    EXPECT_NEAR(Scene().glCenterX, x0 - 60 * unit, 2 * unit);
    EXPECT_NEAR(Scene().glCenterY, y0 + 40 * unit, 2 * unit);
    application->PollOnce();
    EXPECT_NEAR(Shown(counter.DispX_Axis), Scene().glCenterX, 0.001);
    EXPECT_NEAR(Shown(counter.DispY_Axis), Scene().glCenterY, 0.001);

    // The close box: the scales count again, the camera window is back.
    auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(application->Dxf().DxfSimulate());
    EXPECT_EQ(application->Dxf().View(), nullptr);
    EXPECT_TRUE(application->ImageWindow()->parentWidget()->isVisible());
    EXPECT_TRUE(Main().MenuItem("mnuImage")->isEnabled());
    application->PollOnce();
    EXPECT_NEAR(Shown(counter.DispX_Axis), Machine().Position().x - zero.x, 0.001);
}

// The circle command from the element menu takes the drawn points of bore 1
// pressed in Pick mode, and finishes at the bore's true centre and size.
TEST_F(DxfView, PressesOnDrawnPointsAreTheCirclesPoints) {
    Open(WritePartDrawing());
    ASSERT_TRUE(application->Dxf().DxfSimulate());
    ChooseMenuItem(Main(), Main().MenuItem("mPRG141"));
    ASSERT_EQ(application->Cycle().State().CurMeasuCode, "141");
    const int points = application->Kernel().MeasuPtCount;
    ASSERT_GE(points, 3);
    ASSERT_LE(points, kRimPoints);
    for (int i = 0; i < points; ++i) {
        const QPoint p = AtEntity(kFirstRimPoint + i);
        QTest::mouseMove(&Surface(), p);
        QTest::mouseClick(&Surface(), Qt::LeftButton, {}, p);
        EXPECT_EQ(Scene().SelectedEnt, kFirstRimPoint + i);
    }
    const auto* bore = Machine().Workpiece().Bore("bore1");
    const kernel::ElemRecord& c = application->Kernel().ElemStack[1];
    ASSERT_EQ(c.Type, "CI");
    // The points are the drawing's, written to six decimals.
    EXPECT_NEAR(c.V1, bore->cx - zero.x, 1e-4);
    EXPECT_NEAR(c.V2, bore->cy - zero.y, 1e-4);
    EXPECT_NEAR(c.V7, bore->diameter, 2e-4);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
}

// A file that cannot be read whole is refused with the reason, and the
// program stays on the camera.
TEST_F(DxfView, RefusedFileLeavesTheCameraWindow) {
    const auto path = platform::files::ProgramFolder() / "CUT.DXF";
    std::ofstream(path, std::ios::binary) << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nCIRCLE\r\n10\r"
                                             "\n1e999\r\n20\r\n0\r\n40\r\n1\r\n0\r\nENDSEC\r\n";
    Open(path.string());
    EXPECT_FALSE(application->Dxf().DxfSimulate());
    EXPECT_EQ(application->Dxf().View(), nullptr);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(application->Parts().msg(1388)), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find(application->Parts().msg(1865)), std::string::npos);
    EXPECT_TRUE(application->ImageWindow()->parentWidget()->isVisible());
}

namespace {

struct DxfViewOnController : MotorisedStageFixture {
    void BeforeStart() override { QuickController(); }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        application->Program().SetHandTicks(true);
        ASSERT_TRUE(application->Motion().ControllerOpen());
    }
};

bool OnlyStops(const std::vector<std::string>& sent) {
    for (const std::string& c : sent)
        if (!platform::devices::MotionGatePasses(true, platform::devices::MotionPath::Controller,
                                                 c))
            return false;
    return true;
}

} // namespace

// While the view is open a replay moves the view, not the stage; a touch
// line is skipped; a home search and a jog send nothing but stops.
TEST_F(DxfViewOnController, NothingMovesTheMachineWhileTheViewIsOpen) {
    DxfText d;
    d.Line(0, 0, 50, 0);
    const auto path = platform::files::ProgramFolder() / "L.DXF";
    std::ofstream(path, std::ios::binary) << d.File();
    shell::MDIFormType& main = *application->MainWindow();
    ChooseFileFromMenu(main, main.MenuItem("mnuOpenDXFOn"), path.string(), false);
    ASSERT_TRUE(application->Dxf().DxfSimulate());
    auto& controller = application->Motion().Controller();
    const Vec3 stage = Machine().Position();
    controller.ClearReceived();

    OpenSaved(*application,
              {"G01 X0012.500 Y0007.250 Z0003.000",
               "G03 X+0010.000, Y+0010.000, Z-0001.000 "
               "X+0012.000, Y+0010.000, Z-0001.000",
               "G13 X0020.000 Y0030.000 Z0004.000"},
              "DXF.REP");
    application->Program().Timer1_Timer();
    const drawfiles::DxfScene& s = application->Dxf().View()->Scene();
    EXPECT_FLOAT_EQ(s.glCenterX, 12.5f);
    EXPECT_FLOAT_EQ(s.glCenterY, 7.25f);
    EXPECT_FLOAT_EQ(s.glCenterZ, 3.0f);
    ASSERT_TRUE(TickToEnd(*application, 50));
    EXPECT_FLOAT_EQ(s.glCenterX, 20.0f);
    EXPECT_FLOAT_EQ(s.glCenterY, 30.0f);
    const std::string boxes = TakeBoxes(ui);
    EXPECT_NE(boxes.find(application->Parts().msg(1867)), std::string::npos) << boxes;

    // The home search from the machine menu's window.
    ChooseMenuItem(main, main.MenuItem("mnuFIX"));
    motion::frmEdgeIndex& home = application->Motion().HomeWindow();
    QTest::mouseClick(home.cmdGo, Qt::LeftButton);
    QTest::mouseClick(home.cmdStop, Qt::LeftButton);
    home.close();
    // A jog of the simulator's stick, pushed fully right.
    application->ShowSimulatorWindow();
    auto* stickX = application->SimulatorWindow()->findChild<QSlider*>("StickX");
    ASSERT_NE(stickX, nullptr);
    QTest::keyClick(stickX, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        application->Motion().Timer2_Timer();
    QTest::keyClick(stickX, Qt::Key_Home);
    application->Motion().Timer2_Timer();
    QTest::qWait(50);

    EXPECT_TRUE(OnlyStops(controller.Received()));
    EXPECT_NEAR(Machine().Position().x, stage.x, 1e-9);
    EXPECT_NEAR(Machine().Position().y, stage.y, 1e-9);
    EXPECT_NEAR(Machine().Position().z, stage.z, 1e-9);
}
