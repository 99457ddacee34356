#include "image/Reticle.h"
#include "image/EdgeProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "TempHome.h"
#include "platform/profile/CheckedSettings.h"

using namespace image;

namespace {

struct ReticleFixture : ::testing::Test {
    TempHome home;
    ReticleControls r;
    void Ini(const std::string& system, const std::string& imgline = "") {
        std::ofstream(home.file("Tav25D.INI")) << "[SYSTEM]\n" << system;
        std::ofstream(home.file("IMGLINE.INI")) << "[SYSTEM]\n" << imgline;
    }
};

} // namespace

TEST_F(ReticleFixture, EdgeRectangleSizes) {
    struct Case {
        const char* imgline;
        float side;
    } cases[] = {{"", 101},
                 {"EgdeDetectRect=250\n", 401},
                 {"EgdeDetectRect=20\n", 41},
                 {"EgdeDetectRect=-7\n", 1},
                 {"EgdeDetectRect=12.5\n", 25}};
    for (const Case& c : cases) {
        Ini("", c.imgline);
        LayoutEdgeDetectRect(r);
        EXPECT_EQ(r.Shape1.Width, c.side) << c.imgline;
        EXPECT_EQ(r.Shape1.Height, c.side) << c.imgline;
        const float h = (c.side - 1) / 2;
        EXPECT_EQ(r.Shape1.Left, 320 - h);
        EXPECT_EQ(r.Shape1.Top, 240 - h);
        EXPECT_EQ(r.Line5.X1, r.Shape1.Left);
        EXPECT_NEAR(r.Line5.Y2 - r.Line5.Y1, 0.4 * h, 1e-4);
        EXPECT_EQ(r.Line6.Y1, r.Shape1.Top);
    }
}

TEST_F(ReticleFixture, CirclesAboutThePassedCentreLinesAtTheConfiguredPlace) {
    Ini("C1D=123456\nC2D=40\nC3D=80\nC4D=-5\nCroseLineXPosi= 300 "
        "\nCroseLineYPosi=200\nCroseLineColor=255\n");
    r.Line2.BorderColor = 0xFF00; // green before the call
    LayoutReticle(r, 330, 250, "Tav25D.INI", 640, 480, 0);
    // Six digits in a five-character buffer: refused, not read as 12345.
    EXPECT_EQ(r.ConCircle[1].Width, 1);
    EXPECT_EQ(r.ConCircle[2].Width, 40);
    EXPECT_EQ(r.ConCircle[2].Left, 310);
    EXPECT_EQ(r.ConCircle[2].Top, 230);
    EXPECT_EQ(r.ConCircle[4].Width, 0);            // no negative circle
    EXPECT_EQ(r.ConCircle[2].BorderColor, 0xFF00); // the lines' colour before
    EXPECT_TRUE(r.ConCircle[3].Visible);
    EXPECT_EQ(r.Line2.X1, 300);
    EXPECT_EQ(r.Line1.Y1, 200);
    EXPECT_EQ(r.Line1.BorderColor, 255);
    EXPECT_EQ(r.Shape1.Left, 250); // the rectangle follows the lines
    LayoutReticle(r, 300, 200, "Tav25D.INI", 640, 480, 1);
    EXPECT_EQ(r.ConCircle[2].BorderColor, 255); // the new colour at the next call
    EXPECT_TRUE(r.Line1.Visible);
}

