#include "platform/sim/SimCamera.h"
#include "CameraTruth.h"
#include "ManualClock.h"
#include "PartTruth.h"
#include "SimCameraReach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace platform::sim;

namespace {

struct CameraFixture : ::testing::Test {
    ManualClock clock;
    SimMachine m{clock};
    SimCamera cam{m};
    const double W = SimCamera::kWidth;

    // A clean, sharp camera: gray is exactly the pixel's area coverage.
    void Clean() {
        cam.noiseSigma = 0;
        cam.blur = 0;
        cam.Changed();
    }
    double Cover(int u, int v) {
        const auto& f = cam.Frame();
        return (f[static_cast<size_t>(v) * SimCamera::kWidth + u] - cam.Dark()) /
               (cam.Bright() - cam.Dark());
    }
    // Place of a dark-to-bright edge (bright to the right) in row v: the row
    // sum of the coverage from u0 to u1 is u1 + 0.5 - edge.
    double EdgeFromRowSum(int v, int u0, int u1) {
        double sum = 0;
        for (int u = u0; u <= u1; ++u)
            sum += Cover(u, v);
        return u1 + 0.5 - sum;
    }
};

} // namespace

TEST_F(CameraFixture, RowSumAcrossSharpEdgeGivesItsTruePlace) {
    Clean();
    cam.Steps()[0].rotation = 0; // the plate's left side runs along the columns
    const Block& plate = *truth::BlockNamed(m.Workpiece(), "plate");
    // Stage offsets that put the edge at different sub-pixel places, and a
    // bright side grown by a polarity shift.
    struct Case {
        double stageX, shift;
    } cases[] = {{52.0, 0}, {52.0313, 0}, {51.9377, 0}, {52.0625, 0.3}, {52.0, -0.45}};
    for (const Case& c : cases) {
        m.SetPosition({c.stageX, 100, cam.focusZ});
        cam.edgeShift = c.shift;
        cam.Changed();
        const double truth = truth::PixelOf(cam, plate.min.x, 100, m.Position()).u - c.shift;
        ASSERT_GT(truth, 260);
        ASSERT_LT(truth, 340);
        for (int v : {100, 240, 400})
            EXPECT_NEAR(EdgeFromRowSum(v, 250, 350), truth, 0.01) << c.stageX << " " << c.shift;
    }
}

namespace {

// The share of pixel (u, v) that lies on the part right of the line
// x = edgeX: the pixel's square carried onto the part (a parallelogram) and
// cut by the line, area against area.
double ShareRightOf(const SimCamera& cam, const Vec3& at, int u, int v, double edgeX) {
    std::vector<std::array<double, 2>> square;
    for (const auto& [du, dv] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) {
        double x = 0, y = 0;
        truth::MachineOf(cam, {u + du, v + dv}, at, x, y);
        square.push_back({x, y});
    }
    auto area = [](const std::vector<std::array<double, 2>>& p) {
        double a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& q = p[i];
            const auto& r = p[(i + 1) % p.size()];
            a += q[0] * r[1] - r[0] * q[1];
        }
        return std::abs(a) / 2;
    };
    std::vector<std::array<double, 2>> cut;
    for (size_t i = 0; i < square.size(); ++i) {
        const auto& q = square[i];
        const auto& r = square[(i + 1) % square.size()];
        if (q[0] >= edgeX) cut.push_back(q);
        if ((q[0] >= edgeX) != (r[0] >= edgeX)) {
            const double t = (edgeX - q[0]) / (r[0] - q[0]);
            cut.push_back({edgeX, q[1] + t * (r[1] - q[1])});
        }
    }
    return cut.size() < 3 ? 0 : area(cut) / area(square);
}

} // namespace

