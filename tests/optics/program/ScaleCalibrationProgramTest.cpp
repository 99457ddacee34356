#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "LensDialogHand.h"
#include "ManualClock.h"
#include "MeasuringControls.h"
#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ShippedSettings.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "counters/frmCounter.h"
#include "kernel/KernelState.h"
#include "optics/frmConfigScale.h"
#include "optics/frmSetScale.h"
#include "platform/basic/Basic.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"
#include "shell/messages/Messages.h"

namespace {

struct ScaleProgram : ImageProgramFixture {
    optics::frmConfigScale* LensDialog() { return ShownLensDialog(); }
    // The stage position at which the part point (x, y) shows at pixel p.
    platform::sim::Vec3 StageShowing(double x, double y, platform::sim::PixelPoint p) {
        double ox = 0, oy = 0;
        truth::MachineOf(Camera(), p, {0, 0, Camera().focusZ}, ox, oy);
        return {x - ox, y - oy, Camera().focusZ};
    }
    // Image > Scale behind the access code `code`; `inList` acts in the lens
    // list, which must close after it.
    void InLensList(const std::function<void(optics::frmConfigScale&)>& inList,
                    const std::string& code = "plux") {
        auto* main = application->MainWindow();
        main->show();
        ui.inputs = {code};
        OperatorSteps steps;
        steps.Then(
            "scale command", [] { return true; },
            [&] { ChooseMenuItem(*main, main->MenuItem("mnuImageScale")); });
        steps.Then(
            "lens list", [&] { return LensDialog() != nullptr; }, [&] { inList(*LensDialog()); });
        ASSERT_TRUE(steps.Run([&] { return LensDialog() == nullptr; })) << steps.Waiting();
    }
    // A new magnification added in the lens list (and so calibrated).
    void AddLens(const char* name) {
        InLensList([&](optics::frmConfigScale& d) {
            QTest::keyClicks(d.txtMag, name);
            QTest::mouseClick(d.cmdAdd, Qt::LeftButton);
        });
    }
    // Lens `index` picked with Change.
    void PickLens(int index) {
        InLensList([&](optics::frmConfigScale& d) {
            d.cboMag->setCurrentIndex(index);
            QTest::mouseClick(d.cmdChange, Qt::LeftButton);
        });
    }
    // The scale command armed on lens `index`.
    void ArmOnLens(int index) {
        PickLens(index);
        if (HasFatalFailure()) return;
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    }
    // At `stage`: the circle tool drawn about the round feature `f` where the
    // camera shows it (the ring 1.5 times the rim's radius), then Calculate.
    void CalculateCircleAt(const platform::sim::VCylinder& f, platform::sim::Vec3 stage) {
        Machine().SetPosition(stage);
        AppReach::PollOnce(*application);
        const double rPx = f.diameter / 2 * std::abs(truth::CurrentStep(Camera()).scaleX);
        const platform::sim::PixelPoint c = truth::PixelOf(Camera(), f.cx, f.cy, stage);
        const QPoint centre(static_cast<int>(std::lround(c.u)), static_cast<int>(std::lround(c.v)));
        const QPoint half(static_cast<int>(std::lround(1.5 * rPx)), 0);
        QuickClick(22);
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
        DragOnImage(centre - half, centre + half);
        QuickClick(37);
    }
    std::string Scale(const std::string& key) {
        return platform::profile::GetPrivateProfileString("SCALE", key, "", 256, "Tav25D.INI");
    }
};

const char* kSettings = "[SYSTEM]\nScalemode=3\nScaleTimes=8\n"
                        "[SCALE]\nScaleNum=1\nScaleNo=1\nScaleName1=1X\nScaleLength1=8\n"
                        "ScaleLengthX1=8\nScaleLengthY1=-8\n";

} // namespace

