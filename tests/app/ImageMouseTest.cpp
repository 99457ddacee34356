// The mouse on the camera image of the running program, driven through the
// real windows: the quick panel's tool buttons, the status bar's reticle
// panel, the toolbar and the image itself.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <cmath>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageWindowReach.h"
#include "MenuClicks.h"
#include "MotorisedStage.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "SimCameraReach.h"
#include "SimMotionLibReach.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "counters/frmCounter.h"
#include "image/frmRotatingCross.h"
#include "imagetools/ToolFigures.h"
#include "kernel/Transforms.h"
#include "partprogram/frmVELNDATA.h"
#include "platform/profile/Profile.h"
#include "quickpanel/frmVEQUICK.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

using platform::devices::SimMotionLibReach;
using platform::sim::SimCameraReach;

namespace {

struct ImageMouse : ProgramFixture {
    // The settings a new machine starts with: the shipped lens calibration.
    void BeforeStart() override {
        std::vector<std::string> errors;
        shell::CopyShippedFiles(TAV_SETTINGS_DIR, platform::files::SystemFolder(), &errors);
        ASSERT_TRUE(errors.empty());
    }
    image::frmIMAGE& Window() { return *ImageWindowOf(*application); }
    imagetools::ToolSet& Tools() { return Window().Tools; }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
    void Show() {
        shell::MDIFormType* main = application->MainWindow();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }
    void QuickButton(int index) {
        auto* b = application->MainWindow()->findChild<QPushButton*>(
            QStringLiteral("cmdRepeat_%1").arg(index));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Drag(QPoint from, std::initializer_list<QPoint> through, QPoint to) {
        QTest::mousePress(&Window(), Qt::LeftButton, {}, from);
        for (QPoint p : through)
            QTest::mouseMove(&Window(), p);
        QTest::mouseMove(&Window(), to);
        QTest::mouseRelease(&Window(), Qt::LeftButton, {}, to);
    }
    void Hover(QPoint at) { QTest::mouseMove(&Window(), at); }
    // The shipped calibration (8 px/mm about the cross) against the camera's
    // true scale, turn and optical centre, at a click's distance from the
    // centre.
    double CalibrationBound(QPoint click) {
        const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
        const double w = std::hypot(click.x() - 320.0, click.y() - 240.0);
        return w * (std::abs(1 / 8.0 - 1 / std::abs(z.scaleX)) +
                    std::abs(1 / 8.0 - 1 / std::abs(z.scaleY)) + std::abs(z.rotation) / 8) +
               std::hypot(z.shiftX, z.shiftY) / 8 + 1e-3;
    }
    // Bore 1 under the camera and a click on its rim for each point of the
    // armed circle command: each point is the stage position under its click,
    // and the last one finishes the circle, drawn on the image.
    void ClickTheBore() {
        const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
        Machine().SetPosition({bore.cx + 0.6, bore.cy - 0.4, 30});
        const Vec3 stage = Machine().Position();
        const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
        const int points = AppReach::Kernel(*application).MeasuPtCount;
        ASSERT_GE(points, 3);
        for (int i = 0; i < points; ++i) {
            const double a = 2 * M_PI * i / points;
            const auto px = truth::PixelOf(Camera(), bore.cx + bore.diameter / 2 * std::cos(a),
                                           bore.cy + bore.diameter / 2 * std::sin(a), stage);
            const QPoint click(static_cast<int>(std::lround(px.u)),
                               static_cast<int>(std::lround(px.v)));
            QTest::mouseClick(&Window(), Qt::LeftButton, {}, click);
            double tx = 0, ty = 0;
            truth::MachineOf(Camera(),
                             {static_cast<double>(click.x()), static_cast<double>(click.y())},
                             stage, tx, ty);
            const double bound = CalibrationBound(click);
            const kernel::ElemRecord& p =
                AppReach::Kernel(*application).PointBuf[static_cast<size_t>(i + 1)];
            EXPECT_NEAR(p.V1, tx - zero.x, bound) << i;
            EXPECT_NEAR(p.V2, ty - zero.y, bound) << i;
        }
        const kernel::ElemRecord& c = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(c.Type, "CI");
        // Clicks land on whole pixels: up to 0.71 px off the rim, 0.09 mm;
        // and the calibration's error across the bore's 80 px.
        const double tol =
            0.71 / 8 +
            80 * (std::abs(1 / 8.0 - 1 / std::abs(z.scaleX)) + std::abs(z.rotation) / 8) +
            std::hypot(z.shiftX, z.shiftY) / 8;
        EXPECT_NEAR(c.V1, bore.cx - zero.x, tol);
        EXPECT_NEAR(c.V2, bore.cy - zero.y, tol);
        EXPECT_NEAR(c.V7, bore.diameter, 2 * tol);
        ASSERT_EQ(Window().EditEleArray.size(), 1u);
        EXPECT_EQ(Window().EditEleArray[0].kind, 3);
        // Drawn at the lens's overall pixels per mm.
        EXPECT_NEAR(Window().EditEleArray[0].v[2],
                    c.V7 / 2 * application->Parts().optics.Lens.ScaleLength, 1e-3);
    }
};

} // namespace

TEST_F(ImageMouse, ToolsAreDrawnPickedAndShowTheirGrabPointers) {
    Show();
    QuickButton(30); // the line tool
    ASSERT_EQ(Tools().plIsDrawElement, 1);
    Drag({100, 100}, {{130, 110}, {170, 130}}, {200, 150});
    EXPECT_EQ(Tools().LineToolState, 0);
    EXPECT_EQ(Tools().LineToolX1, 100);
    EXPECT_EQ(Tools().LineToolY2, 150);
    EXPECT_EQ(Tools().SelToolKind, 1);
    EXPECT_EQ(Tools().plIsDrawElement, 0);

    // Over its end, its body and beside it.
    Hover({205, 153});
    EXPECT_EQ(Tools().ScreenMousePointer, imagetools::kPointerCross);
    EXPECT_EQ(Window().cursor().shape(), Qt::CrossCursor);
    Hover({150, 126});
    EXPECT_EQ(Tools().ScreenMousePointer, imagetools::kPointerMove);
    EXPECT_EQ(Window().cursor().shape(), Qt::SizeAllCursor);
    Hover({400, 400});
    EXPECT_EQ(Window().cursor().shape(), Qt::ArrowCursor);

    // A click beside it takes its handles off; a click on it picks it again.
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_EQ(Tools().SelToolKind, -1);
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(150, 125));
    EXPECT_EQ(Tools().SelToolKind, 1);