// A sharp straight edge running across the pixel grid at any slant: every
// pixel it crosses is as bright as the share of its area on the material,
// to the byte's rounding (a ramp one pixel wide across the edge is off by up
// to 8 gray levels at 45 degrees). The plate's left side, the camera turned.
TEST_F(CameraFixture, SlantedEdgeShadesEachPixelByItsAreaOnTheMaterial) {
    Clean();
    const Block& plate = *truth::BlockNamed(m.Workpiece(), "plate");
    const double level = 1 / (cam.Bright() - cam.Dark()); // one gray level as coverage
    for (const double turn : {0.0015, 0.3, M_PI / 4, 1.2}) {
        for (const double stageX : {50.0, 50.037}) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << " stage X " << stageX);
            cam.Steps()[0].rotation = turn;
            cam.Changed();
            m.SetPosition({stageX, 100, cam.focusZ});
            const Vec3 at = m.Position();
            int crossed = 0;
            double worst = 0;
            for (int v = 140; v <= 340; ++v)
                for (int u = 220; u <= 420; ++u) {
                    const double share = ShareRightOf(cam, at, u, v, plate.min.x);
                    if (share > 1e-3 && share < 1 - 1e-3) ++crossed;
                    worst = std::max(worst, std::abs(Cover(u, v) - share));
                }
            EXPECT_GT(crossed, 150);
            EXPECT_LT(worst, 0.51 * level) << worst / level << " gray levels";
        }
    }
}

TEST_F(CameraFixture, BlurKeepsTheEdgeWhereItIsAndDefocusSpreadsIt) {
    cam.noiseSigma = 0;
    cam.Steps()[0].rotation = 0;
    cam.blur = 1.2;
    cam.Changed();
    const Block& plate = *truth::BlockNamed(m.Workpiece(), "plate");
    m.SetPosition({52.02, 100, cam.focusZ});
    const double truth = truth::PixelOf(cam, plate.min.x, 100, m.Position()).u;
    EXPECT_NEAR(EdgeFromRowSum(240, 250, 350), truth, 0.03);
    auto steepest = [&] {
        double g = 0;
        for (int u = 250; u < 350; ++u)
            g = std::max(g, Cover(u + 1, 240) - Cover(u, 240));
        return g;
    };
    const double sharp = steepest();
    m.SetPosition({52.02, 100, cam.focusZ + 2.5});
    const double defocused = steepest();
    EXPECT_GT(sharp, 0.3);
    EXPECT_LT(defocused, sharp / 2); // sigma 1.2 against 3.2
    EXPECT_NEAR(EdgeFromRowSum(240, 250, 350), truth, 0.03);
}

TEST_F(CameraFixture, BoreAppearsWhereTheTrueScaleRotationAndShiftPutIt) {
    Clean();
    const VCylinder& bore = *truth::Bore(m.Workpiece(), "bore1");
    struct Case {
        int step;
        Vec3 at;
    } cases[] = {{0, {bore.cx + 3, bore.cy - 2, 30}},
                 {0, {bore.cx - 4.5, bore.cy + 1, 30}},
                 {1, {bore.cx + 0.5, bore.cy - 0.3, 30}}};
    for (const auto& [step, at] : cases) {
        cam.SetStep(step);
        {
            m.SetPosition(at);
            // Centroid of the dark (uncovered) area about the bore.
            const PixelPoint c = truth::PixelOf(cam, bore.cx, bore.cy, at);
            const double r = bore.diameter / 2 * std::abs(truth::CurrentStep(cam).scaleX) + 3;
            double su = 0, sv = 0, s = 0;
            for (int v = static_cast<int>(c.v - r); v <= c.v + r; ++v)
                for (int u = static_cast<int>(c.u - r); u <= c.u + r; ++u) {
                    ASSERT_TRUE(u >= 0 && u < W && v >= 0 && v < SimCamera::kHeight);
                    const double dark = 1 - Cover(u, v);
                    su += u * dark, sv += v * dark, s += dark;
                }
            EXPECT_NEAR(su / s, c.u, 0.02) << step;
            EXPECT_NEAR(sv / s, c.v, 0.02) << step;
            // The area matches the true diameter at that axis' scale.
            const ZoomStep& z = truth::CurrentStep(cam);
            EXPECT_NEAR(s, M_PI * bore.diameter * bore.diameter / 4 * std::abs(z.scaleX * z.scaleY),
                        1.0);
        }
    }
}