// Circles and a colour no reticle can have read as the keys' defaults, each
// key noted once for the operator (a diameter holds five characters).
TEST_F(ReticleFixture, DamagedCirclesAndColourReadAsTheDefaultsAndAreNoted) {
    platform::profile::ResetReplacedSettings();
    Ini("C1D=1E999\nC2D=-1E999\nC3D=nan\nCroseLineColor=1E999\n");
    LayoutReticle(r, 330, 250, "Tav25D.INI", 640, 480, 0);
    EXPECT_EQ(r.ConCircle[1].Width, 1);
    EXPECT_EQ(r.ConCircle[2].Width, 1);
    EXPECT_EQ(r.ConCircle[3].Width, 0); // no number reads 0: no circle
    EXPECT_EQ(r.Line1.BorderColor, 1);
    std::vector<std::string> noted;
    for (const auto& n : platform::profile::TakeReplacedSettings())
        noted.push_back(n.key + "=" + n.found + "->" + n.used);
    EXPECT_EQ(noted, (std::vector<std::string>{"C1D=1E999->1", "C2D=-1E999->1",
                                               "CroseLineColor=1E999->1"}));
}

// The cross line's place is the camera's origin for every point taken on
// the picture: it lies on the frame, its edges included; anything else
// reads as the default place and is noted with the key and the value.
TEST_F(ReticleFixture, CameraOriginLiesOnTheFrame) {
    struct Case {
        const char* x;
        float read; // 320: the default, noted
    } cases[] = {{"300", 300},   {"0", 0},       {"640", 640},  {"640.5", 320},
                 {"-0.5", 320},  {"30000", 320}, {"1E30", 320}, {"1E-300", 0},
                 {"-1E30", 320}, {"inf", 0}}; // no leading number reads 0, as every setting
    for (const Case& c : cases) {
        platform::profile::ResetReplacedSettings();
        Ini(std::string("CroseLineXPosi=") + c.x + "\nCroseLineYPosi=" + c.x + "\n");
        const CrossPlace origin = CameraOrigin("Tav25D.INI", 640, 480);
        EXPECT_FLOAT_EQ(origin.x, c.read) << c.x;
        const auto noted = platform::profile::TakeReplacedSettings();
        const bool refusedX = c.read == 320;
        std::vector<std::string> keys;
        for (const auto& n : noted) {
            keys.push_back(n.key);
            EXPECT_EQ(n.file, home.file("Tav25D.INI").string());
            EXPECT_EQ(n.found, c.x);
        }
        // Y on a frame 480 high: 640 lies off it.
        const bool refusedY = refusedX || c.read > 480;
        EXPECT_FLOAT_EQ(origin.y, refusedY ? 240 : c.read) << c.x;
        std::vector<std::string> expected;
        if (refusedX) expected.push_back("CroseLineXPosi");
        if (refusedY) expected.push_back("CroseLineYPosi");
        EXPECT_EQ(keys, expected) << c.x;
    }
}

TEST(ReticleGeometry, PointLineDistance) {
    EXPECT_EQ(ImagePointLineDist(3, 4, 3, 4, 10, 10), 0);
    EXPECT_FLOAT_EQ(ImagePointLineDist(0, 0, 10, 0, 5, 3), 3);
    EXPECT_FLOAT_EQ(ImagePointLineDist(0, 0, 10, 0, 5, -3), 3);
    EXPECT_FLOAT_EQ(ImagePointLineDist(0, 0, 10, 10, 10, 0), static_cast<float>(std::sqrt(50.0)));
}

TEST(EdgeLabels, FlagAndPlaces) {
    ReticleControls r;
    r.EdgeRectHalfSize = 50;
    struct Flag {
        const char* caption;
        bool shown;
    } flags[] = {{"0", false}, {"1", true}, {"-3.5", true}, {"abc", false}, {"", false}};
    for (const Flag& f : flags) {
        r.ConCircle[0].Visible = !f.shown;
        EdgeFlagChanged(r, f.caption, "ON");
        EXPECT_EQ(r.ConCircle[0].Visible, f.shown) << f.caption;
    }
    r.ConCircle[0].Visible = false;
    EdgeFlagChanged(r, "1", "Ima"); // the probe is off: nothing changes
    EXPECT_FALSE(r.ConCircle[0].Visible);

    struct Place {
        const char* x;
        const char* y;
        float line5, line6;
    } places[] = {{"1", "1", 270, 190},
                  {"101", "7", 370, 196},
                  {"abc", "101", 269, 290},
                  // No picture holds these places: the lines stay.
                  {"1E300", "1E999", 269, 290}};
    for (const Place& p : places) {
        EdgePlaceChanged(r, p.x, p.y);
        EXPECT_EQ(r.Line5.X1, p.line5) << p.x;
        EXPECT_EQ(r.Line5.X2, p.line5);
        EXPECT_EQ(r.Line6.Y1, p.line6) << p.y;
        EXPECT_EQ(r.Line6.Y2, p.line6);
    }
}

