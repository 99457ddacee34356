// A curve captured on the simulated part in the running program, kept in a
// drawing file: saved, a new drawing started, the file opened as Cover and
// then added, the curve's points and the work system back each time; a
// curve point taken back while a drawing is open; and curve points by angle
// (the Element menu's "Curve Point") on the reopened drawing's curve, each
// on the bore's true wall.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "WindowHand.h"
#include "constructions/CurveCapture.h"
#include "kernel/ElementMemory.h"
#include "kernel/KernelState.h"
#include "platform/basic/Pi.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {
using platform::basic::kPi;

struct CurveDrawing : ProgramFixture {
    const platform::sim::VCylinder* bore = nullptr;
    std::string path;

    // Curves of straight chords, whose side offsets stand at right angles to
    // the curve at its points.
    void BeforeStart() override {
        platform::profile::WritePrivateProfileString("SYSTEM", "CurveType", "0", "Tav25D.INI");
    }
    void SetUp() override {
        ProgramFixture::SetUp();
        bore = truth::Bore(Machine().Workpiece(), "bore1");
        ASSERT_NE(bore, nullptr);
        path = (platform::files::ProgramFolder() / "curve.vgr").string();
        AppReach::Cycle(*application).State().ProbeDia = 2;
    }
    view3d::GraphStore& Store() { return AppReach::View3D(*application).Window().Scene().store; }
    kernel::KernelState& Ks() { return AppReach::Kernel(*application); }
    measuring::frmVEMM* Vemm() { return MeasuringWindowOf(*application); }
    void PressKey(const std::string& key) {
        shell::MDIFormType* main = application->MainWindow();
        QWidget* button =
            main->findChild<QToolBar*>("Toolbar1")->widgetForAction(main->ToolbarButton(key));
        Click(button);
    }
    void Press(QPushButton* button) {
        Click(button);
        QCoreApplication::processEvents();
    }
    // A touch from the bore's axis outwards at `deg` degrees, at Z -5.
    void TouchWall(double deg) {
        const double a = deg * kPi / 180;
        const Vec3 from{bore->cx, bore->cy, -5};
        Touch(from, {std::cos(a), std::sin(a), 0});
        Machine().SetPosition(from);
    }
    // The curve key, touches at the angles, the calculate button.
    void CaptureCurve(const std::vector<double>& degrees) {
        PressKey("Curve");
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "124");
        for (double d : degrees)
            TouchWall(d);
        Press(VemmButton(Vemm(), "cmd3dCal"));
    }
    // Thirty points clockwise round the wall, from 0 degrees.
    static std::vector<double> Clockwise() {
        std::vector<double> d;
        for (int k = 0; k < 30; ++k)
            d.push_back(-12.0 * k);
        return d;
    }
    // The circle command on the bore, the wait window answered at the axis.
    void CircleOnTheBore() {
        application->MainWindow()->MenuItem("mPRG141")->trigger();
        QTimer hand;
        hand.setInterval(1);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            if (QWidget* w = Shown("frmVEDUMMY")) {
                Machine().SetPosition({bore->cx, bore->cy, -5});
                AppReach::PollOnce(*application);
                w->findChild<QPushButton*>("Command3D2")->click();
            }
        });
        hand.start();
        for (double d : {30.0, 150.0, 270.0})
            TouchWall(d);
        ASSERT_EQ(Ks().ElemStack[1].Type, "CI");
    }
    // The circle on the bore, then the origin button: the work origin at its
    // centre.
    void OriginOnTheBore() {
        CircleOnTheBore();
        Click(Vemm()->findChild<QPushButton*>("Command3D6"));
    }
    void ChooseFile() {
        AppReach::View3D(*application).ChooseFile = [this](bool) { return path; };
    }
    // The open dialog's choice, clicked when it comes up.
    void Open(bool add) {
        ChooseFile();
        QTimer::singleShot(0, [add] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<view3d::Dx7GraphType*>(w); d && d->isVisible()) {
                    QRadioButton* choice = add ? d->Option2 : d->Option1;
                    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
                    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no open dialog";
        });
        application->MainWindow()->MenuItem("mnuGraphOpen")->trigger();
    }
    // The newest graphed curve's record number (0: none).
    int NewestCurve() {
        for (int n = view3d::kGraphElemLast; n >= 1; --n)
            if (const auto* r = Store().Rec(n); r && r->Kind == view3d::kCU) return n;
        return 0;
    }
    std::vector<view3d::GraphCurvePt> CurvePoints(int no) {
        const auto* r = Store().Rec(no);
        if (!r) return {};
        return {r->CurvePts.begin() + 1, r->CurvePts.begin() + 1 + r->CurvePtCount};
    }
    // The captured curve, the origin on the bore, saved as a drawing, then a
    // new drawing and the file opened as Cover.
    void CurveDrawingReopened() {
        NewDrawing();
        CaptureCurve(Clockwise());
        ASSERT_TRUE(Store().Rec(NewestCurve()));
        OriginOnTheBore();
        ChooseFile();
        application->MainWindow()->MenuItem("mnuGraphfile")->trigger();
        NewDrawing();
        ASSERT_EQ(Store().GraphedCount(), 0);
        Open(false);
        ASSERT_EQ(Store().GraphFileLoaded, -1);
    }
};

} // namespace