TEST_F(CameraFixture, OneFramePerVideoPeriodWithSeededNoise) {
    m.SetPosition({100, 100, 30});
    const std::vector<uint8_t> first = cam.Frame();
    EXPECT_EQ(SimCameraReach::RenderCount(cam), 1u);
    clock.Advance(cam.videoPeriod * 0.5);
    cam.Frame();
    EXPECT_EQ(SimCameraReach::RenderCount(cam), 1u); // same period, same frame
    clock.Advance(cam.videoPeriod);
    const std::vector<uint8_t> second = cam.Frame();
    EXPECT_EQ(SimCameraReach::RenderCount(cam), 2u);
    EXPECT_NE(first, second); // fresh noise
    cam.frozen = true;
    clock.Advance(cam.videoPeriod * 3);
    EXPECT_EQ(cam.Frame(), second);
    // A second camera with the same seed gives the same frames.
    ManualClock clock2;
    SimMachine m2{clock2};
    SimCamera cam2{m2};
    m2.SetPosition({100, 100, 30});
    EXPECT_EQ(cam2.Frame(), first);
    // A hand on the stage gives a new frame at once.
    m2.SetPosition({101, 100, 30});
    cam2.Frame();
    EXPECT_EQ(SimCameraReach::RenderCount(cam2), 2u);
}

// On a clock that runs by itself (the program's) the noise is the scene's,
// never the moment's: the same place gives the same frame in every video
// period and on every camera of the same seed, another place other noise.
TEST(CameraNoise, OnAClockThatRunsByItselfTheNoiseIsTheScenes) {
    PacedClock clock; // held: time moves only by the steps below
    clock.Pace();
    SimMachine m{clock};
    SimCamera cam{m};
    cam.noiseSigma = 4;
    cam.Changed();
    m.SetPosition({100, 100, 30});
    const std::vector<uint8_t> first = cam.Frame();
    const uint64_t period = SimCameraReach::FrameIndex(cam);
    for (double later : {0.5, 1.0, 7.0}) {
        clock.Step(cam.videoPeriod * later);
        EXPECT_EQ(cam.Frame(), first) << later;
    }
    EXPECT_GT(SimCameraReach::FrameIndex(cam), period);
    EXPECT_EQ(SimCameraReach::RenderCount(cam), 1u); // kept while nothing changes
    // Another place a micrometre higher: the same picture under other noise.
    m.SetPosition({100, 100, 30.001});
    const std::vector<uint8_t> other = cam.Frame();
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differ += first[i] != other[i];
    EXPECT_GT(differ, first.size() / 2);
    // Back at the first place, and on a second camera of the same seed at
    // another time: the first frame again.
    m.SetPosition({100, 100, 30});
    EXPECT_EQ(cam.Frame(), first);
    PacedClock clock2;
    SimMachine m2{clock2};
    SimCamera cam2{m2};
    cam2.noiseSigma = 4;
    cam2.Changed();
    m2.SetPosition({100, 100, 30});
    EXPECT_EQ(cam2.Frame(), first);
    // Another seed, other noise.
    cam2.Reseed(8);
    EXPECT_NE(cam2.Frame(), first);
}

