// The lens calibration a new machine ships with: the scales and the turn of
// every zoom step are what the circle tool's calibration (method 5, see the
// scale calibration's program test, which prints them) gives on the
// simulated camera; the optical centres are the camera's. With it the camera
// measures the part where it is without the operator calibrating first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <vector>

#include "AppReach.h"
#include "CameraTruth.h"
#include "ImageProgram.h"
#include "LensDialogHand.h"
#include "OperatorSteps.h"
#include "PartTruth.h"
#include "ProgramFixture.h"
#include "UserClicks.h"
#include "WindowHand.h"
#include "optics/frmConfigScale.h"
#include "platform/files/Files.h"
#include "platform/profile/Profile.h"
#include "shell/MDIFormType.h"

namespace {

constexpr double kArcSecond = 3.14159265358979 / 180 / 3600;

struct ShippedCalibration : ProgramFixture {
    void BeforeStart() override { CopyShippedSettings(); }
    double Key(const std::string& key) {
        return std::stod(
            platform::profile::GetPrivateProfileString("SCALE", key, "", 256, "Tav25D.INI"));
    }
    platform::sim::SimCamera& Camera() { return AppReach::Image(*application).Camera(); }
    void Click(int index) { UserClickQuickButton(application->MainWindow(), index); }
    void Show() {
        application->MainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(application->MainWindow()));
    }
    // A left-button drag on the camera image from p to q, then Calculate.
    void DrawAndCalculate(int tool, QPoint p, QPoint q) {
        Click(tool);
        image::frmIMAGE* w = ImageWindowOf(*application);
        QTest::mousePress(w, Qt::LeftButton, {}, p);
        QTest::mouseMove(w, (p + q) / 2);
        QTest::mouseMove(w, q);
        QTest::mouseRelease(w, Qt::LeftButton, {}, q);
        Click(37);
    }
    QPoint Pixel(double x, double y) {
        const platform::sim::PixelPoint p = truth::PixelOf(Camera(), x, y, Machine().Position());
        return {static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v))};
    }
    // The circle tool on bore 1: no circle, one message naming `setting`.
    void ExpectBore1CircleRefused(const std::string& setting) {
        const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
        Machine().SetPosition({bore.cx + 0.3, bore.cy - 0.2, 30});
        AppReach::PollOnce(*application);
        const QPoint c = Pixel(bore.cx, bore.cy);
        DrawAndCalculate(22, c - QPoint(112, 0), c + QPoint(112, 0));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, shell::GetMsgText(1959) + "\n" + setting);
        EXPECT_NE(AppReach::Kernel(*application).ElemStack[1].Type, "CI");
    }
};

} // namespace

// Each magnification against its zoom step, to what the calibration
// reaches: the scales and the turn to 0.2 px over the method's travel of
// 180 to 400 px (two circle centres each within 0.1 px, as the calibration
// varies from run to run with the frames' noise); the centre offsets are
// the optical centres' shifts.
TEST_F(ShippedCalibration, EveryMagnificationCarriesWhatItsCalibrationsGive) {
    const auto& steps = Camera().Steps();
    ASSERT_EQ(steps.size(), 3u);
    for (size_t i = 0; i < steps.size(); ++i) {
        const platform::sim::ZoomStep& z = steps[i];
        const std::string n = std::to_string(i + 1);
        constexpr double kReach = 0.2 / 180;
        EXPECT_NEAR(Key("ScaleLengthX" + n), z.scaleX, kReach * std::fabs(z.scaleX)) << n;
        EXPECT_NEAR(Key("ScaleLengthY" + n), z.scaleY, kReach * std::fabs(z.scaleY)) << n;
        EXPECT_NEAR(Key("ScaleLength" + n), (std::fabs(z.scaleX) + std::fabs(z.scaleY)) / 2,
                    kReach * std::fabs(z.scaleX))
            << n;
        EXPECT_NEAR(Key("ScaleAngle" + n), -z.rotation, kReach) << n;
        // The optical centre's shift turned back into the stage axes, mm.
        const double c = std::cos(z.rotation), s = std::sin(z.rotation);
        EXPECT_NEAR(Key("GaugeConcircleOffsetX" + n), (z.shiftX * c + z.shiftY * s) / z.scaleX,
                    1e-8)
            << n;
        EXPECT_NEAR(Key("GaugeConcircleOffsetY" + n), (-z.shiftX * s + z.shiftY * c) / z.scaleY,
                    1e-8)
            << n;
    }
}

