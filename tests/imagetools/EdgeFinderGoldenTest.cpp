// The edge finder's results on frames of the simulated camera, pinned to the
// last bit: a table of scan lines across straight and round edges, in and out
// of focus, partly outside the frame and along its border rows, with the
// values the finder gave before its reads and filter responses were made
// faster (taken again when the edge came to be placed at the centre of its
// gray slope, and for the round edges again when a slanted line's edge came
// to be placed along the one row or column about it, and when the camera
// came to shade the pixels on a slanted edge by their area on the material).
// And the bulk read of the card against reading pixel by pixel.
#include "EdgeFinderReach.h"
#include "ManualClock.h"
#include "imagetools/EdgeFinder.h"

#include "TempHome.h"
#include "platform/devices/SimCaptureLibs.h"
#include "platform/sim/SimCamera.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace imagetools;
namespace sim = platform::sim;
namespace dev = platform::devices;

namespace {

struct Rig {
    TempHome home;
    sim::ManualClock clock;
    sim::SimMachine machine{clock};
    sim::SimCamera cam{machine};
    dev::SimIv4 iv4{cam};
    CaptureState st;
    std::vector<int32_t> codes;
    CaptureGraySource gray{
        st, {&iv4, nullptr, nullptr}, nullptr, [this](int32_t r) { codes.push_back(r); }};
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{gray, settings};
    Rig() {
        EdgeSettings::Invalidate();
        iv4.IV4StartGrab(1);
        st.GrabCard = 1;
        f.AutoToolCalType = 1;
        f.LI_para_mod_ave = 0.7;
    }
    void At(sim::Vec3 p) {
        cam.frozen = false;
        machine.SetPosition(p);
        cam.Frame();
        cam.frozen = true;
    }
};

struct Line {
    int16_t x1, y1, x2, y2;
};

// Straight edges: the plate's left side through the picture's middle.
const Line kPlate[] = {
    {270, 240, 369, 240}, {369, 240, 270, 240}, {0, 100, 639, 100},   {300, 0, 340, 479},
    {280, 200, 360, 260}, {-20, 240, 100, 240}, {0, 1, 639, 1},       {600, 240, 700, 240},
    {330, 300, 300, 310}, {319, 10, 321, 470},  {250, 479, 390, 479}, {200, 50, 440, 60},
};
// Round edges: bore 1 (80 px radius) about the picture's middle.
const Line kBore[] = {
    {320, 240, 420, 240}, {320, 240, 320, 130}, {320, 240, 390, 310}, {320, 240, 250, 180},
    {420, 240, 320, 240}, {320, 100, 320, 240}, {230, 250, 330, 245}, {300, 330, 310, 230},
};

struct Result {
    int flag;
    double x, y;
};

// What the finder gave, in the order of the runs below.
const Result kGolden[] = {
    {1, 0x1.40a0ebf409d91p+8, 0x1.ep+7},              // plate 0
    {1, 0x1.40a0ebf409d91p+8, 0x1.ep+7},              // plate 1
    {1, 0x1.40cd01b66d6ep+8, 0x1.9p+6},               // plate 2
    {1, 0x1.407f4947f0afap+8, 0x1.eafe928fe15f3p+7},  // plate 3
    {1, 0x1.409b820c459fdp+8, 0x1.cd3704188b3fap+7},  // plate 4
    {-1, 0x1.409b820c459fdp+8, 0x1.cd3704188b3fap+7}, // plate 5
    {-1, 0x1.409b820c459fdp+8, 0x1.cd3704188b3fap+7}, // plate 6
    {1, 0x1.3fc0f5f4008a2p+9, 0x1.ep+7},              // plate 7
    {1, 0x1.4081bd7509ep+8, 0x1.2fp+8},               // plate 8
    {1, 0x1.408935a91511ap+8, 0x1.628935a91511ap+8},  // plate 9
    {1, 0x1.40367d15a1b68p+8, 0x1.dfp+8},             // plate 10
    {1, 0x1.40eaeccaf662p+8, 0x1.b8p+5},              // plate 11
    {1, 0x1.3e3af7e347e9fp+8, 0x1.ep+7},              // plate blurred 0
    {1, 0x1.3e3afcee2c9p+8, 0x1.ep+7},                // plate blurred 1
    {1, 0x1.3e5c9e0dd1ea8p+8, 0x1.9p+6},              // plate blurred 2
    {-1, 0x1.3e5c9e0dd1ea8p+8, 0x1.9p+6},             // plate blurred 3
    {1, 0x1.3e2e04b729b6ep+8, 0x1.cap+7},             // plate blurred 4
    {-1, 0x1.3e2e04b729b6ep+8, 0x1.cap+7},            // plate blurred 5
    {-1, 0x1.3e2e04b729b6ep+8, 0x1.cap+7},            // plate blurred 6
    {1, 0x1.3f5fd88fd530ap+9, 0x1.ep+7},              // plate blurred 7
    {1, 0x1.3e26d3b69a57dp+8, 0x1.3p+8},              // plate blurred 8
    {-1, 0x1.3e26d3b69a57dp+8, 0x1.3p+8},             // plate blurred 9
    {1, 0x1.3ddb4be95cdd7p+8, 0x1.dfp+8},             // plate blurred 10
    {1, 0x1.3e8310dd0cc91p+8, 0x1.b8p+5},             // plate blurred 11
    {1, 0x1.3e3af7e347e9fp+8, 0x1.ep+7},              // plate fixed level 0
    {1, 0x1.3e8p+8, 0x1.ep+7},                        // plate fixed level 1
    {1, 0x1.3e5c9e0dd1ea8p+8, 0x1.9p+6},              // plate fixed level 2
    {-1, 0x1.3e5c9e0dd1ea8p+8, 0x1.9p+6},             // plate fixed level 3
    {1, 0x1.3e2e04b729b6ep+8, 0x1.cap+7},             // plate fixed level 4
    {-1, 0x1.3e2e04b729b6ep+8, 0x1.cap+7},            // plate fixed level 5
    {-1, 0x1.3e2e04b729b6ep+8, 0x1.cap+7},            // plate fixed level 6
    {1, 0x1.3f5fd88fd530ap+9, 0x1.ep+7},              // plate fixed level 7
    {1, 0x1.3e8p+8, 0x1.3p+8},                        // plate fixed level 8
    {-1, 0x1.3e8p+8, 0x1.3p+8},                       // plate fixed level 9
    {1, 0x1.3d8p+8, 0x1.dfp+8},                       // plate fixed level 10
    {1, 0x1.3e8310dd0cc91p+8, 0x1.b8p+5},             // plate fixed level 11
    {1, 0x1.8f0e0f2439c92p+8, 0x1.ep+7},              // bore 0
    {1, 0x1.4p+8, 0x1.3a85016e1f76cp+7},              // bore 1
    {1, 0x1.76702dc12fd1bp+8, 0x1.27p+8},             // bore 2
    {1, 0x1.017b64420e40bp+8, 0x1.74p+7},             // bore 3
    {1, 0x1.8f0e0f24fbf47p+8, 0x1.ep+7},              // bore 4
    {1, 0x1.4p+8, 0x1.3a85016e1f76bp+7},              // bore 5
    {1, 0x1.dfd7a92ab25bdp+7, 0x1.f4p+7},             // bore 6
    {1, 0x1.2ep+8, 0x1.3b542343b4ad6p+8},             // bore 7
};

} // namespace