// The scale command behind its access code: "10x" added in the lens list,
// calibrated by the two crosses with the bore under each in turn, points
// taken with the measuring window's point button.
TEST_F(ScaleProgram, AccessCodeLensListAndCrossCalibrationStoreTheCamerasScale) {
    Start(kSettings);
    auto* main = application->MainWindow();
    AddLens("10x");
    if (HasFatalFailure()) return;
    // Masked, and asked once.
    ASSERT_GE(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, "Modify Password");
    EXPECT_EQ(ui.shown[0].style, platform::RecordingPrompt::kMaskedInputBox);
    EXPECT_EQ(ui.shown[1].text, "Calibrate the selected magnification now?");
    EXPECT_EQ(Scale("ScaleName2"), "10x");
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Mag_V"), "10x");

    auto& cycle = AppReach::Cycle(*application);
    EXPECT_EQ(cycle.State().CurMeasuCode, "116");
    EXPECT_EQ(cycle.Panel3D12Text(), "Calibration");
    auto* vemm = MeasuringWindowOf(*application);
    EXPECT_EQ(VemmPanel(vemm, "pnlPointCount")->text(), "2");

    // The bore under the first cross, then under the second (the operator's
    // eye: where the camera truly shows it), a point at each.
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    const auto s1 = StageShowing(bore.cx, bore.cy, {120, 40});
    const auto s2 = StageShowing(bore.cx, bore.cy, {520, 440});
    Machine().SetPosition(s1);
    AppReach::PollOnce(*application);
    QTest::mouseClick(VemmButton(vemm, "cmdPointInput"), Qt::LeftButton);
    Machine().SetPosition(s2);
    AppReach::PollOnce(*application);
    QTest::mouseClick(VemmButton(vemm, "cmdPointInput"), Qt::LeftButton);

    EXPECT_EQ(cycle.State().CurMeasuCode, "999");
    const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
    // The crosses stand 400 pixels apart along both image axes; the method
    // takes no rotation, so its scale is off by the camera's rotation
    // (0.0015 rad) at most, plus 1 um of scale reading over 50 mm.
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    EXPECT_EQ(lens.ScaleNo, 2);
    EXPECT_NEAR(lens.ScaleLengthX, z.scaleX, std::abs(z.scaleX) * 0.002);
    EXPECT_NEAR(lens.ScaleLengthY, z.scaleY, std::abs(z.scaleY) * 0.002);
    EXPECT_DOUBLE_EQ(std::stod(Scale("ScaleLengthX2")), lens.ScaleLengthX);
    EXPECT_DOUBLE_EQ(std::stod(Scale("ScaleLengthY2")), lens.ScaleLengthY);
    EXPECT_EQ(lens.ScaleChosen, 0);
    // The first lens keeps its values.
    EXPECT_EQ(Scale("ScaleLengthX1"), "8");
}

// A settings file that has lost the scales of the lens in use (cut short
// inside the table): the lens is not calibrated, and the operator
// calibrates again as on a new machine: a lens added in the list and
// calibrated by the crosses, after which the circle tool measures bore 1.
TEST_F(ScaleProgram, LostScalesAreCalibratedAgainByTheCrosses) {
    Start("[SYSTEM]\nScalemode=3\n[SCALE]\nScaleNum=1\nScaleNo=1\nScaleName1=1X\n");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find("[SCALE] ScaleLength1 = \"(empty)\""), std::string::npos)
        << ui.shown[0].text;
    ui.shown.clear();
    AddLens("10x");
    if (HasFatalFailure()) return;
    auto* vemm = MeasuringWindowOf(*application);
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    for (const platform::sim::PixelPoint at : {platform::sim::PixelPoint{120, 40}, {520, 440}}) {
        Machine().SetPosition(StageShowing(bore.cx, bore.cy, at));
        AppReach::PollOnce(*application);
        QTest::mouseClick(VemmButton(vemm, "cmdPointInput"), Qt::LeftButton);
    }
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
    EXPECT_EQ(lens.ScaleNo, 2);
    EXPECT_TRUE(lens.Unusable.empty()) << lens.Unusable;
    EXPECT_NEAR(lens.ScaleLengthX, z.scaleX, std::abs(z.scaleX) * 0.002);
    EXPECT_NEAR(lens.ScaleLengthY, z.scaleY, std::abs(z.scaleY) * 0.002);
    // The circle is measured now, where the bore is (the crosses' method
    // takes no turn: within 0.2 % of the diameter and 0.02 mm).
    ui.shown.clear();
    const platform::sim::Vec3 stage{bore.cx + 0.3, bore.cy - 0.2, Camera().focusZ};
    Machine().SetPosition(stage);
    AppReach::PollOnce(*application);
    const platform::sim::PixelPoint c = truth::PixelOf(Camera(), bore.cx, bore.cy, stage);
    const QPoint centre(static_cast<int>(std::lround(c.u)), static_cast<int>(std::lround(c.v)));
    const QPoint half(static_cast<int>(std::lround(0.75 * bore.diameter * std::abs(z.scaleX))), 0);
    QuickClick(22);
    DragOnImage(centre - half, centre + half);
    QuickClick(37);
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
    ASSERT_EQ(e.Type, "CI");
    EXPECT_NEAR(e.V7, bore.diameter, 0.05);
}