// A box drawn along the plate's left edge (x = 50, along Y) and along its
// front edge (y = 40, along X), 400 px long, with the shipped calibration:
// the lines read 90 and 0 degrees within 10 seconds of arc and lie on the
// edges, although the camera is turned against the stage by 5 minutes of
// arc, so the edges run across the pixel grid. The calibration's own turn
// error is within 5 seconds of arc (the circle tool's centres no longer
// move with the circle's place on the pixel grid). One box on one noisy
// frame scatters by about 5 seconds of arc rms (its 20 scan lines, each
// averaging a band of seven rows), so each edge is read on four fresh
// frames and their mean is held to the 10 seconds.
TEST_F(ShippedCalibration, BoxOnThePlateEdgesReadsTheirTrueAngles) {
    Show();
    // The image turned back by the calibration's angle instead of the
    // camera's: every line comes out turned by the difference.
    const double turnError = -(Key("ScaleAngle1") + Camera().Steps()[0].rotation);
    std::printf("calibration's turn error %.2f\"\n", turnError / kArcSecond);
    EXPECT_LT(std::fabs(turnError), 5 * kArcSecond);
    struct Case {
        const char* what;
        platform::sim::Vec3 stage;
        double edgeX, edgeY; // a point of the edge
        bool alongY;
    } cases[] = {
        {"left edge", {50.2, 100, 30}, 50, 100, true},
        {"front edge", {140, 40.3, 30}, 140, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine().SetPosition(c.stage);
        AppReach::PollOnce(*application);
        const QPoint e = Pixel(c.edgeX, c.edgeY);
        const QPoint half = c.alongY ? QPoint(40, 200) : QPoint(200, 40);
        constexpr int kFrames = 4;
        double off = 0, across = 0;
        for (int k = 0; k < kFrames; ++k) {
            if (k > 0) QTest::qWait(100); // a fresh video frame, fresh noise
            DrawAndCalculate(20, e - half, e + half);
            ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
            const kernel::ElemRecord& line = AppReach::Kernel(*application).ElemStack[1];
            ASSERT_EQ(line.Type, "LI");
            // The line's direction off the edge's, in seconds of arc.
            const double o = c.alongY ? std::atan2(line.V4, std::fabs(line.V5))
                                      : std::atan2(line.V5, std::fabs(line.V4));
            std::printf("%s off by %.2f\"\n", c.what, o / kArcSecond);
            off += o / kFrames;
            across += (c.alongY ? line.V1 - (50 - zero.x) : line.V2 - (40 - zero.y)) / kFrames;
        }
        EXPECT_NEAR(off, 0, 10 * kArcSecond) << off / kArcSecond << "\"";
        // On the edge within a twentieth of a pixel.
        EXPECT_NEAR(across, 0, 0.05 / 8);
    }
}

// The circle tool drawn `across` px wide about each bore (the drawn circle
// is the tool's outer ring), the stage a little off it, with nothing
// calibrated by the operator: the bore's centre and diameter as the part has
// them, as the mean of four frames. Bore 1 (20 mm, 160 px across, drawn
// 224 px wide) within 5 um; bore 2 (12 mm, 96 px, drawn 150 px wide) within a
// tenth of a pixel.
TEST_F(ShippedCalibration, CircleToolOnTheBoresGivesTheirTruePlaceAndSize) {
    Show();
    const struct {
        const char* bore;
        double offX, offY; // the stage off the bore, mm
        int across;        // px
        double tol;        // mm
    } cases[] = {{"bore1", 0.3, -0.2, 224, 0.005}, {"bore2", -1.3, 0.9, 150, 0.1 / 8}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bore);
        const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), k.bore);
        Machine().SetPosition({bore.cx + k.offX, bore.cy + k.offY, 30});
        AppReach::PollOnce(*application);
        const QPoint c = Pixel(bore.cx, bore.cy);
        // Each bore read on four fresh frames: one noisy frame scatters the
        // diameter by a few micrometres.
        constexpr int kFrames = 4;
        double x = 0, y = 0, d = 0;
        for (int f = 0; f < kFrames; ++f) {
            if (f > 0) QTest::qWait(100); // a fresh video frame, fresh noise
            DrawAndCalculate(22, c - QPoint(k.across / 2, 0), c + QPoint(k.across / 2, 0));
            ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
            const kernel::ElemRecord& e = AppReach::Kernel(*application).ElemStack[1];
            ASSERT_EQ(e.Type, "CI");
            std::printf("%s off by %+.4f %+.4f, D %+.4f mm\n", k.bore, e.V1 - (bore.cx - zero.x),
                        e.V2 - (bore.cy - zero.y), e.V7 - bore.diameter);
            x += e.V1 / kFrames;
            y += e.V2 / kFrames;
            d += e.V7 / kFrames;
        }
        EXPECT_NEAR(x, bore.cx - zero.x, k.tol);
        EXPECT_NEAR(y, bore.cy - zero.y, k.tol);
        EXPECT_NEAR(d, bore.diameter, k.tol);
    }
}

