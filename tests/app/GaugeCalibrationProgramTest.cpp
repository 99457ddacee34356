// The concentric-gauge calibration in the running program: Image >
// Concentric Circle Gauge asks for the rings, the ring table's OK leads to
// the magnification dialog, and the gauge bore measured with the circle tool
// through magnifications 2, 1 and 3 (each lens stored with the camera's true
// pixel size and turn, but not its centre shift) leaves for every
// magnification the shift of its optical centre against magnification 1,
// as the simulated camera has it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <sstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "LensDialogHand.h"
#include "ManualClock.h"
#include "MenuClicks.h"
#include "PartTruth.h"
#include "WindowHand.h"
#include "app/AutoToolsLink.h"
#include "counters/frmCounter.h"
#include "kernel/KernelState.h"
#include "marks/GaugeDialogs.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

struct GaugeProgram : ImageProgramFixture {
    // Every zoom step as its lens, with the step's true scales and turn;
    // `more` settings after them.
    void StartOnTheLenses(const std::string& more = {}) {
        platform::sim::ManualClock clock;
        platform::sim::SimMachine probe(clock);
        platform::sim::SimCamera cam(probe);
        std::ostringstream ini;
        ini.precision(10);
        ini << "[SCALE]\nScaleNum=3\nScaleNo=1\n";
        const char* names[] = {"1X", "2X", "5X"};
        for (size_t i = 0; i < 3; ++i) {
            const platform::sim::ZoomStep& z = cam.Steps()[i];
            const int n = static_cast<int>(i) + 1;
            ini << "ScaleName" << n << "=" << names[i] << "\nScaleLength" << n << "="
                << (std::fabs(z.scaleX) + std::fabs(z.scaleY)) / 2 << "\nScaleLengthX" << n << "="
                << z.scaleX << "\nScaleLengthY" << n << "=" << z.scaleY << "\nScaleAngle" << n
                << "=" << -z.rotation << "\n";
        }
        Start(ini.str() + more);
        Camera().SetStep(0);
        application->MainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(application->MainWindow()));
    }
    // Where a centre seen through zoom step `s` lies off the true one: the
    // optical centre's shift turned back into the stage axes, in mm.
    void TrueShift(int s, double& x, double& y) {
        const platform::sim::ZoomStep& z = Camera().Steps()[static_cast<size_t>(s)];
        const double c = std::cos(z.rotation), sn = std::sin(z.rotation);
        x = (z.shiftX * c + z.shiftY * sn) / z.scaleX;
        y = (-z.shiftX * sn + z.shiftY * c) / z.scaleY;
    }
    // In the magnification dialog: magnification `mag` (from 1) and ring 1,
    // the zoom turned to it, OK.
    void Choose(int mag) {
        QWidget* d = Shown("frmScaleConcentric");
        ASSERT_NE(d, nullptr) << "no magnification dialog";
        auto* scale = d->findChild<QComboBox*>("Combo1");
        ASSERT_EQ(scale->count(), 3);
        EXPECT_EQ(scale->currentIndex(), -1); // nothing chosen at first
        scale->setCurrentIndex(mag - 1);
        d->findChild<QComboBox*>("Combo2")->setCurrentIndex(0);
        Camera().SetStep(mag - 1);
        Click(d->findChild<QPushButton*>("cmdOK"));
    }
    // The circle tool drawn about the gauge bore and calculated.
    void MeasureGauge(const platform::sim::VCylinder& bore) {
        const auto c = truth::PixelOf(Camera(), bore.cx, bore.cy, Machine().Position());
        const double r = bore.diameter / 2 * std::fabs(truth::CurrentStep(Camera()).scaleX);
        const QPoint centre(static_cast<int>(std::lround(c.u)), static_cast<int>(std::lround(c.v)));
        const QPoint half(static_cast<int>(std::lround(1.5 * r)), 0);
        QuickClick(22);
        DragOnImage(centre - half, centre + half);
        QuickClick(37);
    }
    // Image > Concentric Gauge for two rings, the ring table's OK, then
    // each magnification of `mags` chosen and its ring measured.
    void Calibrate(std::initializer_list<int> mags, const platform::sim::VCylinder& bore) {
        shell::MDIFormType* main = application->MainWindow();
        ui.inputs = {"2"};
        ChooseMenuItem(*main, main->MenuItem("mnuGuageConcircle"));
        Boxes();
        QWidget* table = Shown("frmGaugeConcentric");
        ASSERT_NE(table, nullptr);
        Click(table->findChild<QPushButton*>("cmdOK"));
        for (int mag : mags) {
            SCOPED_TRACE(mag);
            Choose(mag);
            if (HasFatalFailure()) return;
            MeasureGauge(bore);
            EXPECT_EQ(Boxes(), "");
        }
    }
    // The stored offsets of every magnification against magnification 1
    // are the camera's. The gauge bore is 40 px across through
    // magnification 1, and each centre holds to about 0.1 px of its
    // magnification: the difference to 20 um, against shifts of 25 to
    // 115 um.
    void ExpectTrueOffsets() {
        double x1 = 0, y1 = 0;
        TrueShift(0, x1, y1);
        for (int mag = 1; mag <= 3; ++mag) {
            SCOPED_TRACE(mag);
            double x = 0, y = 0;
            TrueShift(mag - 1, x, y);
            const std::string n = std::to_string(mag);
            EXPECT_NEAR(Stored("GaugeConcircleOffsetX" + n), x - x1, 0.02);
            EXPECT_NEAR(Stored("GaugeConcircleOffsetY" + n), y - y1, 0.02);
        }
    }
    // The gauge bore's centre as a circle measured through lens `n`, picked
    // as the operator picks it, with the zoom turned to it.
    std::pair<double, double> CentreThrough(int n, const platform::sim::VCylinder& bore) {
        PickLens(*application->MainWindow(), n);
        Camera().SetStep(n - 1);
        MeasureGauge(bore);
        const kernel::ElemRecord& c = AppReach::Kernel(*application).ElemStack[1];
        EXPECT_EQ(c.Type, "CI");
        return {c.V1, c.V2};
    }
    double Stored(const std::string& key) {
        return platform::profile::GetProfileNumber("SCALE", key, "-999", 255, "Tav25D.INI");
    }
    std::string Boxes() {
        std::string all;
        for (const auto& b : ui.shown)
            all += b.text + "\n";
        ui.shown.clear();
        return all;
    }
};

} // namespace

