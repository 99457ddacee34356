// The DXF view from the image menu: a drawing of the simulated part stands in
// for the machine; its centre is the stage position, panning moves the
// counters, presses on its points are the points of a measuring command, and
// while it is open no motion command leaves the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "CounterCardsReach.h"
#include "DxfSceneReach.h"
#include "FileDialogHand.h"
#include "LensDialogHand.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "ReplayRun.h"
#include "SerialBoxSimReach.h"
#include "SimMotionLibReach.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "app/DxfLink.h"
#include "counters/frmCounter.h"
#include "drawfiles/view/glDxfDisplay.h"
#include "image/frmIMAGE.h"
#include "imagetools/ToolSet.h"
#include "kernel/KernelState.h"
#include "motion/windows/frmEdgeIndex.h"
#include "platform/basic/Pi.h"
#include "platform/devices/MotionGate.h"
#include "platform/files/Files.h"
#include "platform/simdevices/SerialBoxSim.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"

using platform::devices::SimMotionLibReach;

namespace {
using platform::basic::kPi;

using platform::sim::Vec3;
constexpr int kRimPoints = 6;

// A DXF text from group-code / value pairs; the entities on `layer`, the
// layer table of what `Layer` adds.
struct DxfText {
    std::string body, layers, layer = "0";
    void Layer(const std::string& name, int flags, int colour) {
        layers += "0\r\nLAYER\r\n2\r\n" + name + "\r\n70\r\n" + std::to_string(flags) +
                  "\r\n62\r\n" + std::to_string(colour) + "\r\n";
    }
    void Pair(int code, const std::string& value) {
        body += std::to_string(code) + "\r\n" + value + "\r\n";
    }
    void Num(int code, double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.6f", v);
        Pair(code, buf);
    }
    void Point(double x, double y) {
        Pair(0, "POINT"), Pair(8, layer), Num(10, x), Num(20, y), Num(30, 0);
    }
    void Line(double x1, double y1, double x2, double y2) {
        Pair(0, "LINE"), Pair(8, layer), Num(10, x1), Num(20, y1), Num(30, 0), Num(11, x2),
            Num(21, y2), Num(31, 0);
    }
    void Circle(double x, double y, double r) {
        Pair(0, "CIRCLE"), Pair(8, layer), Num(10, x), Num(20, y), Num(30, 0), Num(40, r);
    }
    void Arc(double x, double y, double r, double a0, double a1) {
        Pair(0, "ARC"), Pair(8, layer), Num(10, x), Num(20, y), Num(30, 0), Num(40, r), Num(50, a0),
            Num(51, a1);
    }
    std::string File() const {
        const std::string tables =
            layers.empty() ? ""
                           : "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n" +
                                 layers + "0\r\nENDTAB\r\n0\r\nENDSEC\r\n";
        return tables + "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + body + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    }
    // Into the program folder under `name`; the path.
    std::string Write(const std::string& name) const {
        const auto path = platform::files::ProgramFolder() / name;
        std::ofstream(path, std::ios::binary) << File();
        return path.string();
    }
};

// Entity numbers of the drawing below.
constexpr int kLine = 1, kBore2 = 2, kBoss = 3, kFirstRimPoint = 4;

struct DxfView : MotorisedStageFixture {
    // The stage drives itself (the controller reads the stage's own
    // positions); else the stage is moved by hand and the load zeroed its
    // scales where it stood.
    bool controller = false;
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
    }
    // Where the counters read 0.
    Vec3 Origin() const { return controller ? Vec3{0, 0, 0} : zero; }
    // The part seen from above, in the counters' readings: a piece of the
    // plate's front edge, bore 2, the boss's left half as an arc and points
    // on the rim of bore 1.
    std::string WritePartDrawing(const std::string& name = "PART.DXF") {
        const Vec3 zero = Origin();
        const auto& part = Machine().Workpiece();
        const auto* plate = truth::BlockNamed(part, "plate");
        const auto* bore1 = truth::Bore(part, "bore1");
        const auto* bore2 = truth::Bore(part, "bore2");
        const auto* boss = truth::Boss(part, "boss1");
        DxfText d;
        // 20 mm of the front edge in front of bore 1: the camera sees it whole.
        d.Line(bore1->cx - 10 - zero.x, plate->min.y - zero.y, bore1->cx + 10 - zero.x,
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
    // The file's name typed into the open dialog, which starts in the program folder.
    void Open(const std::string& path) {
        ChooseFileFromMenu(Main(), Main().MenuItem("mnuOpenDXFOn"),
                           std::filesystem::path(path).filename().string(), false);
    }
    drawfiles::glDxfDisplay& View() { return *AppReach::View(AppReach::Dxf(*application)); }
    drawfiles::DxfScene& Scene() { return View().Scene(); }
    QWidget& Surface() { return *View().picGLctl; }
    // The widget point (from the top-left corner) where the drawing point lies.
    QPoint At(double x, double y) {
        const drawfiles::DxfWindowPoint w = Scene().ToWindow(x, y, 0);
        return {static_cast<int>(std::lround(w.x)),
                static_cast<int>(std::lround(Surface().height() - w.y))};
    }
    QPoint AtEntity(int n) {
        const drawfiles::DxfEntityRecord& e =
            DxfSceneReach::Entities(Scene())[static_cast<size_t>(n - 1)];
        return At(e.V_(1), e.V_(2));
    }
    void ClickButton(const char* key) {
        QWidget* b = View().Toolbar1->widgetForAction(View().Button(key));
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    double ShownValue(QLabel* l) { return l->text().toDouble(); }
    // A drawing written by an independent DXF library (ezdxf) in `version`,
    // in millimetres, into the program folder; `body` adds to its model
    // space `msp`.
    std::string WrittenByEzdxf(const std::string& name, const std::string& version,
                               const std::string& body) {
        const auto path = platform::files::ProgramFolder() / name;
        const std::string script = "import sys, ezdxf\n"
                                   "doc = ezdxf.new('" +
                                   version + "', units=4)\nmsp = doc.modelspace()\n" + body +
                                   "doc.saveas(sys.argv[1])\n";
        QProcess p;
        p.start("/usr/bin/python3",
                {"-c", QString::fromStdString(script), QString::fromStdString(path.string())});
        EXPECT_TRUE(p.waitForFinished(60000)) << "python3 with ezdxf (scripts/setup installs it)";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return path.string();
    }
    // Every vertex of the drawing lies in the view, and the drawing spans
    // most of it.
    void ExpectFitted() {
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (int n = 1; n <= Scene().EntityCount(); ++n) {
            const drawfiles::DxfGraphRecord* r = Scene().RecordOf(n);
            ASSERT_NE(r, nullptr);
            for (int32_t v = r->First; v < r->First + r->Count; ++v) {
                const drawfiles::DxfVertex& p = Scene().ShownVerts()[static_cast<size_t>(v)];
                const drawfiles::DxfWindowPoint w = Scene().ToWindow(p.x, p.y, 0);
                minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
                minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
            }
        }
        EXPECT_GE(minX, -0.5);
        EXPECT_LE(maxX, Surface().width() + 0.5);
        EXPECT_GE(minY, -0.5);
        EXPECT_LE(maxY, Surface().height() + 0.5);
        EXPECT_GT(std::max((maxX - minX) / Surface().width(), (maxY - minY) / Surface().height()),
                  0.8);
    }
    std::string Msg(int n) { return application->Parts().msg(static_cast<int16_t>(n)); }
    // The view's "Exit": the camera window is back, another drawing can be opened.
    void CloseView() {
        ClickButton("Exit");
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return AppReach::View(AppReach::Dxf(*application)) == nullptr; }));
    }
    void QuickPanelButton(int index) { UserClickQuickButton(&Main(), index); }
    // Drags the drawing until the point (x, y) of the view lies in the middle.
    void BringToMiddle(double x, double y) {
        const QPoint middle(Surface().width() / 2, Surface().height() / 2);
        for (int i = 0; i < 6; ++i) {
            QPoint p = At(x, y);
            if ((p - middle).manhattanLength() < 3) return;
            p.setX(std::clamp(p.x(), 5, Surface().width() - 5));
            p.setY(std::clamp(p.y(), 5, Surface().height() - 5));
            QTest::mousePress(&Surface(), Qt::LeftButton, {}, p);
            for (int k = 1; k <= 4; ++k)
                QTest::mouseMove(&Surface(), p + (middle - p) * k / 4);
            QTest::mouseRelease(&Surface(), Qt::LeftButton, {}, middle);
        }
    }
    // A double-click at `p`, the mouse brought there first as a hand does.
    void DoubleClick(QPoint p) {
        QTest::mouseMove(&Surface(), p + QPoint(1, 0));
        QTest::mouseMove(&Surface(), p);
        QTest::mouseDClick(&Surface(), Qt::LeftButton, {}, p);
    }
};

// Teaching on the drawing of a machine whose stage the program drives, so
// that the taught program is replayed on the camera by itself.
struct DxfTeachOnController : DxfView {
    DxfTeachOnController() { controller = true; }
    void BeforeStart() override {
        CopyShippedSettings();
        QuickController();
        // Each tool is recorded with the move that brings the camera there.
        Set("SYSTEM", "RepeatMode", "0");
    }
    void SetUp() override {
        DxfView::SetUp();
        AppReach::SetHandTicks(AppReach::Program(*application));
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    }
};

} // namespace