TEST_F(CameraFixture, LightSetsTheGrayLevels) {
    Clean();
    m.SetPosition({150, 100, 30}); // plate everywhere
    cam.light = 0.5;
    cam.Changed();
    EXPECT_EQ(cam.Frame()[240 * 640 + 320], 120);
    m.SetPosition({20, 20, 30}); // off the plate
    EXPECT_EQ(cam.Frame()[240 * 640 + 320], 30);
    // A boss on the plate shows in the gray of its higher top.
    const VCylinder& boss = *truth::Boss(m.Workpiece(), "boss1");
    m.SetPosition({boss.cx, boss.cy, 30});
    EXPECT_EQ(cam.Frame()[240 * 640 + 320], std::lround(cam.TopGray(boss.zTop)));
    EXPECT_LT(cam.TopGray(boss.zTop), cam.Bright() - 20);
    EXPECT_EQ(cam.Frame()[240 * 640 + 320 + 100], std::lround(cam.Bright())); // plate beside it
    // The tilted face shows its outline in the gray of its middle height.
    const Ramp& ramp = *truth::RampNamed(m.Workpiece(), "ramp1");
    const double mid = (ramp.min.x + ramp.maxX) / 2;
    m.SetPosition({mid, (ramp.min.y + ramp.maxY) / 2, 30});
    EXPECT_EQ(cam.Frame()[240 * 640 + 320], std::lround(cam.TopGray(ramp.TopZ(mid))));
    const PixelPoint beyond =
        truth::PixelOf(cam, ramp.maxX + 1, (ramp.min.y + ramp.maxY) / 2, m.Position());
    EXPECT_EQ(cam.Frame()[240 * 640 + static_cast<size_t>(beyond.u)], std::lround(cam.Bright()));
}

TEST_F(CameraFixture, RadialScaleErrorEnlargesTheFieldTowardsItsCorners) {
    Clean();
    const VCylinder& bore = *truth::Bore(m.Workpiece(), "bore2");
    ZoomStep& z = cam.Steps()[0];
    z.radial = 4e-8; // 1 % more scale at 500 pixels from the centre
    cam.Changed();
    // Truth both ways: a part point shown at a pixel maps back to that point.
    const Vec3 at{bore.cx + 25, bore.cy - 18, 30};
    const PixelPoint p = truth::PixelOf(cam, bore.cx, bore.cy, at);
    double x = 0, y = 0;
    truth::MachineOf(cam, p, at, x, y);
    EXPECT_NEAR(x, bore.cx, 1e-9);
    EXPECT_NEAR(y, bore.cy, 1e-9);
    // The bore far from the centre shows larger by the local factor; its dark
    // area's centroid lies near where the truth puts its centre (its outer
    // side, enlarged more, pulls the centroid outwards by a few hundredths).
    const double r0 = std::hypot(p.u - 320 - z.shiftX, p.v - 240 - z.shiftY);
    ASSERT_GT(r0, 180);
    m.SetPosition(at);
    const double reach = bore.diameter / 2 * std::abs(z.scaleX) * 1.02 + 3;
    double su = 0, sv = 0, s = 0;
    for (int v = static_cast<int>(p.v - reach); v <= p.v + reach; ++v)
        for (int u = static_cast<int>(p.u - reach); u <= p.u + reach; ++u) {
            ASSERT_TRUE(u >= 0 && u < W && v >= 0 && v < SimCamera::kHeight);
            const double dark = 1 - Cover(u, v);
            su += u * dark, sv += v * dark, s += dark;
        }
    EXPECT_NEAR(su / s, p.u, 0.1);
    EXPECT_NEAR(sv / s, p.v, 0.1);
    const double plainArea =
        M_PI * bore.diameter * bore.diameter / 4 * std::abs(z.scaleX * z.scaleY);
    // Tangentially 1 + k r^2, radially about 1 + 3 k r^2.
    const double k = z.radial * r0 * r0;
    EXPECT_NEAR(s / plainArea, (1 + k) * (1 + 3 * k), 0.002);
    EXPECT_GT(s / plainArea, 1.005);
}