TEST_F(CurveDrawing, CapturedCurveComesBackFromTheDrawingAsCoverAndAdded) {
    NewDrawing();
    CaptureCurve(Clockwise());
    const int curveNo = NewestCurve();
    ASSERT_GT(curveNo, 0);
    const std::vector<view3d::GraphCurvePt> captured = CurvePoints(curveNo);
    ASSERT_EQ(captured.size(), 30u);
    // On the wall: the tip's centre one tip radius inside it.
    for (const auto& p : captured)
        EXPECT_NEAR(std::hypot(p.X - (bore->cx - zero.x), p.Y - (bore->cy - zero.y)),
                    bore->diameter / 2 - 1, 3e-3);
    OriginOnTheBore();
    const float orgX = Ks().WcsOrgX, orgY = Ks().WcsOrgY;
    EXPECT_NEAR(orgX, bore->cx - zero.x, 3e-3);
    const int elements = Store().GraphedCount();
    ASSERT_EQ(elements, 2); // the curve and the circle

    ChooseFile();
    application->MainWindow()->MenuItem("mnuGraphfile")->trigger();
    NewDrawing();
    EXPECT_EQ(Store().GraphedCount(), 0);
    EXPECT_EQ(Ks().WcsOrgX, 0);

    // Cover: the drawing alone, its work system back.
    Open(false);
    EXPECT_EQ(Store().GraphedCount(), elements);
    EXPECT_FLOAT_EQ(Ks().WcsOrgX, orgX);
    EXPECT_FLOAT_EQ(Ks().WcsOrgY, orgY);
    const int covered = NewestCurve();
    std::vector<view3d::GraphCurvePt> back = CurvePoints(covered);
    ASSERT_EQ(back.size(), captured.size());
    for (size_t k = 0; k < back.size(); ++k) {
        EXPECT_NEAR(back[k].X, captured[k].X, 1e-4) << k;
        EXPECT_NEAR(back[k].Y, captured[k].Y, 1e-4) << k;
        EXPECT_NEAR(back[k].Z, captured[k].Z, 1e-4) << k;
    }
    // The point rows of the curve in element memory came back too.
    kernel::ElementMemory memo;
    EXPECT_EQ(constructions::CurvePointRows(memo.db()).Read(static_cast<int16_t>(covered)).size(),
              30u);
    EXPECT_EQ(memo.Read(static_cast<int16_t>(covered))->Symbol, "CU");

    // Add: the drawing once more after it.
    Open(true);
    EXPECT_EQ(Store().GraphedCount(), 2 * elements);
    const int added = NewestCurve();
    ASSERT_NE(added, covered);
    back = CurvePoints(added);
    ASSERT_EQ(back.size(), captured.size());
    EXPECT_NEAR(back[17].X, captured[17].X, 1e-4);
    EXPECT_FLOAT_EQ(Ks().WcsOrgX, orgX);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

// With a drawing file open, each element reported steps the drawing on: the
// next element becomes the view's selection, the one just measured where the
// drawing and the measure numbers run alike. Without one, the steps stand.
TEST_F(CurveDrawing, EachReportStepsAnOpenDrawingToItsNextElement) {
    NewDrawing();
    CircleOnTheBore();
    CircleOnTheBore();
    EXPECT_EQ(Store().GraphStepNo, 0);
    ASSERT_EQ(Store().GraphedCount(), 2);
    ChooseFile();
    application->MainWindow()->MenuItem("mnuGraphfile")->trigger();
    NewDrawing();
    Open(false);
    ASSERT_EQ(Store().GraphFileLoaded, -1);
    const int16_t listed = Store().GraphStepNo;
    ASSERT_EQ(listed, 2);
    for (int16_t step = listed + 1; step <= listed + 2; ++step) {
        CircleOnTheBore();
        EXPECT_EQ(Store().GraphStepNo, step);
        EXPECT_EQ(Store().GraphStepList[static_cast<size_t>(step)], step);
        EXPECT_EQ(Store().SelGraphIdx, step);
        ASSERT_NE(Store().Rec(step), nullptr);
        EXPECT_EQ(Store().Rec(step)->Selected, -1);
        EXPECT_EQ(Ks().ElemStack[1].RingNo, step);
        // The ring slot before the next measure number's: the element measured.
        EXPECT_EQ(Store().GraphMeasuNo, step);
    }
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

// With a drawing open, a curve point taken back leaves the curve without it:
// rows, element and 3-D record hold the kept points, and the drawing lists
// the curve once.
TEST_F(CurveDrawing, APointTakenBackWhileADrawingIsOpen) {
    CurveDrawingReopened();
    const int16_t listed = Store().GraphStepNo;
    PressKey("Curve");
    for (double d : {0.0, 40.0, 80.0, 120.0})
        TouchWall(d);
    Press(VemmButton(Vemm(), "Command3D4")); // the touch at 120 taken back
    EXPECT_EQ(AppReach::Cycle(*application).Model().pnlNonLimitPointCount, 3);
    for (double d : {160.0, 200.0})
        TouchWall(d);
    Press(VemmButton(Vemm(), "cmd3dCal"));
    const kernel::ElemRecord& cu = Ks().ElemStack[1];
    ASSERT_EQ(cu.Type, "CU");
    EXPECT_FLOAT_EQ(cu.V7, 5);
    kernel::ElementMemory memo;
    const auto rows = constructions::CurvePointRows(memo.db()).Read(cu.RingNo);
    ASSERT_EQ(rows.size(), 5u);
    const double want[] = {0, 40, 80, 160, 200};
    const std::vector<view3d::GraphCurvePt> shown = CurvePoints(cu.RingNo);
    ASSERT_EQ(shown.size(), 5u);
    for (size_t k = 0; k < rows.size(); ++k) {
        const double a =
            std::atan2(rows[k].Y - (bore->cy - zero.y), rows[k].X - (bore->cx - zero.x));
        EXPECT_NEAR(std::remainder(a * 180 / kPi - want[k], 360), 0, 0.05) << k;
        EXPECT_FLOAT_EQ(shown[k].X, rows[k].X) << k;
        EXPECT_FLOAT_EQ(shown[k].Y, rows[k].Y) << k;
    }
    // The drawing's list gained the curve once, as its last element.
    EXPECT_EQ(Store().GraphStepNo, listed + 1);
    EXPECT_EQ(Store().GraphStepList[static_cast<size_t>(Store().GraphStepNo)], cu.RingNo);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

// Curve points by angle from the Element menu on the reopened drawing's
// curve, the probe radius typed: each point lies on the bore's true wall at
// its angle about the work origin, the bore's centre.
TEST_F(CurveDrawing, CurvePointsByAngleLieOnTheTrueWall) {
    CurveDrawingReopened();
    QAction* item = application->MainWindow()->MenuItem("mPRG118");
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    const int32_t first = AppReach::Cycle(*application).Get_MeasuNo();

    OperatorSteps steps;
    steps.Then(
        "the curve dialog", [] { return Shown("frmCurveMeasu") != nullptr; },
        [] {
            QWidget* d = Shown("frmCurveMeasu");
            // The angles of inner points of the clockwise capture, the tip's
            // radius taken outwards (the right of the travel).
            Type(d->findChild<QLineEdit*>("txtStAnble"), "24");
            Type(d->findChild<QLineEdit*>("txtEdAngle"), "336");
            Type(d->findChild<QLineEdit*>("txtPitchAngle"), "24");
            Type(d->findChild<QLineEdit*>("txtProbeR"), "1");
            Click(d->findChild<QPushButton*>("Command1"));
        });
    QTimer::singleShot(0, [item] { item->trigger(); });
    ASSERT_TRUE(steps.Run([] { return Shown("frmCurveMeasu") == nullptr; })) << steps.Waiting();
    // Close the output-item panel the start showed.
    if (QWidget* panel = Shown("frmVEMEASU")) panel->close();

    kernel::ElementMemory memo;
    const double cx = bore->cx - zero.x, cy = bore->cy - zero.y;
    int k = 0;
    for (double angle = 24; angle <= 336; angle += 24, ++k) {
        SCOPED_TRACE(angle);
        const auto row = memo.Read(measuring::CommandCycle::RingSlot(first + k));
        ASSERT_TRUE(row);
        ASSERT_EQ(row->Symbol, "PT");
        EXPECT_NEAR(std::hypot(row->D[0] - cx, row->D[1] - cy), bore->diameter / 2, 3e-3);
        const double a = std::atan2(row->D[1] - cy, row->D[0] - cx) * 180 / kPi;
        EXPECT_NEAR(std::remainder(a - angle, 360), 0, 0.01);
        EXPECT_NEAR(row->D[2], 0 + Ks().WcsOrgZ, 1e-4); // in the work X-Y plane
    }
    EXPECT_EQ(k, 14);
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), first + 14);
    for (const auto& box : ui.shown)
        ADD_FAILURE() << "box: " << box.text;
}

// The dialog refuses a text that is no number and a pitch that never reaches
// the end angle, naming what to put right; no point is taken.
TEST_F(CurveDrawing, CurveDialogRefusalsTakeNoPoint) {
    CurveDrawingReopened();
    const int32_t first = AppReach::Cycle(*application).Get_MeasuNo();
    OperatorSteps steps;
    auto fill = [](const char* start, const char* pitch) {
        QWidget* d = Shown("frmCurveMeasu");
        Type(d->findChild<QLineEdit*>("txtStAnble"), start);
        Type(d->findChild<QLineEdit*>("txtEdAngle"), "90");
        Type(d->findChild<QLineEdit*>("txtPitchAngle"), pitch);
        Type(d->findChild<QLineEdit*>("txtProbeR"), "1");
        Click(d->findChild<QPushButton*>("Command1"));
    };
    steps
        .Then(
            "the dialog", [] { return Shown("frmCurveMeasu") != nullptr; },
            [&] { fill("ten", "30"); })
        .Then(
            "a pitch of 0", [] { return true; }, [&] { fill("0", "0"); })
        .Then(
            "cancel", [] { return true; },
            [] { Click(Shown("frmCurveMeasu")->findChild<QPushButton*>("Command2")); });
    QAction* item = application->MainWindow()->MenuItem("mPRG118");
    QTimer::singleShot(0, [item] { item->trigger(); });
    ASSERT_TRUE(steps.Run([] { return Shown("frmCurveMeasu") == nullptr; })) << steps.Waiting();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(984) + "\r\nSTART Angle");
    EXPECT_EQ(ui.shown[1].text, shell::GetMsgText(1584));
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), first);
}
