// The 3-D view in the running program: elements measured on the simulated
// part appear with their true geometry, zoom-all fits them, the drawing style
// and the view turn through the view's toolbar and the mouse, a click picks an
// element into the armed command, and drawings go to files and come back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <fstream>

#include "AppReach.h"
#include "CanvasPixel.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "kernel/ElemRecord.h"
#include "kernel/ElementMemory.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {

struct ProgramView : ProgramFixture {
    view3d::Dx7Canvas& View() { return AppReach::View3D(*application).Window(); }
    view3d::GraphStore& Store() { return View().Scene().store; }

    // A command from the element menu, its points touched; when the wait
    // window asks for the approach point, the stage goes to `approach`.
    void Measure(const char* item, const std::vector<std::pair<Vec3, Vec3>>& touches,
                 Vec3 approach) {
        ProbeFromMenu(item, touches, approach);
    }
    // A command from the element menu measured by touches `from` -> `dir`;
    // the wait window's approach point is where the last touch started. An
    // open count is finished with the calculate button.
    void Probe(const char* item, const std::vector<std::pair<Vec3, Vec3>>& touches,
               bool finish = false) {
        ProbeFromMenu(item, touches, {}, [&] {
            if (!finish) return;
            QPushButton* calc = VemmButton(MeasuringWindowOf(*application), "cmd3dCal");
            ASSERT_TRUE(calc->isEnabled()) << item;
            QTest::mouseClick(calc, Qt::LeftButton);
        });
    }
    // Horizontal touches towards the vertical axis through (cx, cy) at height
    // z, from `far` out, at the given angles (degrees).
    static std::vector<std::pair<Vec3, Vec3>> Around(double cx, double cy, double far, double z,
                                                     std::initializer_list<double> degrees) {
        std::vector<std::pair<Vec3, Vec3>> t;
        for (double deg : degrees) {
            const double a = deg * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
            t.push_back({{cx + far * c, cy + far * s, z}, {-c, -s, 0}});
        }
        return t;
    }
    // Touches from the axis outwards (a bore).
    static std::vector<std::pair<Vec3, Vec3>> Inside(double cx, double cy, double z,
                                                     std::initializer_list<double> degrees) {
        std::vector<std::pair<Vec3, Vec3>> t;
        for (double deg : degrees) {
            const double a = deg * 3.14159265358979 / 180;
            t.push_back({{cx, cy, z}, {std::cos(a), std::sin(a), 0}});
        }
        return t;
    }
    // The record of the newest graphed element of a kind (0: none).
    int Newest(int16_t kind) {
        for (int n = view3d::kGraphElemLast; n >= 1; --n)
            if (const auto* r = Store().Rec(n); r && r->Kind == kind) return n;
        return 0;
    }
    void Click(const char* key) {
        QAction* a = View().Button(key);
        ASSERT_NE(a, nullptr) << key;
        QWidget* button = View().findChild<QToolBar*>("Toolbar1")->widgetForAction(a);
        ASSERT_TRUE(button && button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Canvas pixel of a machine point in the shown vertex space.
    QPoint Pixel(float x, float y, float z) { return CanvasPixel(View(), x, y, z); }
    // Every shown vertex of every element inside the canvas.
    void ExpectAllInside() {
        auto& s = View().Scene();
        const float W = s.view.SurfaceWidth, H = s.view.SurfaceHeight;
        for (int n = 1; n <= view3d::kGraphElemLast; ++n)
            if (const auto* r = s.store.Rec(n))
                for (int32_t i = r->FirstVertex; i < r->FirstVertex + r->VertexNum; ++i) {
                    const auto& v = s.Shown()[i];
                    float x = v.X, y = v.Y, z = v.Z;
                    s.view.ProjectPtToCanvas(x, y, z);
                    EXPECT_TRUE(x >= 0 && x <= W && y >= 0 && y <= H) << n << ": " << x << "," << y;
                }
    }
    void ChooseFile(const std::string& path) {
        AppReach::View3D(*application).ChooseFile = [path](bool) { return path; };
    }
    // The open dialog's choice, clicked when it comes up.
    void AnswerOpen(bool add) {
        QTimer::singleShot(0, [add] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<view3d::Dx7GraphType*>(w); d && d->isVisible()) {
                    QRadioButton* choice = add ? d->Option2 : d->Option1;
                    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
                    EXPECT_TRUE(choice->isChecked());
                    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no open dialog";
        });
    }
};

} // namespace

