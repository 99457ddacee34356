// The circle tool under the optics calibrations in the running program: the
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

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "LensDialogHand.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "app/AutoToolsLink.h"
#include "app/OpticsLink.h"
#include "autotools/TrimmedFits.h"
#include "imagetools/ToolGeometry.h"
#include "kernel/KernelState.h"
#include "optics/RescaleTable.h"
#include "optics/frmConfigScale.h"
#include "shell/MDIFormType.h"

namespace {

struct PixelCircle {
    double cx = 0, cy = 0, r = 0;
};

struct CalibrationRows : ImageProgramFixture {
    // Image > Scale behind its code, the first lens picked with Change.
    void ArmScaleCalibration() {
        ::ArmScaleCalibration(*application->MainWindow(), ui);
        if (HasFatalFailure()) return;
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    }
    // Where the camera shows the part's circle: its outline mapped point by
    // point and fitted, so the field's radial error is in the truth as well.
    PixelCircle TrueCircle(const platform::sim::Mark& m, const platform::sim::Vec3& stage) {
        return TrueCircle(m.cx, m.cy, m.diameter, stage);
    }
    PixelCircle TrueCircle(double cx, double cy, double diameter,
                           const platform::sim::Vec3& stage) {
        std::vector<autotools::Pt> pts;
        for (int i = 0; i < 720; ++i) {
            const double a = i * imagetools::kTwoPi / 720;
            const auto p = truth::PixelOf(Camera(), cx + diameter / 2 * std::cos(a),
                                          cy + diameter / 2 * std::sin(a), stage);
            pts.push_back({p.u, p.v});
        }
        const auto c = truth::PixelOf(Camera(), cx, cy, stage);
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
    const platform::sim::Mark& m = *truth::MarkNamed(Machine().Workpiece(), "cal22");
    const double z = Camera().focusZ;
    const platform::sim::Vec3 at[4] = {
        {m.cx - 10, m.cy, z}, {m.cx + 10, m.cy, z}, {m.cx, m.cy - 8, z}, {m.cx, m.cy + 8, z}};
    const auto& rows = AppReach::Kernel(*application).PointBuf;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Machine().SetPosition(at[k]);
        AppReach::PollOnce(*application);
        const PixelCircle truth = TrueCircle(m, at[k]);
        const QPoint centre(static_cast<int>(std::lround(truth.cx)),
                            static_cast<int>(std::lround(truth.cy)));
        const QPoint half(static_cast<int>(std::lround(1.5 * truth.r)), 0);
        QuickClick(22);
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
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
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
}

// The field rescaling run over a field that grows towards its corners
// (1 + k r^2, 0.9 % at 243 px from the centre): Screen Calibration, the circle
// search on bore 1 at the centre, then a run at each of eight places about it,
// the ring following the stage. Each row is the circle's centre in pixels and
// its radius against the first circle's, which is what the camera shows: the
// bore's outline mapped through the field and fitted. The ring follows the
// stage rather than the shifted circle, so a radius holds to about 0.2 px of
// the 80: factors to 0.004, against a field error of up to 0.018.
TEST_F(CalibrationRows, NineRescalingCirclesGetTheFieldsTrueRadialFactors) {
    StartCalibrated();
    if (HasFatalFailure()) return;
    Camera().Steps()[0].radial = 1.5e-7;
    Camera().videoPeriod = 1e9; // one frame's noise for the whole run
    Camera().Changed();
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    shell::MDIFormType* main = application->MainWindow();
    const double corner[2] = {25, 17}; // mm off the centre: 200 and 136 px
    const double places[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                 {1, 0}, {-1, 1},  {0, 1},  {1, 1}};
    auto at = [&](int i) {
        return platform::sim::Vec3{bore.cx + places[i][0] * corner[0],
                                   bore.cy + places[i][1] * corner[1], 30};
    };
    Machine().SetPosition(at(0));
    AppReach::PollOnce(*application);
    ChooseMenuItem(*main, main->MenuItem("mnuImageScreenCalibration"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "117");
    QuickClick(33); // the circle search, clicked 3 px inside the rim
    const auto rim = truth::PixelOf(Camera(), bore.cx, bore.cy - bore.diameter / 2 + 0.375, at(0));
    QTest::mouseClick(
        &Window(), Qt::LeftButton, {},
        QPoint(static_cast<int>(std::lround(rim.u)), static_cast<int>(std::lround(rim.v))));
    QuickClick(36);
    for (int i = 1; i < 9; ++i) {
        Machine().SetPosition(at(i));
        AppReach::PollOnce(*application);
        AppReach::AutoTools(*application).Engine()->TimeTools_Timer();
        QuickClick(36);
    }
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const optics::RescaleState& table = application->Parts().optics.Rescale;
    ASSERT_EQ(table.RescaleCount, 9);
    const PixelCircle first = TrueCircle(bore.cx, bore.cy, bore.diameter, at(0));
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const PixelCircle truth = TrueCircle(bore.cx, bore.cy, bore.diameter, at(i));
        const auto& row = table.RescaleTable[static_cast<size_t>(i + 1)];
        // The edge points come less the lens's gauge offset, the optical
        // centre's shift.
        EXPECT_NEAR(row.x, truth.cx - Camera().Steps()[0].shiftX, 0.3);
        EXPECT_NEAR(row.y, truth.cy - Camera().Steps()[0].shiftY, 0.3);
        if (i == 0)
            EXPECT_EQ(row.factor, 1.0);
        else
            EXPECT_NEAR(row.factor, truth.r / first.r, 0.004);
    }
    // Nine circles: Calculate saves the table and puts it in use, unasked.
    QuickClick(37);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    EXPECT_EQ(table.RescaleTableLoaded, -1);
}