// Opened from the image menu in place of the camera window, the drawing fits
// the view; its centre is the stage the counters show; a drag in Move mode
// moves it; the window's close box gives the machine back.
TEST_F(DxfView, OpensFittedStandsInForTheStageAndGivesItBackOnClose) {
    const std::string path = WritePartDrawing();
    Open(path);
    ASSERT_NE(AppReach::View(AppReach::Dxf(*application)), nullptr);
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"), "Simulate");
    EXPECT_TRUE(View().isVisible());
    EXPECT_FALSE(ImageWindowOf(*application)->parentWidget()->isVisible());
    EXPECT_FALSE(Main().MenuItem("mnuImage")->isEnabled());
    EXPECT_EQ(Scene().EntityCount(), 3 + kRimPoints);

    // Fitted: every vertex in the window, the drawing's wider extent
    // across it, its centre the stage position.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int n = 1; n <= Scene().EntityCount(); ++n) {
        const drawfiles::DxfGraphRecord* r = Scene().RecordOf(n);
        ASSERT_NE(r, nullptr);
        for (int32_t v = r->First; v < r->First + r->Count; ++v) {
            const drawfiles::DxfVertex& p = DxfSceneReach::VertsMC(Scene())[static_cast<size_t>(v)];
            const drawfiles::DxfWindowPoint w = Scene().ToWindow(p.x, p.y, 0);
            minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
            minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
        }
    }
    EXPECT_GE(minX, -0.5);
    EXPECT_LE(maxX, Surface().width() + 0.5);
    EXPECT_GE(minY, -0.5);
    EXPECT_LE(maxY, Surface().height() + 0.5);
    // Filling the window but for the frame's last resize, if any.
    EXPECT_GT(std::max((maxX - minX) / Surface().width(), (maxY - minY) / Surface().height()), 0.8);
    const drawfiles::DxfWindowPoint centre =
        Scene().ToWindow(Scene().glCenterX, Scene().glCenterY, 0);
    EXPECT_NEAR(centre.x, Surface().width() / 2.0, 0.5);
    EXPECT_NEAR(centre.y, Surface().height() / 2.0, 0.5);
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
    AppReach::PollOnce(*application);
    counters::frmCounter& counter = *application->CounterWindow();
    EXPECT_NEAR(ShownValue(counter.DispX_Axis), Scene().glCenterX, 0.001);
    EXPECT_NEAR(ShownValue(counter.DispY_Axis), Scene().glCenterY, 0.001);

    // A drag of 60 x 40 pixels in Move mode: the drawing follows the mouse.
    ClickButton("Move");
    ASSERT_TRUE(Scene().MoveMode);
    const double unit = Scene().ToDrawing(1, 0, 0).x - Scene().ToDrawing(0, 0, 0).x; // mm per pixel
    const float x0 = Scene().glCenterX, y0 = Scene().glCenterY;
    const QPoint from(200, 200), to(260, 240);
    QTest::mousePress(&Surface(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&Surface(), from + (to - from) * i / 4);
    QTest::mouseRelease(&Surface(), Qt::LeftButton, {}, to);
    EXPECT_NEAR(Scene().glCenterX, x0 - 60 * unit, 2 * unit);
    EXPECT_NEAR(Scene().glCenterY, y0 + 40 * unit, 2 * unit);
    AppReach::PollOnce(*application);
    EXPECT_NEAR(ShownValue(counter.DispX_Axis), Scene().glCenterX, 0.001);
    EXPECT_NEAR(ShownValue(counter.DispY_Axis), Scene().glCenterY, 0.001);

    // The close box: the scales count again, the camera window is back.
    auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppReach::Dxf(*application).DxfSimulate());
    EXPECT_EQ(AppReach::View(AppReach::Dxf(*application)), nullptr);
    EXPECT_TRUE(ImageWindowOf(*application)->parentWidget()->isVisible());
    EXPECT_TRUE(Main().MenuItem("mnuImage")->isEnabled());
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"),
              application->Parts().msg(279));
    AppReach::PollOnce(*application);
    EXPECT_NEAR(ShownValue(counter.DispX_Axis), Machine().Position().x - zero.x, 0.001);
}