TEST_F(ProgramView, MeasuredElementsAppearFitAndArePicked) {
    // A drawing of every kind of mesh opened first; the measure number goes
    // on after its six elements.
    const std::string path = (platform::files::ProgramFolder() / "kinds.vgr").string();
    {
        std::ofstream f(path, std::ios::binary);
        f << "\"HD\",0,0,0,0,0,1,1,0,0,6,0,0\r\n";
        f << "\"PL\",-50,-20,-20,0,0,1,1,0,0,40,30,0\r\n";
        f << "\"LI\",-100,-60,-20,1,0,0,120,0,0,0,0,0\r\n";
        f << "\"SP\",-70,35,-17.5,25,0,0,0,0,0,0,0,0\r\n";
        f << "\"CY\",0,30,-30,0,0,1,16,0,10,0,0,0\r\n";
        f << "\"CO\",-30,35,-30,0,0,1,20,0.5,10,0,0,0\r\n";
        f << "\"CU\",0,0,0,0,0,0,30,0,0,0,0,0\r\n";
        for (int j = 1; j <= 30; ++j)
            f << "\"CD\"," << j - 100 << "," << (j % 7) - 70 << ",-20," << j << ",6\r\n";
    }
    ChooseFile(path);
    AnswerOpen(false);
    application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    view3d::GraphStore& st = Store();
    ASSERT_EQ(st.GraphedCount(), 6);

    // The bore's circle, measured with the probe, stored and drawn.
    const Vec3 bore{100, 80, -5};
    Measure("mPRG141",
            {{bore, {1, 0, 0}}, {bore, {0, 1, 0}}, {bore, {-1, 0, 0}}, {bore, {0, -1, 0}}}, bore);
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    ASSERT_TRUE(st.IsGraphed(7));
    const auto* ci = st.Rec(7);
    ASSERT_EQ(ci->Kind, view3d::kCI);
    for (int k = 0; k < 40; ++k) {
        const auto& v = st.VertsMC[ci->FirstVertex + k];
        EXPECT_NEAR(std::hypot(v.X - (bore.x - zero.x), -v.Y - (bore.y - zero.y)), 10, 3e-3);
    }
    kernel::ElementMemory memo;
    EXPECT_EQ(memo.Read(7)->Symbol, "CI");
    EXPECT_EQ(memo.Read(3)->Symbol, "SP");

    // Zoom-all after the command: everything on the canvas.
    ExpectAllInside();
    Click("ZoomA");
    ExpectAllInside();

    // Full shape: the surfaces as triangles (plane 2, sphere 192, cylinder
    // and cone 80 each, circle 40); outline: lines only.
    Click("Full");
    EXPECT_EQ(View().Picture().tris.size(), 2u + 192u + 80u + 80u + 40u);
    Click("Outline");
    EXPECT_TRUE(View().Picture().tris.empty());
    size_t segments = 0;
    for (int n = 1; n <= 7; ++n)
        segments += static_cast<size_t>(st.Rec(n)->SegCount);
    EXPECT_GE(View().Picture().lines.size(), segments);
    EXPECT_EQ(st.Rec(6)->SegCount, 10 * ((30 - 1) / 2)); // the shipped Bezier curves

    // A rotation drag turns the view, and the cylinder's side lines follow.
    Click("Rotate");
    const auto* cy = st.Rec(4);
    const view3d::GraphVertex sideBefore = View().Scene().Shown()[cy->SilVertex];
    QWidget* canvas = View().Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(100, 130));
    QTest::mouseMove(canvas, QPoint(140, 130));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(140, 130));
    EXPECT_NE(View().Scene().view.ViewAngleB, 180);
    const view3d::GraphVertex sideAfter = View().Scene().Shown()[cy->SilVertex];
    EXPECT_GT(std::hypot(sideAfter.X - sideBefore.X, sideAfter.Y - sideBefore.Y), 1);
    Click("ZoomA"); // back in pick mode

    // A click on the circle's rim hands it to the armed circle command.
    application->MainWindow()->MenuItem("mPRG141")->trigger();
    const int left = AppReach::Cycle(*application).Model().pnlPointCount;
    const QPoint rim = Pixel(bore.x - zero.x + 10, bore.y - zero.y, ci->D[2]);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, rim);
    EXPECT_EQ(st.SelGraphIdx, 7);
    EXPECT_EQ(AppReach::Kernel(*application).PointBuf[1].Type, "CI");
    EXPECT_NEAR(AppReach::Kernel(*application).PointBuf[1].V1, bore.x - zero.x, 3e-3);
    EXPECT_EQ(AppReach::Cycle(*application).Model().pnlPointCount, left - 1);
}