TEST_F(ScaleProgram, WrongCodeShowsTheListWithoutEditingAndCancelDoesNothing) {
    Start(kSettings);
    auto* main = application->MainWindow();
    InLensList(
        [](optics::frmConfigScale& d) {
            EXPECT_FALSE(d.cmdAdd->isEnabled());
            EXPECT_FALSE(d.cmdChange->isEnabled());
            EXPECT_FALSE(d.cmdDelete->isEnabled());
            QTest::mouseClick(d.cmdExit, Qt::LeftButton);
        },
        "PLUX ");
    if (HasFatalFailure()) return;
    EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    // Cancel (an empty entry) opens nothing.
    ui.shown.clear();
    ChooseMenuItem(*main, main->MenuItem("mnuImageScale"));
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(LensDialog(), nullptr);
}

// The "Mag" panel shows the select layout; OK makes the picked lens current.
TEST_F(ScaleProgram, MagPanelPicksTheCurrentMagnification) {
    Start("[SCALE]\nScaleNum=2\nScaleNo=1\nScaleName1=1X\nScaleLength1=8\nScaleLengthX1=8\n"
          "ScaleLengthY1=-8\nScaleName2=2.5X\nScaleLength2=20\nScaleLengthX2=20.04\n"
          "ScaleLengthY2=-19.97\n");
    auto* main = application->MainWindow();
    main->show();
    OperatorSteps steps;
    ASSERT_NO_FATAL_FAILURE(ClickMagPanel(steps, main));
    steps.Then(
        "lens list", [&] { return LensDialog() != nullptr; },
        [&] {
            optics::frmConfigScale* d = LensDialog();
            EXPECT_EQ(d->windowTitle(), "Select Mag");
            EXPECT_EQ(d->txtSelectMag->text(), "1X");
            EXPECT_FALSE(d->lblNCNT->isVisible()); // no lens changer fitted
            QListWidget* list = d->lstMag;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            EXPECT_EQ(d->txtSelectMag->text(), "2.5X");
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
    ASSERT_TRUE(steps.Run([&] { return LensDialog() == nullptr; })) << steps.Waiting();
    EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Mag_V"), "2.5X");
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    EXPECT_EQ(lens.ScaleNo, 2);
    EXPECT_EQ(lens.ScaleLengthX, 20.04);
    EXPECT_EQ(AppReach::Cycle(*application).State().ScaleNo, 2);
}

// With a lens changer fitted but no port of it open, the lens list shows
// the lens number's panel disabled, and says why.
TEST_F(ScaleProgram, LensChangerWithoutItsPortIsSaidInTheLensList) {
    // No simulated changer stands behind the port, and no such port exists.
    Start("[SERIAL]\nSimulatedLensChanger=0\n[SYSTEM]\nuseNCNT=1\nNCNTPortNo=99\n[SCALE]\nScaleNum="
          "1\nScaleNo=1\nScaleName1=1X\n");
    auto* main = application->MainWindow();
    main->show();
    application->Parts().optics.Lens.LensNo = 2;
    OperatorSteps steps;
    steps.Then(
        "Mag panel", [] { return true; },
        [&] { QTest::mouseClick(main->findChild<QLabel*>("Mag"), Qt::LeftButton); });
    steps.Then(
        "lens list", [&] { return LensDialog() != nullptr; },
        [&] {
            optics::frmConfigScale* d = LensDialog();
            EXPECT_TRUE(d->lblNCNT->isVisible());
            EXPECT_TRUE(d->splNCNT->isVisible());
            EXPECT_FALSE(d->splNCNT->isEnabled());
            EXPECT_EQ(d->splNCNT->toolTip().toStdString(), shell::GetMsgText(1583));
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        });
    ASSERT_TRUE(steps.Run([&] { return LensDialog() == nullptr; })) << steps.Waiting();
    EXPECT_EQ(application->Parts().optics.Lens.LensNo, 2); // nothing was asked
}

namespace {
optics::frmSetScale* SetScaleDialog() {
    return ShownOf<optics::frmSetScale>();
}
} // namespace

// Method 1: three clicks on the image, two on the bore's left rim and one on
// its right rim, then the bore's diameter typed in the scale dialog.
TEST_F(ScaleProgram, ThreeClicksAndTheTypedLengthStoreTheScale) {
    Start("[SYSTEM]\nScalemode=1\n[SCALE]\nScaleNum=1\nScaleNo=1\nScaleName1=1X\n"
          "ScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n");
    auto* main = application->MainWindow();
    main->show();
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Machine().SetPosition({bore.cx, bore.cy, Camera().focusZ});
    AppReach::PollOnce(*application);
    const platform::sim::Vec3 stage = Machine().Position();
    const double r = bore.diameter / 2;
    auto pixel = [&](double x, double y) {
        const platform::sim::PixelPoint p = truth::PixelOf(Camera(), x, y, stage);
        return QPoint(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v)));
    };
    const QPoint a = pixel(bore.cx - r, bore.cy - 1), b = pixel(bore.cx - r, bore.cy + 1),
                 c = pixel(bore.cx + r, bore.cy);
    AddLens("10x");
    if (HasFatalFailure()) return;
    ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
    OperatorSteps steps;
    steps.Then(
        "three clicks", [] { return true; },
        [&] {
            for (QPoint p : {a, b, c})
                QTest::mouseClick(ImageWindowOf(*application), Qt::LeftButton, {}, p);
        });
    steps.Then(
        "scale dialog", [&] { return SetScaleDialog() != nullptr; },
        [&] {
            optics::frmSetScale* d = SetScaleDialog();
            EXPECT_EQ(d->windowTitle(), "Set Scale");
            EXPECT_EQ(d->cmdOK->text(), "&Ok");
            // The clicked distance as the image length.
            EXPECT_NEAR(d->txtLength_pic->text().toDouble(), c.x() - a.x(), 1.0);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton); // nothing typed: stays open
            EXPECT_TRUE(d->isVisible());
            QTest::keyClicks(d->txtLength, "20");
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
    ASSERT_TRUE(steps.Run([&] { return SetScaleDialog() == nullptr; })) << steps.Waiting();

    // The clicks land on whole pixels: up to one pixel over the 20 mm.
    const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    EXPECT_EQ(lens.ScaleNo, 2);
    EXPECT_NEAR(lens.ScaleLength, std::abs(z.scaleX), 1.0 / 20);
    EXPECT_EQ(lens.ScaleLengthX, lens.ScaleLength);
    EXPECT_EQ(lens.ScaleLengthY, -lens.ScaleLength);
    EXPECT_DOUBLE_EQ(std::stod(Scale("ScaleLength2")), lens.ScaleLength);
    EXPECT_DOUBLE_EQ(std::stod(Scale("ScaleLengthY2")), -lens.ScaleLength);
    EXPECT_EQ(lens.ScaleChosen, 0);
    // A fourth click opens nothing more.
    QTest::mouseClick(ImageWindowOf(*application), Qt::LeftButton, {}, c);
    EXPECT_EQ(SetScaleDialog(), nullptr);
}

// Method 5 on each zoom step of the camera: the circle tool on a round
// feature at four stage positions, two apart in X, then two apart in Y, as
// far apart as the picture allows, two runs per calculation (ScaleTimes 8),
// at 1X of 120 scan lines each. The stored scales and turn are the camera's own;
// they are the settings a new machine ships with.
TEST_F(ScaleProgram, CircleToolCalibratesEveryZoomStepByMethod5) {
    struct Step {
        const char* feature;
        double diameter; // mm
        double travelX, travelY;
    } steps[] = {
        {"bore2", 12, 30, 20}, // 8 px/mm: 480 px apart in X, 320 in Y
        {"bore2", 12, 8, 5},   // 20 px/mm: 320 and 200 px
        {"ring", 3, 3.5, 1.8}, // 50 px/mm: 350 and 180 px
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Step& s = steps[i];
        // The first step's calibration with 120 scan lines a circle.
        Start(std::string("[SYSTEM]\nScalemode=5\nScaleTimes=8\n") +
              (i == 0 ? "[CircleStruct]\nPoint=120\n" : "") +
              "[SCALE]\nScaleNum=3\nScaleNo=1\n"
              "ScaleName1=1X\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n"
              "ScaleName2=2.5X\nScaleLength2=20\nScaleLengthX2=20\nScaleLengthY2=-20\n"
              "ScaleName3=6X\nScaleLength3=50\nScaleLengthX3=50\nScaleLengthY3=-50\n");
        // A 3 mm ring gauge bored into the plate, clear of the other features.
        Machine().Workpiece().bores.push_back({"ring", 70, 60, 3, -21, 1});
        Camera().SetStep(i);
        ArmOnLens(i);
        if (HasFatalFailure()) return;
        auto& cycle = AppReach::Cycle(*application);
        EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(), "8");
        // While armed, image points come in pixels, Y up, unturned.
        {
            const optics::LensCalibration& l = application->Parts().optics.Lens;
            EXPECT_EQ(l.ScaleLength, 1);
            EXPECT_EQ(l.ScaleLengthX, 1);
            EXPECT_EQ(l.ScaleLengthY, 1);
            EXPECT_EQ(l.ScaleAngle, 0);
        }

        const platform::sim::VCylinder& f = *truth::Bore(Machine().Workpiece(), s.feature);
        const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
        const platform::sim::Vec3 at[4] = {{f.cx - s.travelX, f.cy, Camera().focusZ},
                                           {f.cx + s.travelX, f.cy, Camera().focusZ},
                                           {f.cx, f.cy - s.travelY, Camera().focusZ},
                                           {f.cx, f.cy + s.travelY, Camera().focusZ}};
        for (int k = 0; k < 4; ++k) {
            CalculateCircleAt(f, at[k]);
            if (HasFatalFailure()) return;
            // Each calculation measures the circle twice, each run one point.
            if (k < 3) {
                EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(),
                          QString::number(6 - 2 * k));
            }
        }
        // The code, the question, the method, where to go after each of the
        // first three positions, and the stored result.
        ASSERT_EQ(ui.shown.size(), 7u) << ui.shown.back().text;
        EXPECT_EQ(ui.shown[2].text, platform::basic::Replace(shell::GetMsgText(1565), "%1", "2"));
        EXPECT_EQ(ui.shown[2].style, platform::vbInformation);
        EXPECT_EQ(ui.shown[3].text,
                  "Position 1 of 4 measured.\n" +
                      platform::basic::Replace(shell::GetMsgText(1567), "%1", "100"));
        EXPECT_NE(ui.shown[4].text.find(shell::GetMsgText(1568)), std::string::npos);
        EXPECT_EQ(ui.shown[6].text.rfind("Scale calibration stored for ", 0), 0u)
            << ui.shown[6].text;
        EXPECT_EQ(cycle.State().CurMeasuCode, "999");

        // The error of two circle centres over the pixel travel bounds the
        // scale (relative) and each angle. Over 60 seeds of the camera's
        // noise that error came out at a standard deviation of 0.012 px
        // (first step, 120 scan lines) and 0.05 px (the others), at most
        // 0.24 px (second step, X): the bound is 0.3 px.
        constexpr double kCentresPx = 0.3;
        const double travelX = 2 * s.travelX * std::abs(z.scaleX);
        const double travelY = 2 * s.travelY * std::abs(z.scaleY);
        const optics::LensCalibration& lens = application->Parts().optics.Lens;
        EXPECT_EQ(lens.ScaleNo, i + 1);
        EXPECT_NEAR(lens.ScaleLengthX, z.scaleX, std::abs(z.scaleX) * kCentresPx / travelX);
        EXPECT_NEAR(lens.ScaleLengthY, z.scaleY, std::abs(z.scaleY) * kCentresPx / travelY);
        EXPECT_NEAR(lens.ScaleAngle, -z.rotation, kCentresPx / std::min(travelX, travelY));
        const std::string n = std::to_string(i + 1);
        // Written with 15 significant digits.
        EXPECT_NEAR(std::stod(Scale("ScaleLengthX" + n)), lens.ScaleLengthX,
                    1e-14 * std::abs(lens.ScaleLengthX));
        EXPECT_NEAR(std::stod(Scale("ScaleAngle" + n)), lens.ScaleAngle,
                    1e-14 * std::abs(lens.ScaleAngle));
        EXPECT_EQ(lens.ScaleChosen, 0);
        // The settings a new machine ships with are this calibration's
        // result (printed here to be taken over when the camera changes):
        // the same to the reach of the calibration: two centres, each within
        // 0.1 px, over the travel (from run to run its result varies so).
        std::printf("ScaleLength%s=%.10g\nScaleLengthX%s=%.10g\nScaleLengthY%s=%.10g\n"
                    "ScaleAngle%s=%.10g\n",
                    n.c_str(), lens.ScaleLength, n.c_str(), lens.ScaleLengthX, n.c_str(),
                    lens.ScaleLengthY, n.c_str(), lens.ScaleAngle);
        const double e2 = 2 * 0.1;
        EXPECT_NEAR(ShippedScale("ScaleLengthX" + n), lens.ScaleLengthX,
                    std::abs(z.scaleX) * e2 / travelX);
        EXPECT_NEAR(ShippedScale("ScaleLengthY" + n), lens.ScaleLengthY,
                    std::abs(z.scaleY) * e2 / travelY);
        EXPECT_NEAR(ShippedScale("ScaleLength" + n), lens.ScaleLength,
                    std::abs(z.scaleX) * e2 / std::min(travelX, travelY));
        EXPECT_NEAR(ShippedScale("ScaleAngle" + n), lens.ScaleAngle,
                    e2 / std::min(travelX, travelY));
        application.reset();
        ui.shown.clear();
    }
}