// The view reads its drawing in machine coordinates while open; closed by
// its "Exit" or by its close box, the work system in force before it opened
// is in force again, and the counters show work coordinates as before.
TEST_F(DxfView, ClosingGivesBackTheWorkSystemInForceBefore) {
    const std::string path = WritePartDrawing();
    kernel::KernelState& ks = AppReach::Kernel(*application);
    counters::frmCounter& counter = *application->CounterWindow();
    // The origin moved along axis 1 to a point probed on the plate's top.
    WhenModal("Form7", [](QWidget& w) {
        auto* axis1 = w.findChild<QAbstractButton*>("Option16");
        ASSERT_NE(axis1, nullptr);
        QTest::mouseClick(axis1, Qt::LeftButton, {}, QPoint(8, axis1->height() / 2));
        QTest::mouseClick(w.findChild<QPushButton*>("Command28"), Qt::LeftButton);
    });
    ProbeFromMenu("mnuSTORG", {{{140, 115, 10}, {0, 0, -1}}});
    ASSERT_GT(std::fabs(ks.WcsOrgX), 1);
    ASSERT_TRUE(counter.OptWCS->isChecked());
    const std::array<float, 9> work = {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ, ks.WcsZL, ks.WcsZM,
                                       ks.WcsZN,   ks.WcsXL,   ks.WcsXM,   ks.WcsXN};
    Machine().SetPosition({120, 90, 10});
    AppReach::PollOnce(*application);
    const std::string shown = counter.DispX_Axis->text().toStdString();
    ASSERT_NEAR(ShownValue(counter.DispX_Axis), 120 - zero.x - ks.WcsOrgX, 0.001);

    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Exit");
        Open(path);
        ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
        // On the drawing: the view's centre in machine coordinates.
        AppReach::PollOnce(*application);
        EXPECT_TRUE(counter.OptMCS->isChecked());
        EXPECT_NEAR(ShownValue(counter.DispX_Axis), Scene().glCenterX, 0.001);
        if (closeBox) {
            auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget());
            ASSERT_NE(sub, nullptr);
            sub->close();
            QCoreApplication::processEvents();
        } else {
            ASSERT_NO_FATAL_FAILURE(CloseView());
        }
        ASSERT_FALSE(AppReach::Dxf(*application).DxfSimulate());
        const std::array<float, 9> now = {ks.WcsOrgX, ks.WcsOrgY, ks.WcsOrgZ, ks.WcsZL, ks.WcsZM,
                                          ks.WcsZN,   ks.WcsXL,   ks.WcsXM,   ks.WcsXN};
        EXPECT_EQ(now, work);
        EXPECT_TRUE(counter.OptWCS->isChecked());
        AppReach::PollOnce(*application);
        EXPECT_EQ(counter.DispX_Axis->text().toStdString(), shown);
    }
}

// The circle command from the element menu takes the drawn points of bore 1
// pressed in Pick mode, and finishes at the bore's true centre and size,
// even with a touch mark left over from a probed command: a drawn point is
// never compensated for the tip.
TEST_F(DxfView, PressesOnDrawnPointsAreTheCirclesPoints) {
    Open(WritePartDrawing());
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    ChooseMenuItem(Main(), Main().MenuItem("mPRG141"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    AppReach::Cycle(*application).State().ProbeDia = 2.0f; // a 2 mm tip in use
    AppReach::Counters(*application).State().ProbeTouched = true;
    // The view's window maximised and the drawing fitted to it again.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget())) sub->showMaximized();
    QCoreApplication::processEvents();
    ClickButton("ZoomAll");
    const int points = AppReach::Kernel(*application).MeasuPtCount;
    ASSERT_GE(points, 3);
    ASSERT_LE(points, kRimPoints);
    for (int i = 0; i < points; ++i) {
        const QPoint p = AtEntity(kFirstRimPoint + i);
        // Apart by more than a double-click's interval: single presses.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseMove(&Surface(), p);
        QTest::mouseClick(&Surface(), Qt::LeftButton, {}, p);
        EXPECT_EQ(Scene().SelectedEnt, kFirstRimPoint + i)
            << p.x() << "," << p.y() << " picked " << Scene().PickedEnt << " down "
            << Scene().MouseIsDown << " left " << AppReach::Cycle(*application).RemainingPoints();
    }
    const auto* bore = truth::Bore(Machine().Workpiece(), "bore1");
    const kernel::ElemRecord& c = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(c.Type, "CI");
    // The points are the drawing's, written to six decimals.
    EXPECT_NEAR(c.V1, bore->cx - zero.x, 1e-4);
    EXPECT_NEAR(c.V2, bore->cy - zero.y, 1e-4);
    EXPECT_NEAR(c.V7, bore->diameter, 2e-4);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    // The work origin on that circle: the view shows the drawing in the new
    // work system at once, the bore's rim about (0, 0).
    auto* origin = MeasuringWindowOf(*application)->findChild<QPushButton*>("Command3D6");
    ASSERT_TRUE(origin && origin->isEnabled());
    QTest::mouseClick(origin, Qt::LeftButton);
    EXPECT_TRUE(Scene().ShowWCS);
    const drawfiles::DxfGraphRecord* rim = Scene().RecordOf(kFirstRimPoint);
    ASSERT_NE(rim, nullptr);
    const drawfiles::DxfVertex& mc =
        DxfSceneReach::VertsMC(Scene())[static_cast<size_t>(rim->First)];
    const drawfiles::DxfVertex& shown = Scene().ShownVerts()[static_cast<size_t>(rim->First)];
    EXPECT_NEAR(shown.x, mc.x - c.V1, 1e-3);
    EXPECT_NEAR(shown.y, mc.y - c.V2, 1e-3);
}

// A file that cannot be read whole is refused with the reason, and the
// program stays on the camera.
TEST_F(DxfView, RefusedFileLeavesTheCameraWindow) {
    const auto path = platform::files::ProgramFolder() / "CUT.DXF";
    std::ofstream(path, std::ios::binary) << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nCIRCLE\r\n10\r"
                                             "\n1e999\r\n20\r\n0\r\n40\r\n1\r\n0\r\nENDSEC\r\n";
    Open(path.string());
    EXPECT_FALSE(AppReach::Dxf(*application).DxfSimulate());
    EXPECT_EQ(AppReach::View(AppReach::Dxf(*application)), nullptr);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(application->Parts().msg(1388)), std::string::npos);
    EXPECT_NE(ui.shown[0].text.find(application->Parts().msg(1865)), std::string::npos);
    EXPECT_TRUE(ImageWindowOf(*application)->parentWidget()->isVisible());
}

// Drawings that other programs wrote, in R12 and R2000 form: a circle and
// an arc mirrored in CAD (extrusion down) lie where CAD shows them; a
// drawing at the far end of the stage opens fitted and zoom-all finds it
// again; what
// the view leaves out is told once, by kind and count, blocks with their
// contents, and so is a header unit other than the millimetre; an empty
// drawing says so.
TEST_F(DxfView, OpensDrawingsOfOtherProgramsAndTellsWhatItLeavesOut) {
    const std::string mirrored = "down = {'extrusion': (0, 0, -1)}\n"
                                 "msp.add_circle((-50, 20), 5, dxfattribs=down)\n"
                                 "msp.add_arc((-30, 10), 4, 0, 90, dxfattribs=down)\n";
    const std::string far = "msp.add_circle((999980, -999980), 10)\n"
                            "msp.add_line((999970, -999980), (999990, -999980))\n";
    const std::string blocks = "b = doc.blocks.new('HOLES')\n"
                               "b.add_circle((0, 0), 1)\n"
                               "b.add_circle((5, 0), 1)\n"
                               "b.add_line((0, 0), (5, 0))\n"
                               "msp.add_blockref('HOLES', (10, 10))\n"
                               "msp.add_point((1, 1))\n"
                               "msp.add_polyline2d([(0, 0), (8, 8), (16, 0)])\n";
    for (const std::string version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        ui.shown.clear();
        Open(WrittenByEzdxf("MIRROR.DXF", version, mirrored));
        ASSERT_EQ(Scene().EntityCount(), 2);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        const drawfiles::DxfEntityRecord &circle = DxfSceneReach::Entities(Scene())[0],
                                         &arc = DxfSceneReach::Entities(Scene())[1];
        EXPECT_NEAR(circle.V_(1), 50, 1e-4);
        EXPECT_NEAR(circle.V_(2), 20, 1e-4);
        // The arc from 90 to 180 degrees about (30, 10): its drawn ends.
        const drawfiles::DxfGraphRecord* r = Scene().RecordOf(2);
        ASSERT_NE(r, nullptr);
        const auto& v = DxfSceneReach::VertsMC(Scene());
        const drawfiles::DxfVertex a = v[size_t(r->First)], b = v[size_t(r->First + 40)];
        EXPECT_NEAR(a.x, 30, 1e-4);
        EXPECT_NEAR(a.y, 14, 1e-4);
        EXPECT_NEAR(b.x, 26, 1e-4);
        EXPECT_NEAR(b.y, 10, 1e-4);
        EXPECT_NEAR(arc.V_(1), 30, 1e-4);
        CloseView();

        Open(WrittenByEzdxf("FAR.DXF", version, far));
        ASSERT_EQ(Scene().EntityCount(), 2);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        ExpectFitted();
        EXPECT_NEAR(Scene().glCenterX, 999980, 0.01);
        EXPECT_NEAR(Scene().glCenterY, -999980, 0.01);
        // Dragged away, then "Zoom All": the drawing fills the view again.
        ClickButton("Move");
        QTest::mousePress(&Surface(), Qt::LeftButton, {}, QPoint(20, 20));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&Surface(), QPoint(20 + 100 * i, 20 + 80 * i));
        QTest::mouseRelease(&Surface(), Qt::LeftButton, {}, QPoint(420, 340));
        EXPECT_GT(std::hypot(Scene().glCenterX - 999980, Scene().glCenterY + 999980), 5);
        ClickButton("ZoomAll");
        ExpectFitted();
        CloseView();

        Open(WrittenByEzdxf("BLOCKS.DXF", version,
                            blocks + (version == "R12" ? ""
                                                       : "doc.header['$INSUNITS'] = 1\n"
                                                         "msp.add_lwpolyline([(0, 0), (1, 1)])\n"
                                                         "msp.add_text('A')\n")));
        ASSERT_EQ(Scene().EntityCount(), 1);
        ASSERT_EQ(ui.shown.size(), 1u);
        const std::string& told = ui.shown[0].text;
        EXPECT_NE(told.find(Msg(1869)), std::string::npos) << told;
        EXPECT_NE(told.find("INSERT 1, POLYLINE 1"), std::string::npos) << told;
        EXPECT_NE(told.find(Msg(1870) + " 1 (CIRCLE 2, LINE 1)"), std::string::npos) << told;
        if (version == "R2000") {
            EXPECT_NE(told.find("LWPOLYLINE 1, TEXT 1"), std::string::npos) << told;
            EXPECT_NE(told.find(Msg(1872) + " inches ($INSUNITS 1)" + Msg(1873)), std::string::npos)
                << told;
        } else {
            EXPECT_EQ(told.find(Msg(1872)), std::string::npos) << told;
        }
        EXPECT_EQ(told.find(Msg(1871)), std::string::npos) << told;
        CloseView();

        ui.shown.clear();
        Open(WrittenByEzdxf("EMPTY.DXF", version, ""));
        EXPECT_EQ(Scene().EntityCount(), 0);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, Msg(1871));
        EXPECT_TRUE(AppReach::Dxf(*application).DxfSimulate());
        CloseView();
    }
}