TEST_F(ProgramView, DrawingWithACurveSavedOpenedAsCoverAndAdded) {
    // A drawing file with a line and a 30-point curve, opened into the view.
    const std::string path = (platform::files::ProgramFolder() / "part.vgr").string();
    {
        std::ofstream f(path, std::ios::binary);
        f << "\"HD\",5,6,7,0,0,1,0,1,0,2,0,0\r\n";
        f << "\"LI\",0,0,0,1,0,0,50,0,0,0,0,0\r\n";
        f << "\"CU\",0,0,0,29,4,0,30,0,0,0,0,0\r\n";
        for (int j = 1; j <= 30; ++j)
            f << "\"CD\"," << j - 1 << "," << (j % 5) << ",0," << j << ",2\r\n";
    }
    ChooseFile(path);
    AnswerOpen(false);
    application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    view3d::GraphStore& st = Store();
    ASSERT_EQ(st.GraphedCount(), 2);
    EXPECT_EQ(st.Rec(2)->CurvePtCount, 30);
    EXPECT_EQ(st.GraphFileLoaded, -1);
    EXPECT_EQ(AppReach::Kernel(*application).WcsOrgX, 5);
    EXPECT_EQ(AppReach::Kernel(*application).WcsXM, 1);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 3);
    EXPECT_EQ(View().windowTitle().toStdString().rfind("Graph : ", 0), 0u);

    // Saved under a new name, a new drawing, then opened as Cover and Add.
    const std::string saved = (platform::files::ProgramFolder() / "again.vgr").string();
    ChooseFile(saved);
    application->MainWindow()->MenuItem("mnuGraphfile")->trigger();
    // Unsaved results are not kept.
    if (ResultDocumentOf(*application)->Document().plModified == -1)
        ui.answers.push_back(platform::vbNo);
    application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
    EXPECT_EQ(st.GraphedCount(), 0);
    EXPECT_EQ(st.GraphFileLoaded, 0);
    EXPECT_EQ(AppReach::Kernel(*application).WcsOrgX, 0);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 1);

    ChooseFile(saved);
    AnswerOpen(false);
    application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    ASSERT_EQ(st.GraphedCount(), 2);
    EXPECT_EQ(st.Rec(1)->Kind, view3d::kLI);
    EXPECT_EQ(st.Rec(2)->CurvePtCount, 30);
    EXPECT_EQ(st.Rec(2)->CurvePts[30].X, 29);
    EXPECT_EQ(AppReach::Kernel(*application).WcsOrgZ, 7);
    EXPECT_EQ(AppReach::Kernel(*application).WcsXM, 1);

    AnswerOpen(true);
    application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    EXPECT_EQ(st.GraphedCount(), 4);
    EXPECT_EQ(st.Rec(4)->CurvePtCount, 30);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), 5);
    kernel::ElementMemory memo;
    EXPECT_EQ(memo.Read(4)->Symbol, "CU");

    // A damaged file is refused with its box; drawing and work system stay.
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "\"HD\",1,1,1,0,0,1,1,0,0,3,0,0\r\n\"PT\",0,0,0,0,0,0,0,0,0,0,0,0\r\n";
    }
    ui.shown.clear();
    ChooseFile(path);
    AnswerOpen(false);
    application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    EXPECT_EQ(st.GraphedCount(), 4);
    EXPECT_EQ(AppReach::Kernel(*application).WcsOrgZ, 7);
    ASSERT_EQ(ui.shown.size(), 1u);

    // A coordinate-system command walks the drawing's list through the
    // element table: it ends on the added curve's row with its values, here
    // in the machine system the command returned to.
    Store().DrawD.fill(-1);
    application->MainWindow()->MenuItem("mnuPRG514")->trigger();
    EXPECT_EQ(AppReach::ElemTableRow(AppReach::View3D(*application)), 4);
    EXPECT_EQ(Store().DrawD[3], 29);
    EXPECT_EQ(Store().DrawD[4], 4);
    EXPECT_EQ(Store().DrawD[6], 30);

    // The unit switch walks it again, the values now in inches, and empties
    // the plot window.
    Store().DrawD.fill(-1);
    Store().PlotWinMaxX = 5;
    QTest::mouseClick(VemmPanel(MeasuringWindowOf(*application), "Unit"), Qt::LeftButton);
    ASSERT_EQ(AppReach::Kernel(*application).Unit, "INCH");
    EXPECT_EQ(AppReach::ElemTableRow(AppReach::View3D(*application)), 4);
    EXPECT_FLOAT_EQ(Store().DrawD[3], 29 / 25.4f);
    EXPECT_EQ(Store().PlotWinMaxX, 0);
}