namespace {

// A frame buffer whose 5 x 5 block about the centre is scripted per tick.
struct ScriptedVcmd : platform::devices::VcmdLib {
    int block[5][5] = {};
    bool fail = false;
    int32_t VCMD_GetFrameBufPixel(int16_t x, int16_t y) override {
        if (fail) throw std::runtime_error("no frame buffer");
        const int g = block[y - 240 + 2][x - 320 + 2];
        return g | g << 8 | g << 16;
    }
    void Fill(int bright, int dark, int brightColumns) {
        for (auto& row : block)
            for (int j = 0; j < 5; ++j)
                row[j] = j < brightColumns ? bright : dark;
    }
};

} // namespace

TEST(EdgeProbe, HitsAndMisses) {
    ScriptedVcmd v;
    struct Block {
        int bright, dark, columns;
        bool hit;
    } blocks[] = {
        {200, 40, 2, true},   // 10 near the maximum
        {200, 170, 2, false}, // max - min equal to the threshold (30)
        {200, 40, 4, false},  // 20 near the maximum
        {200, 40, 1, false},  // 5 near the maximum
        {200, 40, 3, true},   // 15
    };
    for (const Block& b : blocks) {
        ReticleControls r;
        EdgeProbeState p;
        v.Fill(b.bright, b.dark, b.columns);
        ASSERT_TRUE(EdgeProbeTick(p, r, &v, 30, 0, 0));
        EXPECT_EQ(p.EdgeProbeHits, b.hit ? 1 : 0) << b.bright << " " << b.dark << " " << b.columns;
        EXPECT_EQ(p.EdgeProbeMisses, b.hit ? 0 : 1);
    }
    // Hits on ticks 1, 3 and 5 with misses between: shown on tick 5, the
    // misses zeroed there; then four misses hide it at the fourth.
    ReticleControls r;
    EdgeProbeState p;
    const bool ticks[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i) {
        v.Fill(200, ticks[i] ? 40 : 200, 2);
        EdgeProbeTick(p, r, &v, 30, 0, 0);
        EXPECT_EQ(r.ConCircle[0].Visible, i == 4) << i;
    }
    EXPECT_EQ(p.EdgeProbeMisses, 0);
    v.Fill(200, 200, 2);
    for (int i = 1; i <= 5; ++i) {
        EdgeProbeTick(p, r, &v, 30, 0, 0);
        EXPECT_EQ(r.ConCircle[0].Visible, i < 4) << i;
    }
    EXPECT_EQ(p.EdgeProbeHits, 0);
    // Resting on an edge for longer than the count holds keeps the probe
    // going and the indicator shown.
    v.Fill(200, 40, 2);
    for (int i = 0; i < 40000; ++i)
        ASSERT_TRUE(EdgeProbeTick(p, r, &v, 30, 0, 0)) << i;
    EXPECT_TRUE(r.ConCircle[0].Visible);
    EXPECT_GT(p.EdgeProbeHits, 2);
    // Offsets move the block read; a failing read ends the tick with false.
    v.fail = true;
    EXPECT_FALSE(EdgeProbeTick(p, r, &v, 30, 0, 0));
    EXPECT_FALSE(EdgeProbeTick(p, r, nullptr, 30, 0, 0));
}
