// The field rescaling run of the running program over a distorted camera
// field: Screen Calibration, the circle search on a bore, a run at each of
// nine places of the field, Calculate; the table is written and put to use,
// so the bore measured at the corner of the field gives the diameter it has
// at the centre.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "UserClicks.h"
#include "platform/files/Files.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kPx = 0.125; // mm per pixel of the first zoom step, nearly

struct RescaleProgram : ProgramFixture {
    void BeforeStart() override {
        // The settings a new machine starts with: the camera's own calibration.
        CopyShippedSettings();
    }
    image::frmIMAGE& Window() { return *ImageWindowOf(*application); }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
    void Quick(int index) { UserClickQuickButton(application->MainWindow(), index); }
    QPoint PixelAt(double x, double y) {
        const auto p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
    // The bore measured by the circle search: clicked inside, 3 px from its
    // rim, then calculated. Its diameter.
    double MeasureBore(const platform::sim::VCylinder& bore) {
        Quick(33);
        UserClick(&Window(), PixelAt(bore.cx, bore.cy - bore.diameter / 2 + 3 * kPx));
        Quick(37);
        const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
        EXPECT_EQ(e.Type, "CI");
        return e.V7;
    }
};

} // namespace

TEST_F(RescaleProgram, NineCirclesOverADistortedFieldMakeTheCornerMeasureAsTheCentre) {
    // The field grows towards the corners: 1 + k r^2, 0.9 % at 243 px from
    // the centre, where the bore (160 px across) still lies whole in view.
    constexpr double k = 1.5e-7;
    Camera().Steps()[0].radial = k;
    // One video period for the whole test: every grab carries the same
    // noise, however long the machine takes between them.
    Camera().videoPeriod = 1e9;
    Camera().Changed();
    shell::MDIFormType* main = application->MainWindow();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    const double corner[2] = {25, 17}; // mm off the centre: 200 and 136 px

    // Without a table the corner shows the bore too large.
    Machine().SetPosition({bore.cx, bore.cy, 30});
    const double atCentre = MeasureBore(bore);
    Machine().SetPosition({bore.cx + corner[0], bore.cy + corner[1], 30});
    const double before = MeasureBore(bore);
    EXPECT_GT(before - atCentre, 0.15) << before << " " << atCentre;

    // The run: its first circle at the centre, then eight more over the
    // field, the search's ring following the stage with the tool timer.
    Machine().SetPosition({bore.cx, bore.cy, 30});
    AppReach::PollOnce(*application);
    ChooseMenuItem(*main, main->MenuItem("mnuImageScreenCalibration"));
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "117");
    EXPECT_EQ(AppReach::Cycle(*application).Panel3D12Text(), "S C");
    Quick(33);
    UserClick(&Window(), PixelAt(bore.cx, bore.cy - bore.diameter / 2 + 3 * kPx));
    Quick(36);
    ASSERT_EQ(application->Parts().optics.Rescale.RescaleCount, 1);
    const double places[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                 {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (const auto& p : places) {
        SCOPED_TRACE(std::to_string(p[0]) + " " + std::to_string(p[1]));
        Machine().SetPosition({bore.cx + p[0] * corner[0], bore.cy + p[1] * corner[1], 30});
        AppReach::PollOnce(*application);
        AppReach::AutoTools(*application).Engine()->TimeTools_Timer();
        Quick(36);
    }
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    ASSERT_EQ(application->Parts().optics.Rescale.RescaleCount, 9);
    Quick(37); // enabled from the eighth circle: ends the run
    EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "117");

    // Comp41.set of the first magnification: the count and nine points.
    const auto file = platform::files::ProgramFolder() / "Comp41.set";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    int count = 0;
    in >> count;
    EXPECT_EQ(count, 9);
    EXPECT_EQ(application->Parts().optics.Rescale.RescaleTableLoaded, -1);

    // At the corner now the bore measures as at the centre. Each factor is
    // the ratio of two radii of the run, whose ring follows the stage, not
    // the circle the field shifts outwards (2 px at the corner): its scans
    // cross the rim off the centre, and the radius holds to about 0.2 px of
    // the 80. With the corner's own fit, 0.45 px of radius, 0.9 px (0.11 mm)
    // of diameter at most, against the 0.4 mm the field error gave before.
    const double after = MeasureBore(bore);
    EXPECT_NEAR(after, atCentre, 0.11);
    EXPECT_LT(std::abs(after - atCentre), (before - atCentre) / 2);
    EXPECT_NEAR(atCentre, bore.diameter, 0.04);
}