TEST_F(ProgramView, ShapesAndACurveOnThePartAppearAndTwoPickedCirclesMakeAMidpoint) {
    // Unsaved results are not kept.
    if (ResultDocumentOf(*application)->Document().plModified == -1)
        ui.answers.push_back(platform::vbNo);
    application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
    view3d::GraphStore& st = Store();
    ASSERT_EQ(st.GraphedCount(), 0);
    const auto& part = Machine().Workpiece();
    const auto* bore1 = truth::Bore(part, "bore1");
    const auto* bore2 = truth::Bore(part, "bore2");
    const auto* sphere = truth::SphereNamed(part, "sphere1");
    const auto* boss = truth::Boss(part, "boss1");
    const auto* cone = truth::ConeNamed(part, "cone1");
    ASSERT_TRUE(bore1 && bore2 && sphere && boss && cone);
    const double tip = 1; // the probe tip's radius

    Probe("mPRG141", Inside(bore1->cx, bore1->cy, -5, {0, 120, 240}));
    Probe("mPRG141", Inside(bore2->cx, bore2->cy, -5, {30, 150, 270}));
    // The plate's top face and its front edge.
    Probe("mPRG131",
          {{{60, 50, 5}, {0, 0, -1}}, {{200, 50, 5}, {0, 0, -1}}, {{60, 150, 5}, {0, 0, -1}}});
    Probe("mPRG121", {{{70, 30, -10}, {0, 1, 0}}, {{140, 30, -10}, {0, 1, 0}}});
    const auto& c = sphere->centre;
    Probe("mPRG161", {{{c.x, c.y, c.z + 20}, {0, 0, -1}},
                      {{c.x - 20, c.y, c.z}, {1, 0, 0}},
                      {{c.x + 20, c.y, c.z}, {-1, 0, 0}},
                      {{c.x, c.y - 20, c.z}, {0, 1, 0}}});
    auto cyl = Around(boss->cx, boss->cy, 15, 3, {0, 90, 270});
    for (auto& t : Around(boss->cx, boss->cy, 15, 8, {0, 90, 270}))
        cyl.push_back(t);
    Probe("mPRG171", cyl);
    auto co = Around(cone->cx, cone->cy, 14, 2, {0, 90, 270});
    for (auto& t : Around(cone->cx, cone->cy, 14, 8, {0, 90, 270}))
        co.push_back(t);
    Probe("mPRG181", co);
    // A 30-point curve round bore 1's wall from the toolbar's Curve key.
    {
        shell::MDIFormType* main = application->MainWindow();
        QWidget* key =
            main->findChild<QToolBar*>("Toolbar1")->widgetForAction(main->ToolbarButton("Curve"));
        ASSERT_TRUE(key && key->isEnabled());
        QTest::mouseClick(key, Qt::LeftButton);
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "124");
        for (int k = 0; k < 30; ++k) {
            const double a = 12.0 * k * 3.14159265358979 / 180;
            const Vec3 from{bore1->cx, bore1->cy, -10};
            Touch(from, {std::cos(a), std::sin(a), 0});
            Machine().SetPosition(from);
        }
        QPushButton* calc = VemmButton(MeasuringWindowOf(*application), "cmd3dCal");
        ASSERT_TRUE(calc->isEnabled());
        QTest::mouseClick(calc, Qt::LeftButton);
    }

    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;

    // Each kind is in the view with its true geometry (program coordinates
    // are the stage's less where the load zeroed the scales).
    struct Want {
        int16_t kind;
        int count;
    };
    for (Want w :
         {Want{view3d::kCI, 2}, Want{view3d::kPL, 1}, Want{view3d::kLI, 1}, Want{view3d::kSP, 1},
          Want{view3d::kCY, 1}, Want{view3d::kCO, 1}, Want{view3d::kCU, 1}}) {
        int found = 0;
        for (int n = 1; n <= view3d::kGraphElemLast; ++n)
            if (const auto* r = st.Rec(n); r && r->Kind == w.kind) ++found;
        EXPECT_EQ(found, w.count) << kernel::ElemTypeOfKind(w.kind);
    }
    const auto* ci2 = st.Rec(Newest(view3d::kCI));
    ASSERT_NE(ci2, nullptr);
    EXPECT_NEAR(ci2->D[0], bore2->cx - zero.x, 3e-3);
    EXPECT_NEAR(ci2->D[1], bore2->cy - zero.y, 3e-3);
    EXPECT_NEAR(ci2->D[6], bore2->diameter, 3e-3);
    const auto* pl = st.Rec(Newest(view3d::kPL));
    EXPECT_NEAR(std::fabs(pl->D[5]), 1, 1e-5);
    EXPECT_NEAR(pl->D[2], 0 - zero.z, 3e-3);
    const auto* li = st.Rec(Newest(view3d::kLI));
    EXPECT_NEAR(li->D[1], truth::BlockNamed(part, "plate")->min.y - zero.y, 3e-3);
    EXPECT_NEAR(std::fabs(li->D[3]), 1, 1e-5);
    const auto* sp = st.Rec(Newest(view3d::kSP));
    EXPECT_NEAR(sp->D[0], c.x - zero.x, 3e-3);
    EXPECT_NEAR(sp->D[2], c.z - zero.z, 3e-3);
    EXPECT_NEAR(sp->D[3], sphere->diameter, 3e-3);
    const auto* cy = st.Rec(Newest(view3d::kCY));
    EXPECT_NEAR(cy->D[0], boss->cx - zero.x, 3e-3);
    EXPECT_NEAR(cy->D[6], boss->diameter, 3e-3);
    const auto* co1 = st.Rec(Newest(view3d::kCO));
    EXPECT_NEAR(co1->D[0], cone->cx - zero.x, 3e-3);
    EXPECT_NEAR(co1->D[1], cone->cy - zero.y, 3e-3);
    const auto* cu = st.Rec(Newest(view3d::kCU));
    ASSERT_EQ(cu->CurvePtCount, 30);
    for (int k = 1; k <= 30; ++k)
        EXPECT_NEAR(std::hypot(cu->CurvePts[k].X - (bore1->cx - zero.x),
                               cu->CurvePts[k].Y - (bore1->cy - zero.y)),
                    bore1->diameter / 2 - tip, 3e-3)
            << k;

    // Zoom-all fits them; full shape lights the solids, outline draws lines.
    Click("ZoomA");
    ExpectAllInside();
    Click("Full");
    EXPECT_GT(View().Picture().tris.size(), 0u);
    Click("Outline");
    EXPECT_TRUE(View().Picture().tris.empty());

    // Turning the view moves the cylinder's side lines.
    Click("Rotate");
    const view3d::GraphVertex before = View().Scene().Shown()[cy->SilVertex];
    QWidget* canvas = View().Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(100, 130));
    QTest::mouseMove(canvas, QPoint(140, 130));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(140, 130));
    const view3d::GraphVertex after = View().Scene().Shown()[cy->SilVertex];
    EXPECT_GT(std::hypot(after.X - before.X, after.Y - before.Y, after.Z - before.Z), 1);
    Click("ZoomA"); // back to pick mode, the whole drawing in view

    // The midpoint armed, the two bores picked on the canvas: the midpoint
    // of their true centres.
    application->MainWindow()->MenuItem("BISECTION")->trigger();
    const int ci1No = [&] {
        for (int n = 1; n <= view3d::kGraphElemLast; ++n)
            if (const auto* r = st.Rec(n); r && r->Kind == view3d::kCI) return n;
        return 0;
    }();
    const int ci2No = Newest(view3d::kCI);
    auto pickRim = [&](int no, const platform::sim::VCylinder* bore) {
        const QPoint rim = Pixel(static_cast<float>(bore->cx - zero.x + bore->diameter / 2),
                                 static_cast<float>(bore->cy - zero.y), st.Rec(no)->D[2]);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, rim);
    };
    pickRim(ci1No, bore1);
    EXPECT_EQ(st.SelGraphIdx, ci1No);
    EXPECT_EQ(AppReach::Kernel(*application).PointBuf[1].Type, "CI");
    EXPECT_EQ(Newest(view3d::kPT), 0);
    // The second completes the midpoint, which enters the view as a point.
    pickRim(ci2No, bore2);
    EXPECT_EQ(Newest(view3d::kPT), 9); // after the eight elements
    const kernel::ElemRecord& mid = AppReach::Kernel(*application).ElemStack[1];
    EXPECT_EQ(mid.Type, "PT");
    EXPECT_NEAR(mid.V1, (bore1->cx + bore2->cx) / 2 - zero.x, 3e-3);
    EXPECT_NEAR(mid.V2, (bore1->cy + bore2->cy) / 2 - zero.y, 3e-3);
}