TEST(EdgeFinderGolden, ScanLinesGiveTheirPinnedEdges) {
    Rig r;
    size_t k = 0;
    auto run = [&](const char* name, const Line* lines, size_t n) {
        for (size_t i = 0; i < n; ++i, ++k) {
            const Line& l = lines[i];
            ASSERT_LT(k, std::size(kGolden));
            r.f.FindEdgeOnScanLine(l.x1, l.y1, l.x2, l.y2);
            EXPECT_EQ(r.f.EdgeFoundFlag, kGolden[k].flag) << name << " " << i;
            EXPECT_EQ(r.f.EdgePtX, kGolden[k].x) << name << " " << i;
            EXPECT_EQ(r.f.EdgePtY, kGolden[k].y) << name << " " << i;
        }
    };
    r.At({50, 80, 30});
    run("plate", kPlate, std::size(kPlate));
    r.At({50.3, 80, 32.5}); // out of focus
    run("plate blurred", kPlate, std::size(kPlate));
    r.f.FixedEdgeMode = 1;
    r.f.FixedEdgeLevel = 25;
    run("plate fixed level", kPlate, std::size(kPlate));
    r.f.FixedEdgeMode = 0;
    r.At({100.2, 79.7, 30});
    r.f.AutoToolCalType = 4;
    r.f.CI_para_mod_ave = 0.5;
    run("bore", kBore, std::size(kBore));
    EXPECT_EQ(k, std::size(kGolden));

    // The line tool's profile and its crossing.
    std::vector<double> pos;
    int16_t count = 0;
    float board = -7;
    r.f.Get_Pixels(320.4f, 240.6f, 421.5f, 243.2f, pos, count, board);
    EXPECT_EQ(count, 103);
    EXPECT_EQ(board, 0x1.3ep+6f);
    EXPECT_EQ(pos[50], 0x1.48p+5);
}

