/*
 * Checks how samples are laid out as a plot and how the window refreshes it. MakePixelPlot derives
 * frame, curve and marker from the inner size, and Pass fetches the samples through the source's
 * callbacks, which log their order here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PixelsReach.h"
#include "optics/frmPixels.h"

using optics::MakePixelPlot;

TEST(PixelPlot, FrameFromTheInnerSizeAndOneUnitPerSample) {
    // Samples are counted from 1, so element 0 is not plotted.
    std::vector<double> v(1002, 0.0);
    for (int i = 1; i <= 300; ++i)
        v[i] = i == 1 ? 255 : (i == 300 ? 0 : 128);
    const auto p = MakePixelPlot(1000, 500, &v, 300);
    // The margins are 5 percent on each side: 50 of 1000 in width, 25 of 500 in height.
    EXPECT_FLOAT_EQ(p.left, 50);
    EXPECT_FLOAT_EQ(p.bottom, 475);
    EXPECT_FLOAT_EQ(p.W, 900);
    EXPECT_FLOAT_EQ(p.H, 450);
    ASSERT_EQ(p.curve.size(), 300u);
    // 300 samples span 300 units from the frame's left, not its 900.
    EXPECT_DOUBLE_EQ(p.curve.front().x(), 51);
    EXPECT_DOUBLE_EQ(p.curve.back().x(), 350);
    // 255 reaches 255/256 of the height, 0 lies on the bottom edge.
    EXPECT_NEAR(p.curve.front().y(), 475 - 450.0 * 255 / 256, 1e-4);
    EXPECT_DOUBLE_EQ(p.curve.back().y(), 475);
    // 128/256 of the height 450 is 225.
    EXPECT_DOUBLE_EQ(p.curve[1].y(), 475 - 225);
    EXPECT_EQ(p.markerTop, QPointF(51, 25));
    EXPECT_EQ(p.markerBottom, QPointF(51, 475));
}

TEST(PixelsWindow, PassErasesSamplesAndRedrawsTheToolsOrBlankWithoutALineTool) {
    bool line = false;
    std::string log;
    optics::PixelsSource s;
    s.LineToolPresent = [&] { return line; };
    s.DelToolElem = [&](int16_t t) { log += "del" + std::to_string(t) + " "; };
    s.Get_Pixels = [&](std::vector<double>& v, int16_t& n, float&) {
        log += "get ";
        n = 3;
        v[1] = 10, v[2] = 20, v[3] = 30;
    };
    optics::frmPixels w(s);
    w.resize(400, 200);
    w.Pass();
    EXPECT_FALSE(PixelsReach::Plot(w).shown);
    EXPECT_EQ(log, "");
    line = true;
    w.Pass();
    // The samples are fetched between the two calls, after 0 and before 1. Without a line tool
    // none of the three is made.
    EXPECT_EQ(log, "del0 get del1 ");
    ASSERT_TRUE(PixelsReach::Plot(w).shown);
    EXPECT_EQ(PixelsReach::Plot(w).curve.size(), 3u);
    EXPECT_FLOAT_EQ(PixelsReach::Plot(w).W, 360);
    // A resize shows at the next pass.
    w.resize(600, 200);
    w.Pass();
    EXPECT_FLOAT_EQ(PixelsReach::Plot(w).W, 540);
    line = false;
    w.Pass();
    EXPECT_FALSE(PixelsReach::Plot(w).shown);
}