// A bore probed as an operator does, four touches at 0/90/180/270 degrees
// on each of two sections 10 mm apart, the cylinder's point count set to
// eight on its output-item panel: the eight points are also the corners of a
// square prism on a cylinder lying along its diagonal, yet the measured
// cylinder is the bore, upright, and the 3-D view draws it so.
TEST_F(ProgramView, ABoreProbedInTwoSectionsOfFourStandsUpright) {
    const auto* bore = truth::Bore(Machine().Workpiece(), "bore1");
    ASSERT_NE(bore, nullptr);
    auto touches = Inside(bore->cx, bore->cy, -5, {0, 90, 180, 270});
    for (auto& t : Inside(bore->cx, bore->cy, -15, {0, 90, 180, 270}))
        touches.push_back(t);
    const int measured = AppReach::Cycle(*application).Get_MeasuNo();
    ProbeFromMenu("mPRG171", touches, {}, {}, [&] {
        QWidget* panel = Shown("frmVEMEASU");
        ASSERT_NE(panel, nullptr);
        auto key = [&](const char* name) {
            auto* b = panel->findChild<QPushButton*>(name);
            ASSERT_NE(b, nullptr) << name;
            QTest::mouseClick(b, Qt::LeftButton);
        };
        key("Command3D12"); // C
        key("Command3D2");  // 8
        key("Command1");    // OK
        ASSERT_EQ(AppReach::Kernel(*application).MeasuPtCount, 8);
    });
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    ASSERT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measured + 1);
    const auto& r = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(r.Type, "CY");
    // Upright through the bore's true centre (program coordinates are the
    // stage's less where the load zeroed the scales), its true diameter
    // with the 2 mm tip on the inside, no form error on the simulated part.
    EXPECT_NEAR(std::fabs(r.V6), 1, 1e-6);
    EXPECT_NEAR(r.V1, bore->cx - zero.x, 3e-3);
    EXPECT_NEAR(r.V2, bore->cy - zero.y, 3e-3);
    EXPECT_NEAR(r.V7, bore->diameter, 3e-3);
    EXPECT_NEAR(r.V8, 0, 3e-3);
    EXPECT_NEAR(r.V9, 10, 3e-3);
    const auto* cy = Store().Rec(Newest(view3d::kCY));
    ASSERT_NE(cy, nullptr);
    EXPECT_NEAR(cy->D[0], bore->cx - zero.x, 3e-3);
    EXPECT_NEAR(cy->D[1], bore->cy - zero.y, 3e-3);
    EXPECT_NEAR(std::fabs(cy->D[5]), 1, 1e-6);
    EXPECT_NEAR(cy->D[6], bore->diameter, 3e-3);
}