namespace {
// The same card read one pixel at a time.
struct PixelByPixel final : GraySource {
    GraySource& card;
    explicit PixelByPixel(GraySource& c) : card(c) {}
    double colorY(int16_t x, int16_t y) override { return card.colorY(x, y); }
};
} // namespace

// Seeded lines of every direction and length, many running over the card's
// border (with its coordinate offsets): the bulk read gives the profile and
// the edge that pixel-by-pixel reads give.
TEST(EdgeFinderGolden, RunReadsMatchPixelReads) {
    Rig r;
    r.st.ImageXOffset = 3;
    r.st.ImageYOffset = -2;
    PixelByPixel single(r.gray);
    EdgeFinder one(single, r.settings);
    one.AutoToolCalType = r.f.AutoToolCalType = 4;
    one.CI_para_mod_ave = r.f.CI_para_mod_ave = 0.6;
    r.At({100.2, 79.7, 30});
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> px(-40, 680), len(1, 300);
    std::uniform_real_distribution<double> turn(0, 2 * M_PI);
    for (int k = 0; k < 400; ++k) {
        const int16_t x1 = static_cast<int16_t>(px(rng)),
                      y1 = static_cast<int16_t>(px(rng) * 3 / 4);
        const double a = turn(rng), l = len(rng);
        // every fourth line along a row or a column
        const double c = k % 4 == 0 ? std::round(std::cos(a)) : std::cos(a);
        const double s = k % 4 == 0 ? std::round(std::sin(a)) : std::sin(a);
        const auto x2 = static_cast<int16_t>(x1 + std::lround(l * c));
        const auto y2 = static_cast<int16_t>(y1 + std::lround(l * s));
        r.f.FindEdgeOnScanLine(x1, y1, x2, y2);
        one.FindEdgeOnScanLine(x1, y1, x2, y2);
        ASSERT_EQ(EdgeFinderReach::SampleCount(r.f), EdgeFinderReach::SampleCount(one)) << k;
        for (int i = 1; i <= EdgeFinderReach::SampleCount(one); ++i)
            ASSERT_EQ(r.f.GrayProfile[i], one.GrayProfile[i]) << k << " sample " << i;
        EXPECT_EQ(r.f.EdgeFoundFlag, one.EdgeFoundFlag) << k;
        EXPECT_EQ(r.f.EdgePtX, one.EdgePtX) << k;
        EXPECT_EQ(r.f.EdgePtY, one.EdgePtY) << k;
    }
    // One card call for a row inside the frame, and one per row of a slanted
    // line; none for the pixels outside the card's border.
    r.codes.clear();
    r.f.FindEdgeOnScanLine(100, 240, 199, 240);
    EXPECT_EQ(r.codes.size(), 1u);
    r.codes.clear();
    r.f.FindEdgeOnScanLine(100, 240, 199, 243);
    EXPECT_EQ(r.codes.size(), 4u);
    r.codes.clear();
    r.f.FindEdgeOnScanLine(-50, 240, -2, 240);
    EXPECT_TRUE(r.codes.empty());
}