    // The parallel: a click, a move without the button and a drag.
    QuickButton(41);
    ASSERT_EQ(Tools().plIsDrawElement, 6);
    EXPECT_EQ(Tools().LineToolState, -1); // a tool command takes the tools off
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(300, 300));
    Hover({350, 300});
    Hover({400, 300});
    Drag({400, 300}, {{405, 330}}, {410, 380});
    EXPECT_EQ(Tools().ParaToolState, 0);
    EXPECT_EQ(Tools().SelToolKind, 6);
    Hover({300, 300}); // a corner
    EXPECT_EQ(Tools().ScreenMousePointer, imagetools::kPointerCross);
    Hover({350, 302}); // the base side: a sizing arrow across it
    EXPECT_EQ(Tools().ScreenMousePointer, imagetools::kPointerSizeNS);
    EXPECT_EQ(Window().cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(ImageMouse, PointsByClickMeasureTheBoreAndTheFinishedCircleIsDrawn) {
    Show();
    shell::MDIFormType* main = application->MainWindow();
    // The reticle panel: a circle reticle, clicks on the image take points.
    QLabel* select = main->StatusPanelLabel(AppReach::StatusBar(*application).IndexOf("Select_P"));
    ASSERT_NE(select, nullptr);
    QTest::mouseClick(select, Qt::LeftButton);
    ASSERT_EQ(ImageWindowReach::MeasureMode(Window()), 1011);
    auto* bar = main->findChild<QToolBar*>("Toolbar1");
    QAction* circle = bar->findChild<QAction*>("Circle");
    ASSERT_NE(circle, nullptr);
    QTest::mouseClick(bar->widgetForAction(circle), Qt::LeftButton);
    ASSERT_EQ(application->State().AutoToolKind, 15);
    ClickTheBore();
}

// The circle command from the element menu, the reticle a plain cross and no
// image tool armed: the clicks on the image are its points.
TEST_F(ImageMouse, CircleFromTheElementMenuTakesItsPointsFromClicks) {
    Show();
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mPRG141"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "141");
    ASSERT_EQ(application->State().AutoToolKind, 0);
    ClickTheBore();
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
}

// The point tool clicked on the plate's edge without a drag: the point of the
// element menu's point command is the clicked one; a drag would lay a scan
// line, so the tool stays armed.
TEST_F(ImageMouse, PointToolClickedWithoutADragTakesTheClickedPoint) {
    Show();
    shell::MDIFormType* main = application->MainWindow();
    ChooseMenuItem(*main, main->MenuItem("mPRG111"));
    QuickButton(30);
    ASSERT_EQ(Tools().plIsDrawElement, 1);
    Machine().SetPosition({50.2, 100, 30});
    const Vec3 stage = Machine().Position();
    const auto px = truth::PixelOf(Camera(), 50, 100, stage);
    const QPoint click(static_cast<int>(std::lround(px.u)), static_cast<int>(std::lround(px.v)));
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, click);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(e.Type, "PT");
    double tx = 0, ty = 0;
    truth::MachineOf(Camera(), {static_cast<double>(click.x()), static_cast<double>(click.y())},
                     stage, tx, ty);
    const double bound = CalibrationBound(click);
    EXPECT_NEAR(e.V1, tx - zero.x, bound);
    EXPECT_NEAR(e.V2, ty - zero.y, bound);
    EXPECT_EQ(Tools().LineToolState, -1); // no line tool of no length
    EXPECT_EQ(Tools().plIsDrawElement, 1);
}

