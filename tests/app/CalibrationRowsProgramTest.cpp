// The circle tool under the scale calibration in the running program: the
// scale command armed from the Image menu behind its code, the circle tool
// drawn on a chrome circle of the glass calibration plate and calculated from
// the quick panel; every run becomes a row of the calibration with the stage
// position and the circle's centre and radius in image pixels, where the
// simulated camera shows the circle. The plate's circles are small (12 px
// radius, twenty scan lines on a strongly curved edge), so a centre is held
// to 0.2 px rather than the bore's 0.1 px; the radius also carries the
// camera's slightly different X and Y scales (0.24 %): 0.3 px.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "ImageProgram.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "autotools/TrimmedFits.h"
#include "imagetools/ToolGeometry.h"
#include "kernel/KernelState.h"
#include "optics/frmConfigScale.h"
#include "shell/MDIFormType.h"

namespace {

struct PixelCircle {
    double cx = 0, cy = 0, r = 0;
};

struct CalibrationRows : ImageProgramFixture {
    optics::frmConfigScale* LensDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<optics::frmConfigScale*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Image > Scale behind its code, the first lens picked with Change.
    void ArmScaleCalibration() {
        auto* main = application->MainWindow();
        ui.inputs = {"plux"};
        OperatorSteps pick;
        pick.Then(
            "scale command", [] { return true; },
            [&] { ChooseMenuItem(*main, main->MenuItem("mnuImageScale")); });
        pick.Then(
            "lens list", [&] { return LensDialog() != nullptr; },
            [&] {
                optics::frmConfigScale* d = LensDialog();
                d->cboMag->setCurrentIndex(0);
                QTest::mouseClick(d->cmdChange, Qt::LeftButton);
            });
        ASSERT_TRUE(pick.Run([&] { return LensDialog() == nullptr; })) << pick.Waiting();
        ASSERT_EQ(application->Cycle().State().CurMeasuCode, "116");
    }
    // Where the camera shows the part's circle: its outline mapped point by
    // point and fitted, so the field's radial error is in the truth as well.
    PixelCircle TrueCircle(const platform::sim::Mark& m, const platform::sim::Vec3& stage) {
        std::vector<autotools::Pt> pts;
        for (int i = 0; i < 720; ++i) {
            const double a = i * imagetools::kTwoPi / 720;
            const auto p = Camera().PixelOf(m.cx + m.diameter / 2 * std::cos(a),
                                            m.cy + m.diameter / 2 * std::sin(a), stage);
            pts.push_back({p.u, p.v});
        }
        const auto c = Camera().PixelOf(m.cx, m.cy, stage);
        const autotools::CircleFit f =
            autotools::FitCircleTrimmed(pts, 1.0, {c.u, c.v}, autotools::CircleTest::Relative);
        return {f.CX, f.CY, f.R};
    }
};

} // namespace

// Method 5 on the plate's middle circle from its four stage positions (along
// X, then along Y, 10 mm each side): two runs per Calculate, two rows each.
TEST_F(CalibrationRows, EachPlateCircleRunIsARowWithItsTruePixelCentreAndRadius) {
    Start("[SYSTEM]\nScalemode=5\nScaleTimes=8\n[SCALE]\nScaleNum=1\nScaleNo=1\n"
          "ScaleName1=1X\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n");
    zero = Machine().Position(); // the counters' zero
    application->MainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(application->MainWindow()));
    ArmScaleCalibration();
    if (HasFatalFailure()) return;
    const platform::sim::Mark& m = *Machine().Workpiece().MarkNamed("cal22");
    const double z = Camera().focusZ;
    const platform::sim::Vec3 at[4] = {
        {m.cx - 10, m.cy, z}, {m.cx + 10, m.cy, z}, {m.cx, m.cy - 8, z}, {m.cx, m.cy + 8, z}};
    const auto& rows = application->Kernel().PointBuf;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Machine().SetPosition(at[k]);
        application->PollOnce();
        const PixelCircle truth = TrueCircle(m, at[k]);
        const QPoint centre(static_cast<int>(std::lround(truth.cx)),
                            static_cast<int>(std::lround(truth.cy)));
        const QPoint half(static_cast<int>(std::lround(1.5 * truth.r)), 0);
        QuickClick(22);
        ASSERT_EQ(application->Cycle().State().CurMeasuCode, "116");
        DragOnImage(centre - half, centre + half);
        QuickClick(37);
        if (k == 3) break; // the last Calculate ends the calibration
        for (int row = 2 * k + 1; row <= 2 * k + 2; ++row) {
            SCOPED_TRACE(row);
            const kernel::ElemRecord& p = rows[static_cast<size_t>(row)];
            EXPECT_NEAR(p.V1, at[k].x - zero.x, 1e-4);
            EXPECT_NEAR(p.V2, at[k].y - zero.y, 1e-4);
            EXPECT_NEAR(p.V4, truth.cx, 0.2);
            EXPECT_NEAR(p.V5, truth.cy, 0.2);
            EXPECT_NEAR(p.V6, truth.r, 0.3);
        }
    }
    EXPECT_EQ(application->Cycle().State().CurMeasuCode, "999");
}
