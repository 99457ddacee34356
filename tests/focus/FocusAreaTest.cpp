// The focus-area analysis on synthetic windows: a slanted and a vertical
// edge give one accepted line and a band around it; two separate bars whose
// lines cross inside the window add the corner area; an L-shaped edge is one
// group; a uniform window marks its whole inside; speckles leave the whole
// window measured. And the two geometric helpers.
#include "focus/FocusArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace focus;

namespace {

std::vector<float> Cells(const std::function<float(int, int)>& gray) {
    std::vector<float> c(static_cast<size_t>(kCells) * kCells, 0);
    for (int y = 0; y <= 120; ++y)
        for (int x = 0; x <= 120; ++x)
            c[static_cast<size_t>(CellIndex(x, y))] = gray(x, y);
    return c;
}

// A blurred step: 40 left of `edge`, 200 right of it, over six pixels.
float Ramp(double x, double edge) {
    return static_cast<float>(40 + 160 * std::clamp((x - edge + 3) / 6, 0.0, 1.0));
}

int Marked(const FocusAreaState& a, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += a.Mask(x, y);
    return n;
}

} // namespace

TEST(FocusArea, TriangleAreaAndPointInQuadrilateral) {
    EXPECT_FLOAT_EQ(s_3(0, 0, 4, 0, 0, 3), 6.0f);
    EXPECT_EQ(s_3(0, 0, 1, 1, 2, 2), 0.0f);
    EXPECT_EQ(s_3(0, 0, 0, 0, 2, 2), 0.0f); // coincident corners
    // The square A(0,0) B(0,10) C(10,10) D(10,0).
    auto in = [](float x, float y) { return insideness_4(0, 0, 0, 10, 10, 10, 10, 0, x, y); };
    EXPECT_EQ(in(0, 10), 0); // a corner
    EXPECT_EQ(in(0, 15), 0); // on the extension of a side
    EXPECT_EQ(in(5, 5), 1);  // inside, on the diagonal
    EXPECT_EQ(in(2, 6), 1);
    EXPECT_EQ(in(20, 5), -1); // outside
}

TEST(FocusArea, LineFitOfStraightAndScatteredGroups) {
    std::vector<EdgePoint> line, blob, one{{5, 5}};
    for (int16_t x = 0; x < 40; ++x)
        line.push_back({x, static_cast<int16_t>(10 + x / 4)});
    for (int16_t x = 0; x < 20; ++x)
        for (int16_t y = 0; y < 20; ++y)
            blob.push_back({x, y});
    const EdgeLineFit f = FitEdgeLine(line);
    EXPECT_EQ(f.orientation, 1);
    EXPECT_NEAR(f.m, 0.25, 0.01);
    EXPECT_EQ(f.accepted, 1);
    EXPECT_LE(f.lower, 0);
    EXPECT_GE(f.upper, 0);
    const EdgeLineFit b = FitEdgeLine(blob);
    EXPECT_EQ(b.orientation, -1); // equal spreads
    EXPECT_EQ(b.accepted, 0);
    EXPECT_EQ(FitEdgeLine(one).accepted, 0); // a one-pixel group ends cleanly
}

TEST(FocusArea, EdgesOfTheWindow) {
    struct Case {
        const char* name;
        std::function<float(int, int)> gray;
        int16_t type;
        size_t fits;
        bool corner;
    } cases[] = {
        {"slanted", [](int x, int y) { return Ramp(x, 50 + 0.15 * y); }, 2, 1, false},
        {"vertical", [](int x, int) { return Ramp(x, 49.5); }, 2, 1, false},
        // Two bars apart whose lines cross at (50, 70) inside the window.
        {"crossing",
         [](int x, int y) {
             const double v = y >= 2 && y <= 55 ? 6 - std::abs(x - 50.0) : 0;
             const double h = x >= 2 && x <= 35 ? 6 - std::abs(y - 70.0) : 0;
             return static_cast<float>(30 + 30 * std::clamp(std::max(v, h), 0.0, 6.0));
         },
         2, 2, true},
        // An L of one bright square's two sides: one group, not straight.
        {"L-shaped", [](int x, int y) { return std::min(Ramp(x, 40), Ramp(y, 40)); }, 2, 0, false},
        {"uniform", [](int, int) { return 128.0f; }, 2, 0, false},
        {"speckle", [](int x, int y) { return (x % 20 == 5 && y % 20 == 5) ? 250.0f : 60.0f; }, 1,
         0, false},
    };
    for (const Case& c : cases) {
        FocusAreaState a;
        a.FocusMaskCount = 77; // kept when no group is large
        const FocusAnalysisResult r =
            AnalyseFocusWindow(Cells(c.gray), 0, 0, 100, 100, kFocusWindowPath, a);
        EXPECT_EQ(r.message, 0) << c.name;
        EXPECT_EQ(a.FocusMeasureType, c.type) << c.name;
        EXPECT_EQ(r.fits.size(), c.fits) << c.name;
        EXPECT_EQ(r.corner, c.corner) << c.name;
        EXPECT_EQ(Marked(a, 0, 0, 1000, 1000), c.type == 1 ? 0 : a.FocusMaskCount) << c.name;
        if (c.type == 1) {
            EXPECT_EQ(a.FocusMaskCount, 77) << c.name;
        }
        const std::string name = c.name;
        if (r.fits.size() != c.fits) continue;
        if (name == "vertical") {
            // A band about x = 49.5 as wide as the edge's group, along the
            // whole inside.
            EXPECT_EQ(r.fits[0].orientation, -1);
            EXPECT_NEAR(r.fits[0].m, 0, 1e-6);
            for (int y = 2; y <= 98; ++y) {
                EXPECT_EQ(a.Mask(49, y), 1) << y;
                EXPECT_EQ(a.Mask(30, y), 0) << y;
            }
        }
        if (name == "slanted") {
            for (int y = 5; y <= 95; y += 10) {
                const int edge = static_cast<int>(50 + 0.15 * y);
                EXPECT_EQ(a.Mask(edge, y), 1) << y;
                EXPECT_EQ(a.Mask(edge + 20, y), 0) << y;
            }
        }
        if (name == "crossing") {
            // Pixels off both bands belong to the corner area (those whose
            // area sums match exactly).
            int off = 0;
            for (int y = 1; y < 100; ++y)
                for (int x = 1; x < 100; ++x)
                    off += std::abs(x - 50) > 6 && std::abs(y - 70) > 6 ? a.Mask(x, y) : 0;
            EXPECT_GT(off, 0);
        }
        if (name == "uniform") {
            EXPECT_EQ(a.FocusMaskCount, 99 * 99);
        }
    }
}

TEST(FocusArea, WindowsWithoutInsideEndCleanly) {
    FocusAreaState a;
    a.FocusMaskCount = 5, a.FocusMeasureType = 2;
    const std::vector<float> cells = Cells([](int x, int) { return x < 50 ? 0.0f : 200.0f; });
    EXPECT_EQ(AnalyseFocusWindow(cells, 10, 10, 11, 50, kFocusWindowPath, a).message, 1505);
    EXPECT_EQ(AnalyseFocusWindow(cells, 10, 10, 50, 11, kWholeFramePath, a).message, 1537);
    EXPECT_EQ(a.FocusMaskCount, 5);
    EXPECT_EQ(a.FocusMeasureType, 2);
    // A window reaching past the cells is clipped to them.
    EXPECT_EQ(AnalyseFocusWindow(cells, 990, 990, 1200, 1200, kFocusWindowPath, a).message, 0);
}