TEST_F(ProgramView, CoordinateKeysAfterACurveLeaveTheCurveAlone) {
    // A curve captured round bore 1 from the toolbar's Curve key; the
    // measuring window stays on the curve command when it is finished.
    // Unsaved results are not kept.
    if (ResultDocumentOf(*application)->Document().plModified == -1)
        ui.answers.push_back(platform::vbNo);
    application->MainWindow()->MenuItem("mnuStartDrawing")->trigger();
    view3d::GraphStore& st = Store();
    const auto* bore1 = truth::Bore(Machine().Workpiece(), "bore1");
    shell::MDIFormType* main = application->MainWindow();
    auto key = [&](const char* k) {
        return main->findChild<QToolBar*>("Toolbar1")->widgetForAction(main->ToolbarButton(k));
    };
    for (const char* coordKey : {"org", "PlanALN"}) {
        SCOPED_TRACE(coordKey);
        QTest::mouseClick(key("Curve"), Qt::LeftButton);
        for (int k = 0; k < 5; ++k) {
            const double a = 72.0 * k * 3.14159265358979 / 180;
            const Vec3 from{bore1->cx, bore1->cy, -10};
            Touch(from, {std::cos(a), std::sin(a), 0});
            Machine().SetPosition(from);
        }
        QTest::mouseClick(VemmButton(MeasuringWindowOf(*application), "cmd3dCal"), Qt::LeftButton);
        const int curve = Newest(view3d::kCU);
        ASSERT_GT(curve, 0);
        ASSERT_EQ(st.Rec(curve)->CurvePtCount, 5);
        const int graphed = st.GraphedCount();
        ui.shown.clear();

        // A coordinate key starts its command: the curve gets no further
        // point and no second curve is closed with a full count.
        QTest::mouseClick(key(coordKey), Qt::LeftButton);
        QCoreApplication::processEvents();
        for (const auto& box : ui.shown)
            ADD_FAILURE() << "box: " << box.text;
        EXPECT_EQ(Newest(view3d::kCU), curve);
        EXPECT_EQ(st.Rec(curve)->CurvePtCount, 5);
        EXPECT_EQ(st.GraphedCount(), graphed);
        EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "124");
    }
}