// Method 5 takes its positions in a fixed pattern: 1 to 2 along X only, 3 to
// 4 along Y only, each move shifting the circle 100 pixels at least. The
// walk that found the fault went round a 1 mm square about bore 1 and got
// ScaleLengthY 1 and a 45 degree turn stored. Positions that do not fit are
// refused as soon as they are measured, and nothing is stored.
TEST_F(ScaleProgram, Method5RefusesStagePositionsThatDoNotFitItsMoves) {
    using platform::basic::Replace;
    // The catalogue's reason with its positions; a pixel count stays open.
    auto reason = [](int16_t number, int a, int b) {
        return Replace(Replace(shell::GetMsgText(number), "%1", std::to_string(a)), "%2",
                       std::to_string(b));
    };
    struct Case {
        const char* name;
        double at[4][2]; // stage offsets from bore 1, mm (8 px/mm)
        int refusedAt;   // the position whose calculation is refused
        std::string why; // the start of the reason
    } cases[] = {
        {"the walk: round a 1 mm square",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         2,
         reason(1574, 1, 2).substr(0, reason(1574, 1, 2).find("%3"))},
        {"round a square of 15 by 13 mm",
         {{0, 0}, {15, 0}, {15, 13}, {0, 13}},
         4,
         reason(1573, 3, 4)},
        {"Y first", {{0, 0}, {0, 13}, {0, 0}, {15, 0}}, 2, reason(1572, 1, 2)},
        {"X move straying 0.1 mm in Y",
         {{0, 0}, {15, 0.1}, {0, 0}, {0, 13}},
         2,
         reason(1572, 1, 2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start("[SYSTEM]\nScalemode=5\nScaleTimes=8\n[SCALE]\nScaleNum=1\nScaleNo=1\n"
              "ScaleName1=1X\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n");
        ArmOnLens(0);
        if (HasFatalFailure()) return;
        const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
        for (int p = 0; p < k.refusedAt; ++p) {
            ui.shown.clear();
            CalculateCircleAt(bore, {bore.cx + k.at[p][0], bore.cy + k.at[p][1], Camera().focusZ});
            if (HasFatalFailure()) return;
            ASSERT_EQ(ui.shown.size(), 1u);
            if (p + 1 < k.refusedAt) {
                // Told where it stands and where to go, two points counted.
                EXPECT_EQ(ui.shown[0].text.rfind("Position " + std::to_string(p + 1) + " of 4", 0),
                          0u);
                EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(),
                          QString::number(8 - 2 * (p + 1)));
            }
        }
        const std::string& refusal = ui.shown[0].text;
        EXPECT_EQ(ui.shown[0].style, platform::vbExclamation);
        EXPECT_EQ(refusal.rfind(shell::GetMsgText(1571) + "\n" + k.why, 0), 0u) << refusal;
        EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
        // Nothing stored, and the lens keeps its calibration.
        EXPECT_EQ(Scale("ScaleLengthY1"), "-8");
        EXPECT_EQ(Scale("ScaleAngle1"), "");
        const optics::LensCalibration& lens = application->Parts().optics.Lens;
        EXPECT_EQ(lens.ScaleLengthX, 8);
        EXPECT_EQ(lens.ScaleLengthY, -8);
        EXPECT_EQ(lens.ScaleAngle, 0);
        application.reset();
        ui.shown.clear();
    }
}

// A new user's walk: "10x" added in the lens list, calibrated by method 5
// (ScaleTimes 8) with the circle tool on the middle circle of the glass
// calibration plate; then the circle search on that circle, off the middle
// of the picture, gives its true stage position. On the highest zoom step
// the circle is 150 px across; on the first, as the walk by hand found it,
// only 24 px, narrower than the search's scans at their set step.
TEST_F(ScaleProgram, TenXAddedAndCalibratedOnThePlateMeasuresItsCircleTrue) {
    const struct Case {
        int step;
        double tx, ty;   // travel either side of the circle, mm
        double lx, ly;   // the stage off the circle for the search, mm
        double centrePx; // how well the circle tool places the centre
    } cases[] = {
        // 50 px/mm: 350 and 180 px apart, 112 px off the middle.
        {2, 3.5, 1.8, -2, 1, 0.1},
        // 8 px/mm: 240 and 192 px apart, 107 px off the middle; a centre of
        // the small circle within 0.2 px.
        {0, 15, 12, -12, 6, 0.2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        platform::sim::ManualClock clock;
        platform::sim::SimMachine probe(clock);
        platform::sim::SimCamera truth(probe);
        const platform::sim::ZoomStep z = truth.Steps()[static_cast<size_t>(k.step)];
        // The optical centre's shift is the concentric gauge's calibration,
        // not this one's: stored for the new entry as that calibration would.
        const double c = std::cos(z.rotation), s = std::sin(z.rotation);
        std::ostringstream gauge;
        gauge.precision(10);
        gauge << "GaugeConcircleOffsetX2=" << (z.shiftX * c + z.shiftY * s) / z.scaleX
              << "\nGaugeConcircleOffsetY2=" << (-z.shiftX * s + z.shiftY * c) / z.scaleY << "\n";
        Start("[SYSTEM]\nScalemode=5\nScaleTimes=8\n[SCALE]\nScaleNum=1\nScaleNo=1\n"
              "ScaleName1=1X\nScaleLength1=8\nScaleLengthX1=8\nScaleLengthY1=-8\n" +
              gauge.str());
        zero = Machine().Position();
        Camera().SetStep(k.step);
        AddLens("10x");
        if (HasFatalFailure()) return;
        ASSERT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "116");
        EXPECT_EQ(Scale("ScaleName2"), "10x");
        EXPECT_EQ(AppReach::StatusBar(*application).Get_StatusBar("Mag_V"), "10x");
        EXPECT_EQ(VemmPanel(MeasuringWindowOf(*application), "pnlPointCount")->text(), "8");

        // The plate's middle circle, 3 mm across, at four positions along X,
        // then along Y; its neighbours 8 mm off stay clear of the tool.
        platform::sim::Mark m = *truth::MarkNamed(Machine().Workpiece(), "cal22");
        const platform::sim::VCylinder circle{"cal22", m.cx, m.cy, m.diameter, 0, 0};
        const double fz = Camera().focusZ;
        const platform::sim::Vec3 at[4] = {{m.cx - k.tx, m.cy, fz},
                                           {m.cx + k.tx, m.cy, fz},
                                           {m.cx, m.cy - k.ty, fz},
                                           {m.cx, m.cy + k.ty, fz}};
        for (const auto& p : at) {
            CalculateCircleAt(circle, p);
            if (HasFatalFailure()) return;
        }
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.back().text.rfind("Scale calibration stored for 10x", 0), 0u)
            << ui.shown.back().text;
        EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");

        // Each centre within e px, so each travel is known to 2e: the scale
        // to 2e over the travel (relative), the turn to 2e over the shorter
        // travel (radians).
        const double e2 = 2 * k.centrePx;
        const double travelX = 2 * k.tx * std::abs(z.scaleX);
        const double travelY = 2 * k.ty * std::abs(z.scaleY);
        const optics::LensCalibration& lens = application->Parts().optics.Lens;
        EXPECT_EQ(lens.ScaleNo, 2);
        EXPECT_NEAR(lens.ScaleLengthX, z.scaleX, std::abs(z.scaleX) * e2 / travelX);
        EXPECT_NEAR(lens.ScaleLengthY, z.scaleY, std::abs(z.scaleY) * e2 / travelY);
        EXPECT_NEAR(lens.ScaleAngle, -z.rotation, e2 / std::min(travelX, travelY));
        EXPECT_NEAR(std::stod(Scale("ScaleLengthX2")), lens.ScaleLengthX, 1e-9);
        EXPECT_NEAR(std::stod(Scale("ScaleAngle2")), lens.ScaleAngle, 1e-9);

        // The circle off the picture's middle: a click 4 px inside its rim
        // with the circle search, then Calculate. Its place errs by the
        // scale and turn errors over its distance from the middle and by its
        // own centre error.
        const platform::sim::Vec3 look{m.cx + k.lx, m.cy + k.ly, fz};
        Machine().SetPosition(look);
        AppReach::PollOnce(*application);
        ui.shown.clear();
        QuickClick(33);
        const platform::sim::PixelPoint rim =
            truth::PixelOf(Camera(), m.cx, m.cy + m.diameter / 2 - 4 / std::abs(z.scaleY), look);
        UserClick(&Window(), QPoint(static_cast<int>(std::lround(rim.u)),
                                    static_cast<int>(std::lround(rim.v))));
        QuickClick(37);
        ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
        const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
        ASSERT_EQ(e.Type, "CI");
        const double offPx = std::hypot(k.lx * z.scaleX, k.ly * z.scaleY);
        const double tol =
            (offPx * (2 * e2 / travelX + e2 / travelY) + k.centrePx) / std::abs(z.scaleX);
        EXPECT_NEAR(e.V1, m.cx - zero.x, tol);
        EXPECT_NEAR(e.V2, m.cy - zero.y, tol);
        EXPECT_NEAR(e.V7, m.diameter, 2 * tol);
        application.reset();
        ui.shown.clear();
    }
}

