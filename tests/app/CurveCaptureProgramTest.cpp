// Curve capture in the running program: the toolbar's "Curve" key, points
// touched round a bore of the simulated part, one taken back with the
// delete-last button, the curve ended with the calculate button. The point
// rows, the curve element and the 3-D record all hold the curve, and its
// points lie on the bore's true wall.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>

#include "AppReach.h"
#include "MeasuringControls.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "constructions/CurveCapture.h"
#include "kernel/ElementMemory.h"
#include "shell/MDIFormType.h"
#include "view3d/Dx7Canvas.h"

namespace {

struct CurveProgram : ProgramFixture {
    void PressKey(const std::string& key) {
        shell::MDIFormType* main = application->MainWindow();
        auto* bar = main->findChild<QToolBar*>("Toolbar1");
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(main->ToolbarButton(key));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(button->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Press(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // A touch from the bore's axis outwards at `deg` degrees, at Z -5.
    void TouchWall(const platform::sim::VCylinder& bore, double deg) {
        const double a = deg * 3.14159265358979 / 180;
        const Vec3 from{bore.cx, bore.cy, -5};
        Touch(from, {std::cos(a), std::sin(a), 0});
        Machine().SetPosition(from);
    }
};

} // namespace

TEST_F(CurveProgram, ThirtyTouchesRoundABoreMakeACurveOnItsWall) {
    const auto* bore = truth::Bore(Machine().Workpiece(), "bore1");
    ASSERT_NE(bore, nullptr);
    const double tip = 1; // the probe tip's radius
    auto& cycle = AppReach::Cycle(*application);
    measuring::frmVEMM* vemm = MeasuringWindowOf(*application);

    PressKey("Curve");
    ASSERT_EQ(cycle.State().CurMeasuCode, "124");
    EXPECT_EQ(vemm->findChild<QWidget*>("Panel3D12")->property("text").toString(), "Curve");

    // One touch taken back at once, then thirty points round the wall.
    TouchWall(*bore, 200);
    Press(VemmButton(vemm, "Command3D4"));
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 0);
    for (int k = 0; k < 30; ++k)
        TouchWall(*bore, 12.0 * k);
    EXPECT_EQ(cycle.Model().pnlNonLimitPointCount, 30);
    Press(VemmButton(vemm, "cmd3dCal"));

    const kernel::ElemRecord& cu = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(cu.Type, "CU");
    EXPECT_FLOAT_EQ(cu.V7, 30);
    const int16_t no = cu.RingNo;
    ASSERT_GE(no, 1);

    // The rows: thirty, in capture order, each on the wall (the tip's centre
    // one tip radius inside it) at the touch height.
    kernel::ElementMemory* memo = AppReach::Program(*application).Memory();
    ASSERT_NE(memo, nullptr);
    const std::vector<constructions::CurvePoint> rows =
        constructions::CurvePointRows(memo->db()).Read(no);
    ASSERT_EQ(rows.size(), 30u);
    const double cx = bore->cx - zero.x, cy = bore->cy - zero.y;
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(std::hypot(rows[k].X - cx, rows[k].Y - cy), bore->diameter / 2 - tip, 3e-3);
        const double a = std::atan2(rows[k].Y - cy, rows[k].X - cx) * 180 / 3.14159265358979;
        EXPECT_NEAR(std::remainder(a - 12.0 * static_cast<double>(k), 360), 0, 0.05);
        EXPECT_NEAR(rows[k].Z, -5 - zero.z, 3e-3);
    }
    // The element's box is the wall circle's (Y mirrored in the view's space).
    const double r = bore->diameter / 2 - tip;
    EXPECT_NEAR(cu.V1, cx + r, 3e-3);
    EXPECT_NEAR(cu.V4, cx - r, 3e-3); // the touch at 180 degrees

    // The 3-D view holds the selected curve with its thirty points.
    view3d::GraphStore& store = AppReach::View3D(*application).Window().Scene().store;
    const view3d::GraphElemRecord* rec = store.Rec(no);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Kind, view3d::kCU);
    EXPECT_EQ(rec->CurvePtCount, 30);
    EXPECT_FLOAT_EQ(rec->D[6], 30);
    EXPECT_NE(rec->Selected, 0);
    EXPECT_EQ(store.SelGraphIdx, no);

    // Armed again for the next curve.
    EXPECT_EQ(cycle.State().CurMeasuCode, "124");
}