TEST_F(GaugeProgram, MagnificationsTwoOneThreeLeaveTheTrueCentreShifts) {
    StartOnTheLenses();
    if (HasFatalFailure()) return;
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "gauge");
    Machine().SetPosition({bore.cx, bore.cy, Camera().focusZ});
    shell::MDIFormType* main = application->MainWindow();
    // One ring is no gauge: asked again.
    ui.inputs = {"1", "2"};
    ChooseMenuItem(*main, main->MenuItem("mnuGuageConcircle"));
    const std::string ask = "Please input the number of the concircles \n";
    EXPECT_EQ(Boxes(), ask + shell::GetMsgText(1438) + "\n" + ask);
    QWidget* table = Shown("frmGaugeConcentric");
    ASSERT_NE(table, nullptr);
    // The header row, rings 1 and 2 and one row without a number.
    auto* grid = table->findChild<QTableWidget*>("MSFlexGrid1");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->verticalHeaderItem(1)->text(), "2");
    EXPECT_EQ(grid->verticalHeaderItem(2)->text(), "");
    Click(table->findChild<QPushButton*>("cmdOK"));
    EXPECT_EQ(Shown("frmGaugeConcentric"), nullptr);

    const auto& gauge = AppReach::Gauge(AppReach::AutoTools(*application));
    EXPECT_EQ(gauge.scale_cmdok_number, 3);
    const int32_t measured = AppReach::Cycle(*application).Get_MeasuNo();
    for (int mag : {2, 1, 3}) {
        SCOPED_TRACE(mag);
        Choose(mag);
        if (HasFatalFailure()) return;
        ASSERT_EQ(gauge.index_status_gaugeConcircle, 1);
        // Measured with that magnification's own scale.
        EXPECT_NEAR(application->Parts().optics.Lens.ScaleLength,
                    (std::fabs(truth::CurrentStep(Camera()).scaleX) +
                     std::fabs(truth::CurrentStep(Camera()).scaleY)) /
                        2,
                    1e-6);
        MeasureGauge(bore);
        EXPECT_EQ(Boxes(), "");
    }
    // No element came of the gauge circles; the run is over and lens 1 back.
    EXPECT_EQ(AppReach::Cycle(*application).Get_MeasuNo(), measured);
    EXPECT_EQ(gauge.index_status_gaugeConcircle, 0);
    EXPECT_EQ(gauge.scale_cmdok_number, 0);
    EXPECT_EQ(Shown("frmScaleConcentric"), nullptr);
    EXPECT_NEAR(application->Parts().optics.Lens.ScaleLengthX, Camera().Steps()[0].scaleX, 1e-6);

    // Each magnification's shift against magnification 1.
    ExpectTrueOffsets();
    EXPECT_EQ(Stored("GaugeConcircleOffsetX1"), 0);
}