// The picture under the noise is made once per stage position and set-up;
// each video period lays fresh noise over it, and every frame is the same
// bytes as an uncached render of that position and period.
TEST_F(CameraFixture, KeptPictureGivesTheFramesOfAFreshRender) {
    auto expectFresh = [&](const char* what) {
        std::vector<uint8_t> fresh;
        SimCameraReach::Render(cam, m.Position(), SimCameraReach::FrameIndex(cam), fresh);
        EXPECT_EQ(cam.Frame(), fresh) << what;
    };
    m.SetPosition({100, 80, cam.focusZ - 2}); // a little out of focus
    cam.specks = 3;
    cam.Changed();
    cam.Frame();
    expectFresh("first");
    EXPECT_EQ(SimCameraReach::PictureRenderCount(cam), 1u);
    for (int i = 0; i < 2; ++i) {
        clock.Advance(cam.videoPeriod);
        cam.Frame();
    }
    expectFresh("a later period");
    EXPECT_EQ(SimCameraReach::PictureRenderCount(cam), 1u);
    EXPECT_EQ(SimCameraReach::RenderCount(cam), 3u); // fresh noise each period
    // Each of these makes the picture again at once, in the same period.
    struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"light", [&] { cam.light = 0.6; }},
        {"zoom step", [&] { cam.SetStep(1); }},
        {"part", [&] { m.Workpiece().bores[0].diameter += 1; }},
    };
    uint64_t pictures = SimCameraReach::PictureRenderCount(cam);
    for (const Change& c : changes) {
        c.make();
        cam.Frame();
        EXPECT_EQ(SimCameraReach::PictureRenderCount(cam), ++pictures) << c.what;
        expectFresh(c.what);
    }
    // Without noise a new period gives the same bytes and no new picture.
    cam.noiseSigma = 0;
    cam.Changed();
    const std::vector<uint8_t> still = cam.Frame();
    ++pictures;
    clock.Advance(cam.videoPeriod * 2);
    EXPECT_EQ(cam.Frame(), still);
    EXPECT_EQ(SimCameraReach::PictureRenderCount(cam), pictures);
}

// The camera's own features beyond the plate: the calibration circles, the
// slot, the pad, the ring gauge and the back-lit silhouettes. Without blur
// and noise a pixel's gray is its coverage, so the ink's area and centroid
// over a box about the feature are its true area and centre.
TEST_F(CameraFixture, CameraFeaturesShowTheirTrueAreaAndCentre) {
    Clean();
    cam.SetStep(1);
    const Part& part = m.Workpiece();
    const double disc4 = M_PI * 4, pinArea = 20 * 3 + M_PI * 2.25;
    // Each box holds the feature and its own ground only.
    struct Case {
        const char* what;
        double cx, cy, halfX, halfY, area;
        bool darkInk; // dark ink on bright ground
    } cases[] = {
        {"cal22", 280, 182, 2.5, 2.5, M_PI * 2.25, true},
        {"slot1", 88, 14, 10, 6, truth::SlotArea(*truth::SlotNamed(part, "slot1")), true},
        {"pad", 128, 13, 10, 7, 160, false},
        {"gauge", 155, 14, 3, 3, M_PI * 6.25, true},
        {"b4", 208, 16, 2.6, 2.6, disc4, true},
        {"w2", 243.5, 9.5, 3.5, 2.5, 15, false},
        {"pin", 277, 140, 12.5, 2.5, pinArea, true},
    };
    for (const Case& c : cases) {
        m.SetPosition({c.cx, c.cy, cam.focusZ});
        const Vec3 at = m.Position();
        const auto& f = cam.Frame();
        const PixelPoint lo = truth::PixelOf(cam, c.cx - c.halfX, c.cy + c.halfY, at);
        const PixelPoint hi = truth::PixelOf(cam, c.cx + c.halfX, c.cy - c.halfY, at);
        ASSERT_TRUE(lo.u >= 0 && lo.v >= 0 && hi.u < 639 && hi.v < 479)
            << c.what << " " << lo.u << " " << lo.v << " " << hi.u << " " << hi.v;
        double sum = 0, su = 0, sv = 0;
        for (int v = static_cast<int>(std::ceil(lo.v)); v <= static_cast<int>(hi.v); ++v)
            for (int u = static_cast<int>(std::ceil(lo.u)); u <= static_cast<int>(hi.u); ++u) {
                const double g = f[static_cast<size_t>(v) * SimCamera::kWidth + u];
                double k = (g - cam.Dark()) / (cam.Bright() - cam.Dark());
                if (c.darkInk) k = 1 - k;
                sum += k, su += k * u, sv += k * v;
            }
        const ZoomStep& z = truth::CurrentStep(cam);
        EXPECT_NEAR(sum, c.area * std::abs(z.scaleX * z.scaleY), 0.003 * sum) << c.what;
        const PixelPoint truth = truth::PixelOf(cam, c.cx, c.cy, at);
        EXPECT_NEAR(su / sum, truth.u, 0.02) << c.what;
        EXPECT_NEAR(sv / sum, truth.v, 0.02) << c.what;
    }
    // The pin's far end lies on its axis half its diameter beyond the bar.
    double ex = 0, ey = 0;
    truth::PinEnd(truth::PaneNamed(part, "pinPane")->blobs[0], ex, ey);
    EXPECT_DOUBLE_EQ(ex, 288.5);
    EXPECT_DOUBLE_EQ(ey, 140);
    // A probe in the slot touches air down to the plate's bottom.
    EXPECT_GT(part.Distance({88, 14, -3}), 2.9);
}