namespace {

struct ExactCalibration : ImageProgramFixture {};

} // namespace

// With the camera's exact calibration and the circle tool's scan lines set
// to 120 (a bore to the micrometre wants more than the 20 lines of a new
// machine), bore 1 at places a fraction of a pixel apart. Without the
// camera's noise what is left is the tool's own bias (where the edge sits on
// the pixel grid): centre and diameter within 1 um each time (measured: 0.3
// and 0.7 um at most). With the shipped camera's noise of one gray level the
// 120 edge points scatter a circle's centre and diameter by about 1 um rms
// (2.2 um at most over repeated runs), so 4 um.
TEST_F(ExactCalibration, FirstBoreWithinTwoMicrometres) {
    StartCalibrated("[CircleStruct]\nPoint=120\n");
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    const double shippedNoise = Camera().noiseSigma;
    const struct { double noise, tol; } cases[] = {{0.0, 0.001}, {shippedNoise, 0.004}};
    for (const auto& n : cases) {
        Camera().noiseSigma = n.noise;
        Camera().Changed();
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "noise " << n.noise << " place " << k);
            Machine().SetPosition({bore.cx + 0.3 + 0.043 * k, bore.cy - 0.2 + 0.029 * k, 30});
            AppReach::PollOnce(*application);
            const platform::sim::PixelPoint p =
                truth::PixelOf(Camera(), bore.cx, bore.cy, Machine().Position());
            const QPoint c(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v)));
            QuickClick(22);
            DragOnImage(c - QPoint(112, 0), c + QPoint(112, 0));
            QuickClick(37);
            ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
            const kernel::ElemRecord& e = Newest();
            ASSERT_EQ(e.Type, "CI");
            std::printf("noise %.1f place %d: off by %+.4f %+.4f, D %+.4f mm\n", n.noise, k,
                        e.V1 - (bore.cx - zero.x), e.V2 - (bore.cy - zero.y), e.V7 - bore.diameter);
            EXPECT_NEAR(e.V1, bore.cx - zero.x, n.tol);
            EXPECT_NEAR(e.V2, bore.cy - zero.y, n.tol);
            EXPECT_NEAR(e.V7, bore.diameter, n.tol);
        }
    }
}

// The same circle tool calculated again and again on bore 1 while the stage
// stands still, a few video frames apart: without the camera's noise every
// calculation gives the very same centre and diameter, whichever frame it
// grabbed and whenever it read the stage; with the noise they differ only by
// what the noise moves the edge points.
TEST_F(ExactCalibration, RepeatedCalculationsDifferByTheFramesNoiseAlone) {
    StartCalibrated();
    const platform::sim::VCylinder& bore = *truth::Bore(Machine().Workpiece(), "bore1");
    Machine().SetPosition({bore.cx + 0.3, bore.cy - 0.2, 30});
    AppReach::PollOnce(*application);
    const platform::sim::PixelPoint p =
        truth::PixelOf(Camera(), bore.cx, bore.cy, Machine().Position());
    const QPoint c(static_cast<int>(std::lround(p.u)), static_cast<int>(std::lround(p.v)));
    QuickClick(22);
    DragOnImage(c - QPoint(112, 0), c + QPoint(112, 0));
    for (const double noise : {0.0, 1.0}) {
        SCOPED_TRACE(noise);
        Camera().noiseSigma = noise;
        Camera().Changed();
        std::vector<kernel::ElemRecord> got;
        for (int k = 0; k < 5; ++k) {
            QTest::qWait(static_cast<int>(2000 * Camera().videoPeriod)); // two frames on
            QuickClick(37);
            ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
            ASSERT_EQ(Newest().Type, "CI");
            got.push_back(Newest());
        }
        // Without noise the same to the last digits kept; with it, 20 edge
        // points each within about 0.02 px rms hold the centre to about
        // 1 um rms (with the shift of each circle's edge points on the pixel
        // grid, a few um at most).
        const double tol = noise == 0 ? 1e-9 : 0.008;
        for (const kernel::ElemRecord& e : got) {
            EXPECT_NEAR(e.V1, got[0].V1, tol);
            EXPECT_NEAR(e.V2, got[0].V2, tol);
            EXPECT_NEAR(e.V7, got[0].V7, 2 * tol);
        }
    }
}