// A ScaleTimes that does not split into the method's equal groups: the
// calibration is refused with the catalogue's reason when it is armed, and
// the lens keeps its calibration.
TEST_F(ScaleProgram, ScaleTimesThatDoesNotSplitIsRefusedWhenArmed) {
    struct Case {
        int method, times;
        int16_t message;
    } cases[] = {{4, 7, 1581}, {5, 6, 1582}, {5, 4, 1582}, {5, 10, 1582}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.times));
        Start("[SYSTEM]\nScalemode=" + std::to_string(c.method) +
              "\nScaleTimes=" + std::to_string(c.times) +
              "\n[SCALE]\nScaleNum=1\nScaleNo=1\nScaleName1=1X\nScaleLength1=8\n"
              "ScaleLengthX1=8\nScaleLengthY1=-8\n");
        PickLens(0);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown.back().text, platform::basic::Replace(shell::GetMsgText(c.message), "%1",
                                                                 std::to_string(c.times)));
        EXPECT_EQ(ui.shown.back().style, platform::vbExclamation);
        EXPECT_NE(AppReach::Cycle(*application).State().CurMeasuCode, "116");
        EXPECT_EQ(application->Parts().optics.Lens.ScaleLengthX, 8);
        application.reset();
        ui.shown.clear();
    }
}