TEST_F(ProgramView, OpenDrawingChoosesAmongTextDrawingsFirst) {
    // The file window of Drawing > Open offers both kinds of drawing and
    // starts on the text drawings that Save writes; cancelled, nothing opens.
    QString title, filter;
    QStringList filters;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                title = d->windowTitle();
                filters = d->nameFilters();
                filter = d->selectedNameFilter();
                d->reject();
                return;
            }
        ADD_FAILURE() << "no file window";
    });
    application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    EXPECT_EQ(title.toStdString(), "Open Graph");
    EXPECT_EQ(filters, (QStringList{"VGP File (*.vgp)", "VGR File (*.vgr)"}));
    EXPECT_EQ(filter.toStdString(), "VGR File (*.vgr)");
    EXPECT_EQ(Store().GraphFileLoaded, 0);
}

// A long session's cylinders holding more vertices than the vertex space,
// then a circle measured: every element keeps its own mesh, none is rebuilt
// over another, and the new circle is shown with them.
TEST_F(ProgramView, ManyShownElementsKeepTheirMeshesWhenOneIsAdded) {
    constexpr int kFirst = 501, kCylinders = 1450; // 86 vertices each: past 120000
    view3d::GraphScene& g = View().Scene();
    for (int n = kFirst; n < kFirst + kCylinders; ++n) {
        g.store.DrawD = {static_cast<float>((n % 40) * 20),
                         static_cast<float>((n / 40) * 20),
                         -30,
                         0,
                         0,
                         1,
                         8,
                         0,
                         10,
                         0,
                         0,
                         0};
        g.builder.DrawElemByKind("CY", n);
    }
    view3d::GraphStore& st = Store();
    ASSERT_EQ(st.GraphedCount(), kCylinders);

    const Vec3 bore{100, 80, -5};
    Measure("mPRG141",
            {{bore, {1, 0, 0}}, {bore, {0, 1, 0}}, {bore, {-1, 0, 0}}, {bore, {0, -1, 0}}}, bore);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    ASSERT_EQ(st.GraphedCount(), kCylinders + 1);
    const int ci = Newest(view3d::kCI);
    ASSERT_GT(ci, 0);
    auto onRing = [&](int n, float radius) {
        const auto* r = st.Rec(n);
        const auto& v = st.VertsMC[r->FirstVertex];
        return std::fabs(std::hypot(v.X - r->D[0], -v.Y - r->D[1]) - radius) < 3e-3f;
    };
    EXPECT_TRUE(onRing(ci, 10));
    int kept = 0;
    for (int n = kFirst; n < kFirst + kCylinders; ++n)
        kept += st.IsGraphed(n) && onRing(n, 4) ? 1 : 0;
    EXPECT_EQ(kept, kCylinders);
}