namespace {

struct DamagedLensCase {
    const char* name;
    const char* key;
    const char* value;
};

// The shipped calibration with one scale of the 1X step damaged.
struct DamagedLensScale : ShippedCalibration, ::testing::WithParamInterface<DamagedLensCase> {
    void BeforeStart() override {
        CopyShippedSettings();
        ASSERT_TRUE(platform::profile::WritePrivateProfileString("SCALE", GetParam().key,
                                                                 GetParam().value, "Tav25D.INI"));
    }
};

const DamagedLensCase kDamagedLens[] = {
    {"ScaleBeyondDouble", "ScaleLength1", "1E999"},
    {"ScaleXBeyondDouble", "ScaleLengthX1", "1E999"},
    {"ScaleYBeyondDouble", "ScaleLengthY1", "-1E999"},
    {"ScaleXNearlyNothing", "ScaleLengthX1", "1E-300"},
    {"ScaleXNoNumber", "ScaleLengthX1", "nan"},
    // The optical centre's offset moves every point the camera takes.
    {"CentreOffsetBeyondDouble", "GaugeConcircleOffsetX1", "1E999"},
    {"CentreOffsetBeyondReach", "GaugeConcircleOffsetY1", "-1E300"},
};

} // namespace

// The circle tool on bore 1 with a scale or centre offset of the lens in use
// that cannot be used: the start names the setting, and Calculate measures no circle and
// names it again, instead of reporting pixels as millimetres.
TEST_P(DamagedLensScale, CircleToolIsRefusedNamingTheSetting) {
    const std::string setting = home.file("Tav25D.INI").string() + " [SCALE] " + GetParam().key +
                                " = \"" + GetParam().value + "\"";
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(1956), 0), 0u) << ui.shown[0].text;
    EXPECT_NE(ui.shown[0].text.find(setting), std::string::npos) << ui.shown[0].text;
    ui.shown.clear();
    Show();
    ExpectBore1CircleRefused(setting);
}

INSTANTIATE_TEST_SUITE_P(Bore1, DamagedLensScale, ::testing::ValuesIn(kDamagedLens),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The shipped settings file with the third magnification's keys lost (a
// file cut short inside the magnification table): ScaleNum still counts
// three steps. `scaleNo` is the step in use at the start.
struct LostMagnification : ShippedCalibration {
    int scaleNo = 1;
    void BeforeStart() override {
        CopyShippedSettings();
        const auto file = home.file("Tav25D.INI");
        const std::string bytes = platform::files::ReadWholeFile(file).value();
        std::string kept;
        size_t at = 0;
        while (at < bytes.size()) {
            size_t end = bytes.find('\n', at);
            end = end == std::string::npos ? bytes.size() : end + 1;
            const std::string line = bytes.substr(at, end - at);
            const size_t eq = line.find('=');
            if (!(line.rfind("Scale", 0) == 0 || line.rfind("Gauge", 0) == 0) || eq == 0 ||
                eq == std::string::npos || line[eq - 1] != '3')
                kept += line;
            at = end;
        }
        ASSERT_NE(kept.size(), bytes.size());
        ASSERT_NE(kept.find("ScaleNum=3"), std::string::npos);
        ASSERT_TRUE(platform::files::ReplaceFile(file, kept));
        ASSERT_TRUE(platform::profile::WritePrivateProfileString(
            "SCALE", "ScaleNo", std::to_string(scaleNo), "Tav25D.INI"));
    }
    std::string LostScale() {
        return home.file("Tav25D.INI").string() + " [SCALE] ScaleLength3 = \"(empty)\"";
    }
    // The circle tool on bore 1: no circle, the lost scale named.
    void ExpectCircleRefused() { ExpectBore1CircleRefused(LostScale()); }
};

struct LostMagnificationInUse : LostMagnification {
    void BeforeStart() override {
        scaleNo = 3;
        LostMagnification::BeforeStart();
    }
};

} // namespace