// The cross calibration with the work unit switched to inch by the counter
// window: the stage travel between the crosses reads in inches, the lens
// keeps pixels per mm, the camera's scale as in mm.
TEST_F(ScaleProgram, CrossCalibrationInInchStoresPixelsPerMillimetre) {
    Start(kSettings);
    counters::frmCounter* counter = application->CounterWindow();
    QTest::mouseClick(counter->OptINCH, Qt::LeftButton, {},
                      QPoint(8, counter->OptINCH->height() / 2));
    ASSERT_TRUE(AppReach::Kernel(*application).WorkUnitIsInch());
    ArmOnLens(0);
    if (HasFatalFailure()) return;
    auto* vemm = MeasuringWindowOf(*application);
    const auto& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    for (const platform::sim::PixelPoint cross : {platform::sim::PixelPoint{120, 40}, {520, 440}}) {
        Machine().SetPosition(StageShowing(bore.cx, bore.cy, cross));
        AppReach::PollOnce(*application);
        QTest::mouseClick(VemmButton(vemm, "cmdPointInput"), Qt::LeftButton);
    }
    EXPECT_EQ(AppReach::Cycle(*application).State().CurMeasuCode, "999");
    const platform::sim::ZoomStep& z = truth::CurrentStep(Camera());
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    EXPECT_NEAR(lens.ScaleLengthX, z.scaleX, std::abs(z.scaleX) * 0.002);
    EXPECT_NEAR(lens.ScaleLengthY, z.scaleY, std::abs(z.scaleY) * 0.002);
    EXPECT_DOUBLE_EQ(std::stod(Scale("ScaleLengthX1")), lens.ScaleLengthX);
}