// Far out of focus the picture takes a wide blur: it is made once while the
// stage stands, and its frame is kept through the video periods, however
// often the window paints and however the mouse clicks on it.
TEST_F(ImageMouse, DefocusedPictureIsBlurredOnceWhileTheStageStands) {
    Show();
    Machine().SetPosition({100, 80, Camera().focusZ - 10});
    Window().repaint();
    const uint64_t pictures = SimCameraReach::PictureRenderCount(Camera());
    const uint64_t frames = SimCameraReach::RenderCount(Camera());
    for (int i = 0; i < 3; ++i) {
        const uint64_t period = SimCameraReach::FrameIndex(Camera());
        QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(300 + 10 * i, 200));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Window().repaint();
                return SimCameraReach::FrameIndex(Camera()) != period;
            },
            60000));
    }
    EXPECT_EQ(SimCameraReach::PictureRenderCount(Camera()), pictures);
    EXPECT_EQ(SimCameraReach::RenderCount(Camera()), frames);
    // A move of the stage makes the picture again.
    Machine().SetPosition({100.5, 80, Camera().focusZ - 10});
    Window().repaint();
    EXPECT_EQ(SimCameraReach::PictureRenderCount(Camera()), pictures + 1);
}

// A double click on the picture does what the quick panel's run button would
// (one pass of the armed tools) or, with that button off, what its calculate
// button would.
TEST_F(ImageMouse, DoubleClickRunsOrCalculatesTheTools) {
    Show();
    Machine().SetPosition({50.2, 100, 30});
    const Vec3 stage = Machine().Position();
    auto pixel = [&](double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, stage);
        return QPoint(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v)));
    };
    const double bound = 0.0125 + CalibrationBound(QPoint(320, 240) + QPoint(20, 0));
    auto* run = application->MainWindow()->findChild<QPushButton*>("cmdRepeat_36");
    // The box of several passes keeps the run button: each double click
    // takes a pass along the plate's edge, the calculate button the line.
    QuickButton(21);
    Drag(pixel(50, 98), {pixel(50, 100)}, pixel(50, 102));
    ASSERT_EQ(Tools().BoxToolState, 0);
    ASSERT_TRUE(run->isEnabled());
    QTest::mouseDClick(&Window(), Qt::LeftButton, {}, QPoint(600, 40));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, QPoint(600, 40));
    const int16_t passes = AppReach::AutoTools(*application).GroupCount();
    EXPECT_GT(passes, 0);
    EXPECT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "");
    QTest::mouseDClick(&Window(), Qt::LeftButton, {}, QPoint(600, 40));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, QPoint(600, 40));
    EXPECT_EQ(AppReach::AutoTools(*application).GroupCount(), 2 * passes);
    QuickButton(37);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "LI");
    EXPECT_NEAR(AppReach::Kernel(*application).ElemStack[1].V1, 50 - zero.x, bound);

    // The point tool takes the run button away: a double click calculates.
    ChooseMenuItem(*application->MainWindow(), application->MainWindow()->MenuItem("mPRG111"));
    QuickButton(30);
    ASSERT_FALSE(run->isEnabled());
    Drag(pixel(49.5, 100), {pixel(50, 100)}, pixel(50.5, 100));
    ASSERT_EQ(Tools().LineToolState, 0);
    QTest::mouseDClick(&Window(), Qt::LeftButton, {}, QPoint(600, 40));
    QTest::mouseRelease(&Window(), Qt::LeftButton, {}, QPoint(600, 40));
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(e.Type, "PT");
    EXPECT_NEAR(e.V1, 50 - zero.x, bound);
    EXPECT_NEAR(e.V2, 100 - zero.y, bound);
}