// With the work unit switched to inch by the counter window the centres are
// measured in inches; the settings keep the same millimetre offsets.
TEST_F(GaugeProgram, InInchTheOffsetsAreStoredInMillimetres) {
    StartOnTheLenses();
    if (HasFatalFailure()) return;
    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_TRUE(AppReach::Kernel(*application).WorkUnitIsInch());
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "gauge");
    Machine().SetPosition({bore.cx, bore.cy, Camera().focusZ});
    Calibrate({2, 1, 3}, bore);
    if (HasFatalFailure()) return;
    ExpectTrueOffsets();
}

// After the calibration a circle measured through magnification 3 lies where
// magnification 1 sees it, without a restart; before it the two lie apart
// by the shift between the two optical centres.
TEST_F(GaugeProgram, TheNextCircleUsesTheNewOffsetsWithoutARestart) {
    StartOnTheLenses();
    if (HasFatalFailure()) return;
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "gauge");
    Machine().SetPosition({bore.cx, bore.cy, Camera().focusZ});
    double x1 = 0, y1 = 0, x3 = 0, y3 = 0;
    TrueShift(0, x1, y1);
    TrueShift(2, x3, y3);
    ASSERT_GT(std::hypot(x3 - x1, y3 - y1), 0.06) << "the magnifications' centres lie apart";

    const auto before1 = CentreThrough(1, bore);
    const auto before3 = CentreThrough(3, bore);
    EXPECT_NEAR(before3.first - before1.first, x3 - x1, 0.02);
    EXPECT_NEAR(before3.second - before1.second, y3 - y1, 0.02);
    Boxes();

    PickLens(*application->MainWindow(), 1);
    Camera().SetStep(0);
    Calibrate({1, 2, 3}, bore);
    if (HasFatalFailure()) return;
    ExpectTrueOffsets();
    const auto after3 = CentreThrough(3, bore);
    EXPECT_NEAR(after3.first, before1.first, 0.02);
    EXPECT_NEAR(after3.second, before1.second, 0.02);
}

// A scale calibration still waiting for circles when the gauge calibration
// starts is ended, the lens keeping the scale it had, and every ring goes to
// the gauge: the magnification dialog comes back for each one and the
// offsets stored are the camera's.
TEST_F(GaugeProgram, AScaleCalibrationHoldingACircleEndsWhenTheGaugeStarts) {
    StartOnTheLenses("[SYSTEM]\nScalemode=5\nScaleTimes=8\n");
    if (HasFatalFailure()) return;
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "gauge");
    Machine().SetPosition({bore.cx, bore.cy, Camera().focusZ});
    const double scale1 = Stored("ScaleLength1"), scaleX1 = Stored("ScaleLengthX1");
    ArmScaleCalibration(*application->MainWindow(), ui);
    if (HasFatalFailure()) return;
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    MeasureGauge(bore);
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116")
        << "the calibration holds a circle";
    Boxes();

    Calibrate({2, 1, 3}, bore);
    if (HasFatalFailure()) return;
    const auto& gauge = AppReach::Gauge(AppReach::AutoTools(*application));
    EXPECT_EQ(gauge.index_status_gaugeConcircle, 0);
    EXPECT_EQ(gauge.scale_cmdok_number, 0);
    EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    ExpectTrueOffsets();
    EXPECT_EQ(Stored("ScaleLength1"), scale1);
    EXPECT_EQ(Stored("ScaleLengthX1"), scaleX1);
}