// In use at the start: the start's one message names the lost scale, and
// the camera measures no circle with a made-up scale.
TEST_F(LostMagnificationInUse, StartNamesTheLostScaleAndTheCircleIsRefused) {
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(1956), 0), 0u) << ui.shown[0].text;
    EXPECT_NE(ui.shown[0].text.find(LostScale()), std::string::npos) << ui.shown[0].text;
    EXPECT_EQ(application->Parts().optics.Lens.ScaleLengthX, 0);
    ui.shown.clear();
    Show();
    ExpectCircleRefused();
}

// Chosen on the "Mag" panel after a start on a calibrated step: the choice
// names the lost scale once, and the circle is refused.
TEST_F(LostMagnification, ChosenStepIsRefusedNamingTheLostScale) {
    ASSERT_TRUE(ui.shown.empty()) << ui.shown.front().text;
    Show();
    int rows = 0;
    ASSERT_NO_FATAL_FAILURE(ClickLensOnMagPanel(application->MainWindow(), 2, rows));
    EXPECT_EQ(rows, 3);
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    EXPECT_EQ(lens.ScaleNo, 3);
    EXPECT_EQ(lens.ScaleLengthX, 0);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_NE(ui.shown[0].text.find(LostScale()), std::string::npos) << ui.shown[0].text;
    ui.shown.clear();
    ExpectCircleRefused();
}

namespace {

// The shipped settings file damaged between two starts: cut to its first
// 150 bytes (the [SYSTEM] section kept, the file ending in "[SCALE"), or
// emptied. The step in use is then the system's scale, which the file has
// lost.
struct LostScaleSection : ShippedCalibration, ::testing::WithParamInterface<size_t> {
    LostScaleSection() { keepBuiltInScale = false; }
    void BeforeStart() override {
        CopyShippedSettings();
        const auto file = home.file("Tav25D.INI");
        const std::string bytes = platform::files::ReadWholeFile(file).value();
        ASSERT_TRUE(platform::files::ReplaceFile(file, bytes.substr(0, GetParam())));
    }
    std::string LostScale() {
        return home.file("Tav25D.INI").string() + " [SYSTEM] ScaleLength = \"(empty)\"";
    }
};

} // namespace

// The start's one list names the lost scale, and the circle on bore 1 is
// refused naming it instead of measuring with one pixel per millimetre
// (D 160 mm). The "Mag" panel still opens its list and takes a choice.
TEST_P(LostScaleSection, StartNamesTheLostScaleAndTheCircleIsRefused) {
    if (GetParam() > 0) {
        const std::string kept = platform::files::ReadWholeFile(home.file("Tav25D.INI")).value();
        ASSERT_EQ(kept.substr(kept.size() - 6), "[SCALE");
    }
    ASSERT_EQ(ui.shown.size(), 1u) << ui.shown.back().text;
    EXPECT_EQ(ui.shown[0].text.rfind(shell::GetMsgText(1956), 0), 0u) << ui.shown[0].text;
    EXPECT_NE(ui.shown[0].text.find(LostScale()), std::string::npos) << ui.shown[0].text;
    const optics::LensCalibration& lens = application->Parts().optics.Lens;
    EXPECT_EQ(lens.ScaleNo, 0);
    EXPECT_EQ(lens.ScaleLengthX, 0);
    ui.shown.clear();
    Show();
    ExpectBore1CircleRefused(LostScale());
    ui.shown.clear();

    int rows = 0;
    ASSERT_NO_FATAL_FAILURE(ClickLensOnMagPanel(application->MainWindow(), 0, rows));
    EXPECT_EQ(lens.ScaleNo, 1);
}

INSTANTIATE_TEST_SUITE_P(Bore1, LostScaleSection, ::testing::Values(size_t{150}, size_t{0}),
                         [](const auto& info) {
                             return info.param ? std::string("CutInSystem") : "Emptied";
                         });