// A value beyond the drawing's reach refuses the file with the file and
// its line named, when it is opened and when teaching reads it again; the
// drawing shown stays.
TEST_F(DxfView, ValueBeyondReachIsRefusedWithItsLine) {
    const auto path = platform::files::ProgramFolder() / "FAR.DXF";
    auto write = [&](const char* x) {
        std::ofstream(path, std::ios::binary)
            << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n10\r\n"
            << x << "\r\n20\r\n0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    };
    write("1E37");
    Open(path.string());
    EXPECT_FALSE(AppReach::Dxf(*application).DxfSimulate());
    ASSERT_EQ(ui.shown.size(), 1u);
    for (const std::string& part : {Msg(1874), path.string(), std::string("line 8: \"1E37\"")})
        EXPECT_NE(ui.shown[0].text.find(part), std::string::npos) << ui.shown[0].text;

    ui.shown.clear();
    write("12.5");
    Open(path.string());
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    ASSERT_EQ(Scene().EntityCount(), 1);
    write("1E38");
    ChooseMenuItem(Main(), Main().MenuItem("learn"));
    ASSERT_EQ(ui.shown.size(), 1u);
    for (const std::string& part : {Msg(1874), path.string(), std::string("line 8: \"1E38\"")})
        EXPECT_NE(ui.shown[0].text.find(part), std::string::npos) << ui.shown[0].text;
    ASSERT_EQ(Scene().EntityCount(), 1);
    EXPECT_FLOAT_EQ(DxfSceneReach::Entities(Scene())[0].V_(1), 12.5f);
}

// What lies on a frozen or a switched-off layer is not drawn, and the
// opening says how much of what kind it leaves out and names the layers;
// the view is fitted to what it shows. Teaching reads the drawing again
// without them, so the switched-off arc cannot become a taught step.
TEST_F(DxfView, DrawsOnlyVisibleLayersAndNamesTheOthers) {
    DxfText d;
    d.Layer("SHOWN", 0, 7);
    d.Layer("FROZEN", 1, 7);
    d.Layer("OFF", 0, -7);
    d.layer = "SHOWN";
    d.Line(0, 0, 20, 0);
    d.Circle(10, 8, 3);
    d.layer = "FROZEN";
    d.Circle(40, 8, 3);
    d.Line(-30, 0, -10, 0);
    d.layer = "OFF";
    d.Arc(10, 8, 6, 0, 180);
    Open(d.Write("LAYERS.DXF"));
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    ASSERT_EQ(Scene().EntityCount(), 2);
    EXPECT_EQ(DxfSceneReach::Entities(Scene())[0].Type, "LI");
    EXPECT_EQ(DxfSceneReach::Entities(Scene())[1].Type, "CI");
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string& told = ui.shown[0].text;
    EXPECT_NE(told.find(Msg(1875) + "\nCIRCLE 1, LINE 1, ARC 1\n" + Msg(1876) + " FROZEN, OFF"),
              std::string::npos)
        << told;
    ExpectFitted();
    // The frozen circle's place lies outside the fitted view.
    EXPECT_GT(Scene().ToWindow(40, 8, 0).x, Surface().width());

    ChooseMenuItem(Main(), Main().MenuItem("learn"));
    ASSERT_EQ(Scene().Mode, "SimLearn");
    ASSERT_EQ(Scene().EntityCount(), 2);
    for (const drawfiles::DxfEntityRecord& e : DxfSceneReach::Entities(Scene()))
        EXPECT_NE(e.Type, "AR");
}

// A sheet as a CAD program leaves it (R12, R2000 and R2018): the part in
// model space, the sheet's frame line, a circle and its title in paper
// space, a construction circle marked invisible, an arc on a frozen layer
// named with a letter beyond ASCII. The view draws and fits the part alone;
// the opening counts what it leaves out and names the layer as it is
// written; a double-click where the paper-space circle lies teaches
// nothing, one on the part's circle teaches its step.
TEST_F(DxfTeachOnController, OnlyModelSpaceIsDrawnAndTaught) {
    Machine().SetPosition({120, 90, 30});
    AppReach::PollOnce(*application);
    const std::string sheet = "doc.layers.add('Maße').freeze()\n"
                              "msp.add_line((0, 0), (20, 0))\n"
                              "msp.add_circle((10, 8), 3)\n"
                              "msp.add_circle((40, 8), 2.75)\n"
                              "msp.add_arc((10, 8), 6, 0, 180, dxfattribs={'layer': 'Maße'})\n"
                              "psp = doc.layout('Layout1')\n"
                              "psp.add_line((0, -10), (40, -10))\n"
                              "psp.add_circle((30, 8), 3)\n"
                              "psp.add_text('PART 7')\n";
    const auto& program = AppReach::Program(*application).Program();
    auto programSize = [&] { return program.Lines().size() + program.Pending().size(); };
    for (const char* version : {"R12", "R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const std::string path = WrittenByEzdxf("SHEET.DXF", version, sheet);
        {
            // The writer keeps no visibility flag: it goes on the circle of
            // radius 2.75, before its layer, where a CAD program writes it.
            std::string text = platform::files::ReadWholeFile(path).value_or("");
            const size_t radius = text.find("\n 40\n2.75\n");
            ASSERT_NE(radius, std::string::npos);
            text.insert(text.rfind("\n  8\n", radius), "\n 60\n1");
            ASSERT_TRUE(platform::files::ReplaceFile(path, text));
        }
        ui.shown.clear();
        Open(path);
        ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
        ASSERT_EQ(Scene().EntityCount(), 2);
        EXPECT_EQ(DxfSceneReach::Entities(Scene())[0].Type, "LI");
        EXPECT_EQ(DxfSceneReach::Entities(Scene())[1].Type, "CI");
        ASSERT_EQ(ui.shown.size(), 1u);
        const std::string& told = ui.shown[0].text;
        EXPECT_EQ(told.rfind(Msg(1869) + "\n" + Msg(1897) + " LINE 1, CIRCLE 1, TEXT 1\n" +
                                 Msg(1898) + " CIRCLE 1\n" + Msg(1875) + "\nARC 1\n" + Msg(1876) +
                                 " Maße",
                             0),
                  0u)
            << told;
        // Fitted on the part's middle: x 0..20, y 0..11.
        ExpectFitted();
        EXPECT_NEAR(Scene().glCenterX, 10, 0.01);
        EXPECT_NEAR(Scene().glCenterY, 5.5, 0.01);

        ChooseMenuItem(Main(), Main().MenuItem("learn"));
        ASSERT_EQ(Scene().Mode, "SimLearn");
        ASSERT_EQ(Scene().EntityCount(), 2);
        ui.shown.clear();
        // The drawing in camera pixels: the map of millimetres to pixels
        // from the line's ends and the circle's centre.
        const drawfiles::DxfEntityRecord& l = DxfSceneReach::Entities(Scene())[0];
        const drawfiles::DxfEntityRecord& c = DxfSceneReach::Entities(Scene())[1];
        const double ax = l.V_(4) * l.V_(7) / 20, ay = l.V_(5) * l.V_(7) / 20;
        const double bx = (c.V_(1) - l.V_(1) - 10 * ax) / 8, by = (c.V_(2) - l.V_(2) - 10 * ay) / 8;
        auto pixels = [&](double x, double y) {
            return std::pair<double, double>{l.V_(1) + x * ax + y * bx, l.V_(2) + x * ay + y * by};
        };
        QuickPanelButton(33); // the circle search tool
        const int32_t measured = AppReach::Cycle(*application).Get_MeasuNo();
        const size_t steps = programSize();
        const auto [px, py] = pixels(33, 8); // on the paper-space circle
        BringToMiddle(px, py);
        DoubleClick(At(px, py));
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measured);
        EXPECT_EQ(programSize(), steps);
        EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        const auto [mx, my] = pixels(13, 8); // on the part's circle
        BringToMiddle(mx, my);
        DoubleClick(At(mx, my));
        EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measured + 1);
        const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(e.Type, "CI");
        EXPECT_NEAR(e.V1, 10, 1e-4);
        EXPECT_NEAR(e.V2, 8, 1e-4);
        EXPECT_NEAR(e.V7, 6, 1e-4);
        EXPECT_GT(programSize(), steps);

        ui.answers.push_back(platform::vbNo); // the taught program is not saved
        CloseView();
        ASSERT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    }
}