namespace {

// The cross-line popup that a right press on the picture puts up.
QMenu* CrossLinePopup() {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return m && m->isVisible() && m->objectName() == "mnuCrossLine" ? m : nullptr;
}

QAction* PopupItem(QMenu* m, const char* name) {
    for (QAction* a : m->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

} // namespace

// A right press on the picture puts up the cross-line popup. "Rotating
// crossline" opens the rotation dialog: OK turns the cross and the work axes,
// and the 3-D view's points are shown in the turned axes; the arrow keys turn
// the cross too and write their angle into the dialog. "Color" takes the
// reticle's colour from the colour dialog and keeps it in the settings.
TEST_F(ImageMouse, CrossLinePopupTurnsAndColoursTheCross) {
    Show();
    // A point measured by a click, so that the 3-D view holds a vertex off
    // the work origin.
    shell::MDIFormType* main = application->MainWindow();
    ChooseMenuItem(*main, main->MenuItem("mPRG111"));
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(420, 300));
    ASSERT_EQ(AppReach::Kernel(*application).ElemStack[1].Type, "PT");
    view3d::GraphStore& store = AppReach::View3D(*application).Window().Scene().store;
    ASSERT_GT(store.VertexCount, 0);

    auto rightPress = [&](QPoint at) {
        UserHover(&Window(), at);
        QTest::mousePress(&Window(), Qt::RightButton, {}, at);
        QTest::mouseRelease(&Window(), Qt::RightButton, {}, at);
    };
    auto choose = [&](OperatorSteps& steps, const char* item) -> OperatorSteps& {
        return steps.Then(
            "the popup", [] { return CrossLinePopup() != nullptr; },
            [item] {
                QMenu* m = CrossLinePopup();
                QAction* a = PopupItem(m, item);
                ASSERT_NE(a, nullptr) << item;
                QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
            });
    };

    // Turned by 10 degrees from the dialog.
    rightPress({200, 150});
    ASSERT_TRUE(QTest::qWaitFor([] { return CrossLinePopup() != nullptr; }, 60000));
    EXPECT_EQ(PopupItem(CrossLinePopup(), "mnuCrossLineColor")->text(), "Color");
    EXPECT_EQ(PopupItem(CrossLinePopup(), "mnuRotateAngel")->text(), "Rotating crossline");
    {
        OperatorSteps steps;
        choose(steps, "mnuRotateAngel")
            .Then(
                "the rotation dialog", [] { return Shown("frmRotatingCross") != nullptr; },
                [] {
                    auto* d = static_cast<image::frmRotatingCross*>(Shown("frmRotatingCross"));
                    Type(d->Text1, "-10");
                    Click(d->OKButton);
                });
        ASSERT_TRUE(steps.Run([] { return Shown("frmRotatingCross") == nullptr; }))
            << steps.Waiting();
    }
    const double turn = 10 * 3.14159265358979 / 180;
    EXPECT_NEAR(Window().CrossAngle, turn, 1e-6);
    const kernel::KernelState& k = AppReach::Kernel(*application);
    EXPECT_NEAR(k.WcsXL, std::cos(turn), 1e-5);
    EXPECT_NEAR(std::abs(k.WcsXM), std::sin(turn), 1e-5);
    EXPECT_TRUE(application->CounterWindow()->OptWCS->isChecked());
    // Every vertex of the 3-D view in the turned work axes.
    auto viewInWorkAxes = [&] {
        for (int32_t i = 1; i <= store.VertexCount; ++i) {
            const view3d::GraphVertex& m = store.VertsMC[static_cast<size_t>(i)];
            float x = m.X, y = -m.Y, z = m.Z;
            kernel::MachToWorkPoint(AppReach::Kernel(*application), x, y, z);
            EXPECT_NEAR(store.VertsWC[static_cast<size_t>(i)].X, x, 1e-3) << i;
            EXPECT_NEAR(store.VertsWC[static_cast<size_t>(i)].Y, -y, 1e-3) << i;
        }
    };
    viewInWorkAxes();

    // The down arrow on the picture turns on to the limit; the dialog shows
    // its angle and its Cancel keeps it.
    Window().setFocus();
    for (int i = 0; i < 320; ++i)
        QTest::keyClick(&Window(), Qt::Key_Down);
    EXPECT_FLOAT_EQ(Window().CrossAngle, 1.565f);
    viewInWorkAxes();
    rightPress({300, 200});
    {
        OperatorSteps steps;
        choose(steps, "mnuRotateAngel")
            .Then(
                "the rotation dialog", [] { return Shown("frmRotatingCross") != nullptr; },
                [] {
                    auto* d = static_cast<image::frmRotatingCross*>(Shown("frmRotatingCross"));
                    EXPECT_EQ(d->Text1->text(), "-89.67");
                    Click(d->CancelButton);
                });
        ASSERT_TRUE(steps.Run([] { return Shown("frmRotatingCross") == nullptr; }))
            << steps.Waiting();
    }
    EXPECT_FLOAT_EQ(Window().CrossAngle, 1.565f);

    // A red reticle from the colour dialog.
    rightPress({300, 200});
    {
        OperatorSteps steps;
        choose(steps, "mnuCrossLineColor")
            .Then(
                "the colour dialog", [] { return Shown("CMDialog1") != nullptr; },
                [] {
                    auto* d = static_cast<QColorDialog*>(Shown("CMDialog1"));
                    d->setCurrentColor(QColor(255, 0, 0));
                    auto* box = d->findChild<QDialogButtonBox*>();
                    ASSERT_NE(box, nullptr);
                    Click(box->button(QDialogButtonBox::Ok));
                });
        ASSERT_TRUE(steps.Run([] { return Shown("CMDialog1") == nullptr; })) << steps.Waiting();
    }
    EXPECT_EQ(Window().Reticle.Line1.BorderColor, 255);
    EXPECT_EQ(platform::profile::GetPrivateProfileString("SYSTEM", "CroseLineColor", "", 256,
                                                         Window().IniFileName),
              "255");
}

// The rotation dialog from the cross-line popup: OK with the angle box as
// it was turns nothing (after an arrow step the box shows only two
// decimals), so the counters read the same point to the last digit; 30
// degrees typed from the untouched work system turn the machine point
// (10, 0) to (8.660, -5.000) in the counter window.
TEST_F(ImageMouse, RotationOkTurnsTheCountersOnlyByTheTypedAngle) {
    Show();
    counters::frmCounter* counter = application->CounterWindow();
    auto reading = [&] {
        AppReach::PollOnce(*application);
        return std::pair{counter->DispX_Axis->text().trimmed().toStdString(),
                         counter->DispY_Axis->text().trimmed().toStdString()};
    };
    const kernel::KernelState& k = AppReach::Kernel(*application);
    ASSERT_EQ(k.WcsXL, 1);
    ASSERT_EQ(k.WcsXM, 0);
    ASSERT_EQ(k.WcsOrgX, 0);
    ASSERT_EQ(k.WcsOrgY, 0);
    // The stage where the counters read the machine point (10, 0).
    const auto first = reading();
    platform::sim::Vec3 at = Machine().Position();
    at.x += 10 - std::stod(first.first);
    at.y -= std::stod(first.second);
    Machine().SetPosition(at);
    const auto onTen = reading();
    ASSERT_NEAR(std::stod(onTen.first), 10, 1e-9) << onTen.first;
    ASSERT_NEAR(std::stod(onTen.second), 0, 1e-9) << onTen.second;

    auto rotate = [&](const char* typed) {
        UserHover(&Window(), {200, 150});
        QTest::mousePress(&Window(), Qt::RightButton, {}, {200, 150});
        QTest::mouseRelease(&Window(), Qt::RightButton, {}, {200, 150});
        OperatorSteps steps;
        steps
            .Then(
                "the popup", [] { return CrossLinePopup() != nullptr; },
                [] {
                    QMenu* m = CrossLinePopup();
                    QTest::mouseClick(m, Qt::LeftButton, {},
                                      m->actionGeometry(PopupItem(m, "mnuRotateAngel")).center());
                })
            .Then(
                "the rotation dialog", [] { return Shown("frmRotatingCross") != nullptr; },
                [typed] {
                    auto* d = static_cast<image::frmRotatingCross*>(Shown("frmRotatingCross"));
                    if (typed) Type(d->Text1, typed);
                    Click(d->OKButton);
                });
        ASSERT_TRUE(steps.Run([] { return Shown("frmRotatingCross") == nullptr; }))
            << steps.Waiting();
    };

    // One arrow step, then OK on the box as the step wrote it.
    Window().setFocus();
    QTest::keyClick(&Window(), Qt::Key_Down);
    const float stepped = Window().CrossAngle;
    const auto afterStep = reading();
    const float xl = k.WcsXL, xm = k.WcsXM;
    rotate(nullptr);
    EXPECT_EQ(Window().CrossAngle, stepped);
    EXPECT_EQ(k.WcsXL, xl);
    EXPECT_EQ(k.WcsXM, xm);
    EXPECT_EQ(reading(), afterStep);

    // Back to the untouched work system by the arrow, then 30 degrees.
    QTest::keyClick(&Window(), Qt::Key_Up);
    ASSERT_NEAR(Window().CrossAngle, 0, 1e-7);
    ASSERT_NEAR(k.WcsXL, 1, 1e-7);
    ASSERT_NEAR(k.WcsXM, 0, 1e-6);
    rotate("30");
    EXPECT_TRUE(counter->OptWCS->isChecked());
    const auto turned = reading();
    EXPECT_NEAR(std::stod(turned.first), 8.660, 1e-3) << turned.first;
    EXPECT_NEAR(std::stod(turned.second), -5.000, 1e-3) << turned.second;
    EXPECT_EQ(turned.first.substr(0, 5), "8.660");
    EXPECT_EQ(turned.second.substr(0, 6), "-5.000");
}

namespace {

// Pixels of the image window's overlay that differ from the tool of `kind`
// (with its handles when `handles`) drawn afresh on an empty picture.
int Leftover(image::frmIMAGE& w, int16_t kind, bool handles) {
    QImage img(ImageWindowReach::Overlay(w).size(), QImage::Format_RGB32);
    const imagetools::DrawSurface& window = w.DrawSurface();
    imagetools::DrawSurface f(&img); // the window's pen and picture
    f.ForeColor = window.ForeColor, f.BackColor = window.BackColor;
    f.DrawMode = window.DrawMode, f.DrawWidth = window.DrawWidth, f.DrawStyle = window.DrawStyle;
    f.Picture = window.Picture;
    f.Cls();
    imagetools::ToolSet copy = w.Tools;
    imagetools::ShapePoints pts{};
    imagetools::DrawToolFigure(copy, f, kind, pts);
    if (handles) imagetools::DrawPointOfSelElem(copy, f, kind);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += ImageWindowReach::Overlay(w).pixel(x, y) != img.pixel(x, y);
    return n;
}

} // namespace

// Each tool of the quick panel drawn as an operator draws it: a drag; a
// click, a move and a drag for the arc by its centre, the parallel and the
// field; three clicks for the arc through three points. The picture then
// holds exactly the committed tool with its handles; the pointer over the
// tool shows a grab; a click beside it takes the handles off and a click on
// it picks it again.
TEST_F(ImageMouse, EveryKindIsDrawnCommittedWithItsHandlesAndPicked) {
    Show();
    struct Case {
        const char* what;
        int button;
        int16_t selected;
        std::vector<QPoint> clicks, hovers; // before the drag
        std::vector<QPoint> drag;           // press, moves, release; empty: none
        QPoint grab;                        // where the pointer shows a grab
        QPoint pick;                        // where a click picks it
    };
    const Case cases[] = {
        {"line", 30, 1, {}, {}, {{100, 100}, {180, 140}, {300, 200}}, {100, 100}, {200, 150}},
        {"box", 20, 2, {}, {}, {{200, 150}, {250, 180}, {300, 210}}, {200, 150}, {200, 150}},
        // The drawn circle is the outer ring (about (250, 180), 58 px; the
        // inner ring 29 px): grabbed on the ring where the drag began, picked
        // by a click between the rings.
        {"circle", 22, 3, {}, {}, {{200, 150}, {250, 180}, {300, 210}}, {200, 150}, {210, 180}},
        {"arc", 23, 4, {}, {}, {{200, 150}, {250, 180}, {300, 210}}, {300, 210}, {290, 180}},
        {"double rectangle",
         42,
         8,
         {},
         {},
         {{200, 150}, {250, 180}, {300, 210}},
         {200, 150},
         {200, 150}},
        {"arc by centre",
         27,
         5,
         {{320, 240}},
         {{330, 250}},
         {{370, 240}, {360, 200}, {320, 180}},
         {370, 240},
         {359, 201}},
        {"parallel",
         41,
         6,
         {{100, 300}},
         {{150, 310}, {200, 300}},
         {{200, 300}, {205, 340}, {210, 380}},
         {100, 300},
         {100, 300}},
        {"field",
         43,
         7,
         {{300, 300}},
         {{310, 280}, {300, 260}},
         {{300, 260}, {380, 300}, {420, 310}},
         {300, 300},
         {300, 300}},
        {"arc through three points",
         26,
         5,
         {{100, 200}, {200, 100}, {300, 200}},
         {},
         {},
         {100, 200},
         {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuickButton(c.button);
        ASSERT_GT(Tools().plIsDrawElement, 0);
        for (QPoint p : c.clicks)
            QTest::mouseClick(&Window(), Qt::LeftButton, {}, p);
        for (QPoint p : c.hovers)
            Hover(p);
        if (!c.drag.empty()) {
            QTest::mousePress(&Window(), Qt::LeftButton, {}, c.drag.front());
            for (QPoint p : c.drag)
                QTest::mouseMove(&Window(), p);
            QTest::mouseRelease(&Window(), Qt::LeftButton, {}, c.drag.back());
        }
        EXPECT_EQ(Tools().plIsDrawElement, 0);
        ASSERT_EQ(Tools().SelToolKind, c.selected);
        EXPECT_EQ(*Tools().State(c.selected), 0);
        EXPECT_EQ(Leftover(Window(), c.selected, true), 0);

        // Beside it the arrow, over it a grab.
        Hover({630, 470});
        EXPECT_EQ(Window().cursor().shape(), Qt::ArrowCursor);
        Hover(c.grab);
        EXPECT_NE(Tools().ScreenMousePointer, imagetools::kPointerArrow);
        EXPECT_NE(Window().cursor().shape(), Qt::ArrowCursor);
        Hover({630, 470});
        QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(630, 470));
        EXPECT_EQ(Tools().SelToolKind, -1);
        EXPECT_EQ(Leftover(Window(), c.selected, false), 0); // the figure alone
        Hover(c.pick);
        QTest::mouseClick(&Window(), Qt::LeftButton, {}, c.pick);
        EXPECT_EQ(Tools().SelToolKind, c.selected);
        EXPECT_EQ(Leftover(Window(), c.selected, true), 0);
    }
}

// Teaching, a point of the point command taken by a click on the picture:
// the taught steps hold the point's stage line and its point record, at the
// point the click measured.
TEST_F(ImageMouse, PointByClickWhileTeachingAddsItsLearnLines) {
    Show();
    shell::MDIFormType* main = application->MainWindow();
    ChooseMenuItem(*main, main->MenuItem("learn"));
    ASSERT_EQ(AppReach::StatusBar(*application).GetRunMode(), shell::RunMode::Teaching);
    ChooseMenuItem(*main, main->MenuItem("mPRG111"));
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(420, 300));
    const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(e.Type, "PT");
    const std::vector<std::string>& lines = AppReach::Program(*application).Program().Lines();
    // The stage line (RepeatMode 1 of the shipped settings) and the point
    // record, at the point the click measured (work coordinates).
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%.3f", static_cast<double>(e.V1));
    std::snprintf(y, sizeof y, "%.3f", static_cast<double>(e.V2));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 1], std::string("[PT ") + x + " " + y + " 10.000 0]");
    EXPECT_EQ(lines[lines.size() - 2].rfind("R01 X", 0), 0u) << lines[lines.size() - 2];
    EXPECT_NE(lines[lines.size() - 2].find(" R0010.000"), std::string::npos);
}