// A textured face over the plate: the mean Roberts gradient of a 100 x 100
// window peaks at the camera's true focus and falls away on both sides;
// the pattern is fixed to the part, so a stage step of one pixel moves it
// one pixel across the picture.
TEST_F(CameraFixture, TexturedFaceIsSharpestAtTheTrueFocusAndMovesWithThePart) {
    cam.Steps()[0].rotation = 0;
    cam.texture = 30;
    cam.Changed();
    auto roberts = [&](const std::vector<uint8_t>& f) {
        long sum = 0;
        for (int v = 190; v < 289; ++v)
            for (int u = 270; u < 369; ++u) {
                auto at = [&](int du, int dv) {
                    return static_cast<int>(f[static_cast<size_t>(v + dv) * SimCamera::kWidth +
                                              static_cast<size_t>(u + du)]);
                };
                sum += std::abs(at(1, 1) - at(0, 0)) + std::abs(at(1, 0) - at(0, 1));
            }
        return static_cast<double>(sum) / (99.0 * 99.0);
    };
    std::vector<double> values;
    for (int k = -20; k <= 20; ++k) {
        m.SetPosition({140, 100, cam.focusZ + 0.05 * k});
        values.push_back(roberts(cam.Frame()));
    }
    const auto peak = std::max_element(values.begin(), values.end()) - values.begin();
    EXPECT_EQ(peak, 20);
    for (size_t k = 1; k <= 20; ++k) {
        EXPECT_LT(values[20 + k], values[19 + k]) << k;
        EXPECT_LT(values[20 - k], values[21 - k]) << k;
    }
    // Far out of focus the face is nearly flat; in focus the texture shows.
    EXPECT_GT(values[20], 3 * values[0]);

    cam.noiseSigma = 0;
    cam.Changed();
    m.SetPosition({140, 100, cam.focusZ});
    const std::vector<uint8_t> here = cam.Frame();
    m.SetPosition({140 + 1 / cam.Steps()[0].scaleX, 100, cam.focusZ});
    const std::vector<uint8_t>& moved = cam.Frame();
    int differ = 0;
    for (int v = 100; v < 380; ++v)
        for (int u = 100; u < 540; ++u)
            differ += std::abs(moved[static_cast<size_t>(v) * SimCamera::kWidth + u] -
                               here[static_cast<size_t>(v) * SimCamera::kWidth + u + 1]) > 1;
    EXPECT_EQ(differ, 0);
}