// A drawing at the far end of the stage's reach: zoom-all puts the stage,
// as the counters show it, and the view's cross on the drawing's middle to
// the hundredth of a millimetre, however far the view was dragged before.
TEST_F(DxfView, FarDrawingIsFittedOnItsMiddle) {
    DxfText d;
    // A 10 mm square with its middle at (999985.5, -999984.5).
    const double x0 = 999980.5, y0 = -999989.5;
    d.Line(x0, y0, x0 + 10, y0);
    d.Line(x0 + 10, y0, x0 + 10, y0 + 10);
    d.Line(x0 + 10, y0 + 10, x0, y0 + 10);
    d.Line(x0, y0 + 10, x0, y0);
    Open(d.Write("FARSQUARE.DXF"));
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    const double mx = x0 + 5, my = y0 + 5;
    counters::frmCounter& counter = *application->CounterWindow();
    auto expectOnTheMiddle = [&] {
        ExpectFitted();
        EXPECT_NEAR(Scene().glCenterX, mx, 0.01);
        EXPECT_NEAR(Scene().glCenterY, my, 0.01);
        AppReach::PollOnce(*application);
        EXPECT_NEAR(ShownValue(counter.DispX_Axis), mx, 0.01);
        EXPECT_NEAR(ShownValue(counter.DispY_Axis), my, 0.01);
        // The blue cross hair runs through the middle: a pixel of the view is
        // 0.02 mm or more, so a hundredth is half a pixel.
        const double perPixel = Scene().ToDrawing(1, 0, 0).x - Scene().ToDrawing(0, 0, 0).x;
        const double tol = 0.01 / perPixel;
        int blue = 0;
        for (const drawfiles::DxfSceneLine& l : Scene().SceneLines()) {
            if (!(l.B_ == 1 && l.R == 0)) continue;
            ++blue;
            const drawfiles::DxfWindowPoint a = Scene().ToWindow(l.A.x, l.A.y, 0);
            const drawfiles::DxfWindowPoint b = Scene().ToWindow(l.B.x, l.B.y, 0);
            const drawfiles::DxfWindowPoint m = Scene().ToWindow(mx, my, 0);
            if (std::abs(a.x - b.x) < 1e-6)
                EXPECT_NEAR(a.x, m.x, tol);
            else
                EXPECT_NEAR(a.y, m.y, tol);
        }
        EXPECT_EQ(blue, 2);
    };
    expectOnTheMiddle();
    ClickButton("Move");
    QTest::mousePress(&Surface(), Qt::LeftButton, {}, QPoint(20, 20));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&Surface(), QPoint(20 + 90 * i, 20 + 70 * i));
    QTest::mouseRelease(&Surface(), Qt::LeftButton, {}, QPoint(380, 300));
    ASSERT_GT(std::hypot(Scene().glCenterX - mx, Scene().glCenterY - my), 1);
    ClickButton("ZoomAll");
    expectOnTheMiddle();
}