namespace {

struct ImageJog : MotorisedStageFixture {
    void BeforeStart() override { QuickController(); }
    bool Received(const std::string& c) {
        for (const auto& r :
             SimMotionLibReach::Received(AppReach::Motion(*application).Controller()))
            if (r == c) return true;
        return false;
    }
};

} // namespace

// With the quick panel's jog box and both axis boxes ticked on the motion
// controller, a drag on the picture jogs the stage: each move sends the jog
// speeds of its distance from the press and shows the direction as the
// pointer; the release stops the axes.
TEST_F(ImageJog, DragSendsTheJogWithDirectionPointersAndTheReleaseStops) {
    ShowFrame();
    image::frmIMAGE* image = ImageWindowOf(*application);
    ASSERT_NE(image, nullptr);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(image->parentWidget())) sub->showNormal();
    auto* quick = application->MainWindow()->findChild<quickpanel::frmVEQUICK*>();
    ASSERT_NE(quick, nullptr);
    for (QCheckBox* c : {quick->MouseMoveCheck, quick->XCheck, quick->YCheck}) {
        ASSERT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        if (!c->isChecked()) UserClick(c, QPoint(6, c->height() / 2)); // on its box
        ASSERT_TRUE(c->isChecked());
    }
    const std::array<int32_t, 3> max = image->Host()->MaxJoyStickSpeed();
    const std::array<int16_t, 3> sign = image->Host()->MouseMoveDirect();
    auto speed = [](int16_t s, double f, int32_t m) {
        return std::to_string(std::lround(s * f * m));
    };
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(320, 240));
    EXPECT_EQ(image->CustomCursor, "im_panhv.cur");
    EXPECT_EQ(image->cursor().shape(), Qt::BitmapCursor);
    struct Step {
        QPoint to;
        const char* cursor;
        double fx, fy;
    } steps[] = {
        {{402, 240}, "im_pane.cur", 82 / 640.0, 0},
        {{320, 150}, "im_pann.cur", 0, 90 / 480.0},
        {{200, 330}, "im_panSW.cur", -120 / 640.0, -90 / 480.0},
    };
    for (const Step& s : steps) {
        SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
        QTest::mouseMove(image, s.to);
        EXPECT_EQ(image->CustomCursor, s.cursor);
        EXPECT_TRUE(Received("JG" + speed(sign[0], s.fx, max[0]) + "," +
                             speed(sign[1], s.fy, max[1]) + ",0,0"))
            << s.cursor;
        EXPECT_TRUE(Received("BGXY")) << s.cursor;
    }
    SimMotionLibReach::ClearReceived(AppReach::Motion(*application).Controller());
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(200, 330));
    EXPECT_TRUE(Received("STXYZ"));
    EXPECT_NE(image->cursor().shape(), Qt::BitmapCursor);
}