// Teaching from the drawing: the teach switch reads the drawing in camera
// pixels and writes the lens step first; with the box, circle and arc search
// tools, a double-click on a line, a circle and an arc finishes the command
// with the drawn element (the part's truth) and teaches the tool's step.
TEST_F(DxfTeachOnController, DoubleClicksTeachToolStepsThatMeasureThePartOnTheCamera) {
    // The camera at its working height over the part when the drawing opens.
    Machine().SetPosition({120, 90, 30});
    AppReach::PollOnce(*application);
    Open(WritePartDrawing());
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    ChooseMenuItem(Main(), Main().MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    EXPECT_EQ(Scene().Mode, "SimLearn");
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("RUN_V"), "SimLearn");
    const auto& program = AppReach::Program(*application).Program();
    ASSERT_FALSE(program.Lines().empty());
    const int16_t lens = application->Parts().optics.Lens.ScaleNo, lensNo = lens;
    ASSERT_GE(lens, 1);
    EXPECT_EQ(program.Lines().back(), "#116.S " + std::to_string(lens));
    const double scale = application->Parts().optics.Lens.ScaleLength;
    ASSERT_GT(scale, 0);

    const Vec3 zero = Origin();
    const auto& part = Machine().Workpiece();
    const auto* plate = truth::BlockNamed(part, "plate");
    const auto* bore2 = truth::Bore(part, "bore2");
    const auto* boss = truth::Boss(part, "boss1");
    const imagetools::ToolSet& tools = ImageWindowOf(*application)->Tools;
    const size_t before = program.Lines().size() + program.Pending().size();

    // The line, under the box search tool.
    QuickPanelButton(31);
    {
        const drawfiles::DxfEntityRecord& e = DxfSceneReach::Entities(Scene())[kLine - 1];
        const double mx = e.V_(1) + e.V_(4) * e.V_(7) / 2, my = e.V_(2) + e.V_(5) * e.V_(7) / 2;
        BringToMiddle(mx, my);
        DoubleClick(At(mx, my));
        const kernel::ElemRecord& l = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(l.Type, "LI");
        EXPECT_NEAR(l.V2, plate->min.y - zero.y, 1e-4);
        EXPECT_NEAR(std::abs(l.V4), 1, 1e-6);
        // The box runs along the line, a band on either side of it.
        EXPECT_GT(std::hypot(tools.BoxToolX4 - tools.BoxToolX1, tools.BoxToolY4 - tools.BoxToolY1),
                  19 * scale);
    }
    // Bore 2, under the circle search tool.
    QuickPanelButton(33);
    {
        const drawfiles::DxfEntityRecord& e = DxfSceneReach::Entities(Scene())[kBore2 - 1];
        BringToMiddle(e.V_(1), e.V_(2));
        DoubleClick(At(e.V_(1) + e.V_(7) / 2, e.V_(2)));
        const kernel::ElemRecord& c = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(c.Type, "CI");
        EXPECT_NEAR(c.V1, bore2->cx - zero.x, 1e-4);
        EXPECT_NEAR(c.V2, bore2->cy - zero.y, 1e-4);
        EXPECT_NEAR(c.V7, bore2->diameter, 2e-4);
        const double r = bore2->diameter / 2 * scale;
        EXPECT_LT(tools.CircleToolR1, r - 1);
        EXPECT_GT(tools.CircleToolR2, r + 1);
    }
    // The boss's left half, under the arc search tool.
    QuickPanelButton(34);
    {
        const drawfiles::DxfEntityRecord& e = DxfSceneReach::Entities(Scene())[kBoss - 1];
        BringToMiddle(e.V_(1), e.V_(2));
        // The middle of the arc: half its sweep on from the start.
        const double a = std::atan2(e.V_(8), e.V_(7)) + e.V_(11) / 2;
        DoubleClick(At(e.V_(1) + e.V_(10) / 2 * std::cos(a), e.V_(2) + e.V_(10) / 2 * std::sin(a)));
        const kernel::ElemRecord& c = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(c.Type, "AR");
        EXPECT_NEAR(c.V1, boss->cx - zero.x, 1e-4);
        EXPECT_NEAR(c.V2, boss->cy - zero.y, 1e-4);
        EXPECT_NEAR(c.V10, boss->diameter, 2e-4);
        // The tool's angles in the picture (rows down) cover the boss's left
        // half: its middle, straight left of the centre, at pi.
        EXPECT_NEAR((tools.ArcToolA1 + tools.ArcToolA2) / 2, kPi, 1e-3);
        EXPECT_NEAR(tools.ArcToolA2 - tools.ArcToolA1, kPi, 1e-3);
    }
    // Three taught steps, each with its tool record.
    std::vector<std::string> taught(program.Lines().begin(), program.Lines().end());
    taught.insert(taught.end(), program.Pending().begin(), program.Pending().end());
    std::string all;
    for (const std::string& l : taught)
        all += l + "\n";
    EXPECT_GT(taught.size(), before + 3) << all;
    int records = 0;
    for (const std::string& l : taught) {
        if (l.rfind("[", 0) == 0) ++records;
        // The camera stays at the height it stood at: the drawing has none.
        if (l.rfind("G01", 0) == 0) {
            EXPECT_NE(l.find(" Z0030.000"), std::string::npos) << l;
        }
    }
    EXPECT_EQ(records, 3) << all;
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;

    // The window's close box ends teaching as its Stop does (the program is
    // not saved), so the teach item's caption is true again.
    ui.answers.push_back(platform::vbNo);
    auto* sub = qobject_cast<QMdiSubWindow*>(View().parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppReach::Dxf(*application).DxfSimulate());
    EXPECT_NE(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    EXPECT_EQ(Main().MenuItem("learn")->text().toStdString(), application->Parts().msg(420));

    // The taught program replayed on the camera, started away from the part:
    // its moves take the stage to each element, its tools fall on the
    // element's edge in the picture and measure the part's truth.
    const std::vector<std::string> lines = program.Lines();
    Machine().SetPosition({plate->min.x + 5, plate->min.y - 20, 30});
    OpenSaved(*application, lines, "DXFTAUGHT.REP");
    // The lens step: the operator confirms the lens it names in the list.
    {
        bool picked = false;
        OperatorSteps lens;
        lens.Then(
            "the lens step", [] { return true; },
            [&] {
                for (int i = 0; i < 5 && !picked && Replaying(*application); ++i)
                    AppReach::Program(*application).Timer1_Timer();
            });
        lens.Then(
            "lens list", [] { return ShownLensDialog() != nullptr; },
            [&] {
                optics::frmConfigScale* d = ShownLensDialog();
                d->lstMag->setCurrentRow(lensNo - 1);
                picked = true;
                QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            });
        ASSERT_TRUE(lens.Run([] { return ShownLensDialog() == nullptr; })) << lens.Waiting();
        TakeBoxes(ui);
    }
    platform::sim::SimCamera& camera = AppReach::Image(*application).Camera();
    // Pixels of the true point (x, y) where the stage now stands.
    auto pixel = [&](double x, double y) {
        return truth::PixelOf(camera, x, y, Machine().Position());
    };
    // Ticks until the run has measured one more element; false at its end.
    auto nextElement = [&] {
        const int32_t no = AppReach::Cycle(*application).Get_MeasuNo();
        for (int i = 0; i < 200 && Replaying(*application); ++i) {
            AppReach::Program(*application).Timer1_Timer();
            if (AppReach::Cycle(*application).Get_MeasuNo() > no) return true;
        }
        return false;
    };
    // A tool placed within 3 px of the true edge: the band it searches
    // (2.4 x minDis_max to each side) holds the edge with room to spare.
    constexpr double kPx = 3;
    // Lengths and places within 10 um (a twelfth of a pixel at the shipped
    // 1X scale), as the camera tools reach on the sharp part.
    constexpr double kMm = 0.010;
    const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_TRUE(nextElement()) << TakeBoxes(ui);
    {
        SCOPED_TRACE("the plate's front edge");
        ASSERT_EQ(e.Type, "LI");
        EXPECT_NEAR(e.V2, plate->min.y, kMm);
        EXPECT_NEAR(std::abs(e.V4), 1, 1e-4);
        // The box's middle line is the edge in the picture.
        for (const auto& [x, y] : {std::pair{(tools.BoxToolX1 + tools.BoxToolX2) / 2,
                                             (tools.BoxToolY1 + tools.BoxToolY2) / 2},
                                   std::pair{(tools.BoxToolX3 + tools.BoxToolX4) / 2,
                                             (tools.BoxToolY3 + tools.BoxToolY4) / 2}}) {
            double mx = 0, my = 0;
            truth::MachineOf(camera, {x, y}, Machine().Position(), mx, my);
            EXPECT_NEAR((my - plate->min.y) * std::fabs(truth::CurrentStep(camera).scaleY), 0, kPx);
        }
    }
    // A round element: the tool's centre on the true centre in the picture,
    // the measured centre and diameter (value `diameter` of the record) true.
    struct Round {
        const char* what;
        const char* type;
        const platform::sim::Vec3 truth; // centre x, y and the diameter
        const float &toolX, &toolY;
        int diameter;
    };
    const Round rounds[] = {
        {"bore 2",
         "CI",
         {bore2->cx, bore2->cy, bore2->diameter},
         tools.CircleToolCX,
         tools.CircleToolCY,
         7},
        {"the boss's left half",
         "AR",
         {boss->cx, boss->cy, boss->diameter},
         tools.ArcToolCX,
         tools.ArcToolCY,
         10},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(nextElement()) << TakeBoxes(ui);
        ASSERT_EQ(e.Type, r.type);
        const auto c = pixel(r.truth.x, r.truth.y);
        EXPECT_NEAR(r.toolX, c.u, kPx);
        EXPECT_NEAR(r.toolY, c.v, kPx);
        // Half a circle fixes its centre and diameter less well than the
        // whole rim: the frames' noise moves them up to about a fifth of a
        // pixel.
        const double mm = std::string(r.type) == "AR" ? 2.5 * kMm : kMm;
        EXPECT_NEAR(e.V1, r.truth.x, mm);
        EXPECT_NEAR(e.V2, r.truth.y, mm);
        EXPECT_NEAR(e.V(r.diameter), r.truth.z, mm);
    }
    EXPECT_TRUE(TickToEnd(*application, 50));
    EXPECT_EQ(TakeBoxes(ui), "");
}

// While teaching, a double-click on a line, circle or arc of the drawing
// without its search tool chosen on the quick panel says which tool to
// choose, and teaches nothing; with the tool chosen it teaches the step.
TEST_F(DxfTeachOnController, DoubleClickWithoutItsSearchToolSaysWhichToChoose) {
    Machine().SetPosition({120, 90, 30});
    AppReach::PollOnce(*application);
    Open(WritePartDrawing());
    ChooseMenuItem(Main(), Main().MenuItem("learn"));
    ASSERT_EQ(Scene().Mode, "SimLearn");
    const auto& program = AppReach::Program(*application).Program();
    auto taught = [&] { return program.Lines().size() + program.Pending().size(); };
    // Where a double-click meets the line and bore 2, each brought to the
    // middle of the view first.
    auto onLine = [&] {
        const drawfiles::DxfEntityRecord& e = DxfSceneReach::Entities(Scene())[kLine - 1];
        const double x = e.V_(1) + e.V_(4) * e.V_(7) / 2, y = e.V_(2) + e.V_(5) * e.V_(7) / 2;
        BringToMiddle(x, y);
        return At(x, y);
    };
    auto onBore = [&] {
        const drawfiles::DxfEntityRecord& e = DxfSceneReach::Entities(Scene())[kBore2 - 1];
        BringToMiddle(e.V_(1), e.V_(2));
        return At(e.V_(1) + e.V_(7) / 2, e.V_(2));
    };
    struct Case {
        const char* what;
        int quickKey; // 0: no tool chosen
        bool line;
        const char* tool; // the button to choose, as the panel shows it
    };
    // The first tool page's Circle is no search tool: it leaves the circle
    // untaught and the same button named.
    const Case cases[] = {
        {"a line, no tool", 0, true, "Find Box (Tool2)"},
        {"a circle, no tool", 0, false, "Find Circle (Tool2)"},
        {"a line under the circle search tool", 33, true, "Find Box (Tool2)"},
        {"a circle under the box search tool", 31, false, "Find Circle (Tool2)"},
        {"a circle under the first page's Circle", 22, false, "Find Circle (Tool2)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.quickKey) QuickPanelButton(c.quickKey);
        const QPoint at = c.line ? onLine() : onBore();
        ui.shown.clear();
        const size_t before = taught();
        DoubleClick(at);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, Msg(1878) + " " + c.tool);
        EXPECT_EQ(taught(), before);
    }
    // The button named, found by its caption on its tab and chosen: the
    // circle is taught, nothing said.
    auto* tabs = Main().findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    QPushButton* named = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Tool2")
            for (QPushButton* b : tabs->widget(i)->findChildren<QPushButton*>())
                if (b->text() == "Find Circle") named = b;
    ASSERT_NE(named, nullptr);
    QuickPanelButton(named->objectName().mid(QStringLiteral("cmdRepeat_").size()).toInt());
    const QPoint at = onBore();
    ui.shown.clear();
    const size_t before = taught();
    DoubleClick(at);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_GT(taught(), before);
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
}

namespace {

struct DxfViewOnController : MotorisedStageFixture {
    void BeforeStart() override { QuickController(); }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
        ASSERT_TRUE(AppReach::Motion(*application).ControllerOpen());
    }
};

// Stops, and the reads of the home window's switch lamps ("TS", "MT?"):
// nothing that starts a move, a jog or a controller program.
bool OnlyStopsAndReads(const std::vector<std::string>& sent) {
    for (const std::string& c : sent) {
        const bool read = c.rfind("TS", 0) == 0 || c.rfind("MT?", 0) == 0;
        if (!read && !platform::devices::MotionGatePasses(
                         true, platform::devices::MotionPath::Controller, c))
            return false;
    }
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
    ChooseFileFromMenu(main, main.MenuItem("mnuOpenDXFOn"), "L.DXF", false);
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    auto& controller = AppReach::Motion(*application).Controller();
    const Vec3 stage = Machine().Position();
    SimMotionLibReach::ClearReceived(controller);

    OpenSaved(*application,
              {"G01 X0012.500 Y0007.250 Z0003.000",
               "G03 X+0010.000, Y+0010.000, Z-0001.000 "
               "X+0012.000, Y+0010.000, Z-0001.000",
               "G13 X0020.000 Y0030.000 Z0004.000"},
              "DXF.REP");
    AppReach::Program(*application).Timer1_Timer();
    const drawfiles::DxfScene& s = AppReach::View(AppReach::Dxf(*application))->Scene();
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
    motion::frmEdgeIndex& home = AppReach::Motion(*application).HomeWindow();
    QTest::mouseClick(home.cmdGo, Qt::LeftButton);
    EXPECT_NE(TakeBoxes(ui).find(application->Parts().msg(1868)), std::string::npos);
    QTest::mouseClick(home.cmdStop, Qt::LeftButton);
    home.close();
    // A jog of the simulator's stick, pushed fully right.
    application->ShowSimulatorWindow();
    auto* stickX = SimulatorWindowOf(*application)->findChild<QSlider*>("StickX");
    ASSERT_NE(stickX, nullptr);
    QTest::keyClick(stickX, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        AppReach::Motion(*application).Timer2_Timer();
    QTest::keyClick(stickX, Qt::Key_Home);
    AppReach::Motion(*application).Timer2_Timer();
    QTest::qWait(50);

    std::string sent;
    for (const std::string& c : SimMotionLibReach::Received(controller))
        sent += c + "|";
    EXPECT_TRUE(OnlyStopsAndReads(SimMotionLibReach::Received(controller))) << sent;
    EXPECT_NEAR(Machine().Position().x, stage.x, 1e-9);
    EXPECT_NEAR(Machine().Position().y, stage.y, 1e-9);
    EXPECT_NEAR(Machine().Position().z, stage.z, 1e-9);
}

namespace {

// The serial motion box drives the stage.
struct DxfViewOnBox : MotorisedStageFixture {
    void BeforeStart() override {
        Set("SYSTEM", "LinearCard", "O");
        Set("SYSTEM", "GalilDMC", "0");
        Set("SYSTEM", "NumAxis", "3");
    }
    void SetUp() override {
        MotorisedStageFixture::SetUp();
        ShowFrame();
        AppReach::SetHandTicks(AppReach::Program(*application));
        ASSERT_NE(counters::CounterRuntimeReach::Box(AppReach::Counters(*application)), nullptr);
    }
    platform::simdevices::SerialBoxSim& Box() {
        return *counters::CounterRuntimeReach::Box(AppReach::Counters(*application));
    }
};

// The codes of the box frames in `traffic` (a frame opens with the start
// byte 17 and its code) other than stops (203, a jog key's release 195 with
// 129..136) and the counters' position requests (186, 196), which move
// nothing.
std::string BoxMoveCodes(const std::string& traffic) {
    std::string codes;
    for (size_t i = 0; i + 1 < traffic.size(); ++i) {
        if (traffic[i] != '\x11') continue;
        const int code = static_cast<unsigned char>(traffic[i + 1]);
        const bool release = code == 195 && i + 2 < traffic.size() &&
                             static_cast<unsigned char>(traffic[i + 2]) > 128;
        if (code != 203 && code != 186 && code != 196 && !release)
            codes += std::to_string(code) + " ";
    }
    return codes;
}

} // namespace

// On the serial box as on the controller: with the view open, a replay of a
// move, a touch and a point move, the box's home return and a jog from the
// quick panel send the box nothing but stops, and the stage stays put.
TEST_F(DxfViewOnBox, NothingMovesTheBoxWhileTheViewIsOpen) {
    DxfText d;
    d.Line(0, 0, 50, 0);
    std::ofstream(platform::files::ProgramFolder() / "L.DXF", std::ios::binary) << d.File();
    shell::MDIFormType& main = *application->MainWindow();
    ChooseFileFromMenu(main, main.MenuItem("mnuOpenDXFOn"), "L.DXF", false);
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    const Vec3 stage = Machine().Position();
    for (int i = 0; i < 3; ++i)
        AppReach::PollOnce(*application);
    const size_t before = platform::simdevices::SerialBoxSimReach::Received(Box()).size();

    OpenSaved(*application,
              {"G01 X0012.500 Y0007.250",
               "G03 X+0010.000, Y+0010.000, Z-0001.000 "
               "X+0012.000, Y+0010.000, Z-0001.000",
               "G13 X0020.000 Y0030.000 Z0004.000"},
              "BOX.REP");
    ASSERT_TRUE(TickToEnd(*application, 50));
    const drawfiles::DxfScene& s = AppReach::View(AppReach::Dxf(*application))->Scene();
    EXPECT_FLOAT_EQ(s.glCenterX, 20.0f);
    EXPECT_FLOAT_EQ(s.glCenterY, 30.0f);
    EXPECT_NE(TakeBoxes(ui).find(application->Parts().msg(1867)), std::string::npos);

    // The box's home return says why it does nothing, and the work system
    // set up on the drawing stays.
    AppReach::Kernel(*application).WcsOrgX = 5;
    ChooseMenuItem(main, main.MenuItem("mnuOcardHome2"));
    EXPECT_NE(TakeBoxes(ui).find(application->Parts().msg(1868)), std::string::npos);
    EXPECT_EQ(AppReach::Kernel(*application).WcsOrgX, 5);
    auto* quick = main.findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    QTest::mouseClick(quick->Option2, Qt::LeftButton);
    ASSERT_TRUE(quick->Option2->isChecked());
    auto jog = [&] {
        QTest::mousePress(quick->cmdMove[0], Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            AppReach::PollOnce(*application);
        QTest::mouseRelease(quick->cmdMove[0], Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            AppReach::PollOnce(*application);
    };
    jog();

    EXPECT_EQ(BoxMoveCodes(platform::simdevices::SerialBoxSimReach::Received(Box()).substr(before)),
              "");
    const Vec3 now = Machine().Position();
    EXPECT_NEAR(now.x, stage.x, 1e-9);
    EXPECT_NEAR(now.y, stage.y, 1e-9);
    EXPECT_NEAR(now.z, stage.z, 1e-9);

    // With the view closed the same jog reaches the box.
    auto* sub =
        qobject_cast<QMdiSubWindow*>(AppReach::View(AppReach::Dxf(*application))->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(AppReach::Dxf(*application).DxfSimulate());
    const size_t closed = platform::simdevices::SerialBoxSimReach::Received(Box()).size();
    jog();
    EXPECT_EQ(BoxMoveCodes(platform::simdevices::SerialBoxSimReach::Received(Box()).substr(closed)),
              "195 "); // the press
}

// A jog key held down when the view opens: its release still reaches the
// box and the stage stops.
TEST_F(DxfViewOnBox, AJogHeldWhenTheViewOpensStopsAtItsRelease) {
    DxfText d;
    d.Line(0, 0, 50, 0);
    std::ofstream(platform::files::ProgramFolder() / "L.DXF", std::ios::binary) << d.File();
    shell::MDIFormType& main = *application->MainWindow();
    auto* quick = main.findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    QTest::mouseClick(quick->Option2, Qt::LeftButton);
    ASSERT_TRUE(quick->Option2->isChecked());
    const Vec3 start = Machine().Position();
    QTest::mousePress(quick->cmdMove[0], Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        AppReach::PollOnce(*application);
    // The stage jogs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Machine().Position().x > start.x; }, 60000));

    ChooseFileFromMenu(main, main.MenuItem("mnuOpenDXFOn"), "L.DXF", false);
    ASSERT_TRUE(AppReach::Dxf(*application).DxfSimulate());
    QTest::mouseRelease(quick->cmdMove[0], Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        AppReach::PollOnce(*application);
    const double released = Machine().Position().x;
    QTest::qWait(100);
    EXPECT_NEAR(Machine().Position().x, released, 1e-9) << "the stage jogs on";
}
