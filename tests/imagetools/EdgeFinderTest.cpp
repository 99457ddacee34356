#include "imagetools/EdgeFinder.h"
#include "EdgeFinderReach.h"

#include "TempHome.h"
#include "platform/profile/ReadWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace imagetools;

namespace {

// Gray of a pixel from a function of its position.
struct FnSource final : GraySource {
    std::function<double(int, int)> f;
    int reads = 0;
    double colorY(int16_t x, int16_t y) override {
        ++reads;
        return f ? f(x, y) : 0;
    }
};

// A finder on a function source with the settings in a fresh run-time folder.
struct Finder {
    TempHome home;
    FnSource src;
    EdgeSettings settings{"Tav25D.INI"};
    EdgeFinder f{src, settings};
    Finder() {
        EdgeSettings::Invalidate();
        f.AutoToolCalType = 1;
        f.LI_para_mod_ave = 0.7;
    }
    void Set(const char* section, const std::string& key, const std::string& value) {
        ASSERT_TRUE(EdgeSettings::Write(section, key, value, "Tav25D.INI"));
    }
};

// The filter's kernel h(x), whose pieces over a sample step the filter sums
// in closed form.
double h_Sarkar(double x, double a, double s) {
    const double k = 1 / (2 * (3 * a + 5) * s * s * s);
    const double ax = std::fabs(x);
    return k * (1 + a * ax / s - (a + 1) * x * x / (2 * s * s)) * std::exp(-ax / s);
}

double Logistic(double i, double at, double width, double low = 50, double high = 200) {
    return low + (high - low) / (1 + std::exp(-(i - at) / width));
}

} // namespace

// ---------------------------------------------------------------- filter

TEST(Sarkar, KernelIntegralsMatchTheKernel) {
    const double a = kSarkarAlpha;
    for (double s : {0.5, 1.0, 1.25}) {
        // the pieces over one sample step against a midpoint sum of h and x h
        for (int n = -20; n < 20; ++n) {
            double ih = 0, ixh = 0;
            const int m = 2000;
            for (int j = 0; j < m; ++j) {
                const double x = n + (j + 0.5) / m;
                ih += h_Sarkar(x, a, s) / m;
                ixh += x * h_Sarkar(x, a, s) / m;
            }
            const auto nn = static_cast<int16_t>(n);
            const double A = n >= 0 ? AnP_Sm_h_Sarkar(nn, a, s) : AnN_Sm_h_Sarkar(nn, a, s);
            const double B = n >= 0 ? BnP_Sm_h_Sarkar(nn, a, s) : BnN_Sm_h_Sarkar(nn, a, s);
            EXPECT_NEAR(A, ih, 1e-7) << s << " " << n;
            EXPECT_NEAR(B, ixh, 1e-7) << s << " " << n;
        }
    }
    struct {
        double sigma;
        int w;
    } windows[] = {{1.25, 14}, {1.0, 11}, {0.5, 6}, {0.75, 9}};
    for (auto c : windows)
        EXPECT_EQ(SarkarWindow(c.sigma), c.w) << c.sigma;
}

TEST(Sarkar, ResponsesOfConstantAndStepProfiles) {
    ProfileSamples p{};
    const int16_t count = 40;
    for (int i = 1; i <= count; ++i)
        p[i] = 123;
    // never read: entry 0 and what lies beyond the line
    p[0] = 1e9;
    for (int i = count + 1; i < kProfileSize; ++i)
        p[i] = -1e9;
    // zero to the kernel's tail beyond the window (1e-4 of the level)
    const double flat = S_Sarkar(p, 20, kSarkarAlpha, 1.25, count);
    EXPECT_NEAR(flat, 0, 123 * 2e-4);
    for (int n = 1; n <= count; ++n)
        EXPECT_EQ(S_Sarkar(p, n, kSarkarAlpha, 1.25, count), flat);

    for (int i = 1; i <= count; ++i)
        p[i] = i <= 20 ? 50 : 200;
    for (int d = 1; d <= 3; ++d) {
        const double before = S_Sarkar(p, 20 - d + 1, kSarkarAlpha, 1.25, count);
        const double after = S_Sarkar(p, 20 + d, kSarkarAlpha, 1.25, count);
        EXPECT_LT(before * after, 0) << d;
    }
    // the first sample stands in for everything left of the line start
    ProfileSamples q = p;
    q[0] = 0;
    EXPECT_EQ(S_Sarkar(p, 1, kSarkarAlpha, 1.25, count), S_Sarkar(q, 1, kSarkarAlpha, 1.25, count));
    EXPECT_NEAR(S_Sarkar(p, 1, kSarkarAlpha, 1.25, count), 50 * flat / 123, 1e-9);
}

TEST(Sarkar, SignalHeldAtTheEnds) {
    ProfileSamples p{};
    for (int i = 1; i <= 10; ++i)
        p[i] = 10 * i;
    struct {
        double x;
        double want;
    } cases[] = {{0.0, 10}, {-5, 10}, {1, 10}, {4, 40}, {10, 100}, {13, 100}, {10.2, 100}};
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(f_signal(p, c.x, 1, 10), c.want) << c.x;
    // a last sample at the end of the table reads no further
    p[kProfileSize - 1] = 7;
    EXPECT_DOUBLE_EQ(f_signal(p, kProfileSize - 1, 1, kProfileSize - 1), 7);
}

TEST(Sarkar, PerpendicularFeet) {
    PerpFoot f;
    ASSERT_TRUE(PerpFootOnSlopeLine(f, 0, 2, 1, 1, 0)); // y = x
    EXPECT_FLOAT_EQ(f.PerpFootX, 1);
    EXPECT_FLOAT_EQ(f.PerpFootY, 1);
    ASSERT_TRUE(PerpFootOnSlopeLine(f, 3, 7, -1, 0, 5)); // x = 5
    EXPECT_FLOAT_EQ(f.PerpFootX, 5);
    EXPECT_FLOAT_EQ(f.PerpFootY, 7);
    EXPECT_FALSE(PerpFootOnSlopeLine(f, 0, 0, 0, 1, 1));
    EXPECT_FLOAT_EQ(f.PerpFootX, 5); // unchanged
    PerpFootOnLine(f, 2, 2, 0, 0, 4, 0);
    EXPECT_FLOAT_EQ(f.PerpFootX, 2);
    EXPECT_FLOAT_EQ(f.PerpFootY, 0);
    EXPECT_ANY_THROW(PerpFootOnLine(f, 2, 2, 1, 1, 1, 1));
    EXPECT_EQ(Max(1, 1), 1);
    EXPECT_EQ(Max(-0.0, 0.0), -0.0);
    EXPECT_TRUE(std::signbit(Max(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(Min(-0.0, 0.0)));
    EXPECT_EQ(Min(3, 2), 2);
}

// ---------------------------------------------------------------- finder

TEST(EdgeFinder, WorkedExample) {
    Finder t;
    t.src.f = [](int x, int) { return Logistic(x - 99, 20.3, 0.8); };
    t.f.SearchState = 1; // no offsets
    t.f.FindEdgeOnScanLine(100, 50, 139, 50);
    EXPECT_EQ(EdgeFinderReach::SampleCount(t.f), 40);
    EXPECT_FLOAT_EQ(t.f.minAveDiffAP, 15);
    ASSERT_EQ(t.f.EdgeFoundFlag, 1);
    EXPECT_EQ(t.f.EdgeSampleX1, 119);
    EXPECT_EQ(t.f.EdgeSampleX2, 120);
    EXPECT_NEAR(t.f.EdgePtX, 119.31, 0.01);
    EXPECT_EQ(t.f.EdgePtY, 50);
    EXPECT_NEAR(t.f.GrayProfile[40], Logistic(40, 20.3, 0.8), 1e-12);
    // the opposite scan finds the same edge from the other side
    t.f.FindEdgeOnScanLine(139, 50, 100, 50);
    ASSERT_EQ(t.f.EdgeFoundFlag, 1);
    EXPECT_EQ(t.f.EdgeSampleX1, 120);
    EXPECT_EQ(t.f.EdgeSampleX2, 119);
    EXPECT_NEAR(t.f.EdgePtX, 119.31, 0.02);
}

TEST(EdgeFinder, LineWalks) {
    struct Case {
        int16_t x1, y1, x2, y2;
        int count; // -1: refused without a read
        int16_t lastX, lastY;
    } cases[] = {
        {10, 10, 13, 20, 11, 13, 20},                             // walks y
        {10, 10, 20, 13, 11, 20, 13},                             // walks x
        {10, 10, 20, 20, 11, 20, 20},                             // a tie walks x
        {30, 10, 20, 10, 11, 20, 10},                             // backwards
        {10, 10, 13, 10, 4, 13, 10},  {10, 10, 10, 10, -1, 0, 0}, // no direction
        {0, 0, 999, 5, 1000, 999, 5},                             // the longest line
        {0, 0, 1000, 5, -1, 0, 0},                                // one sample too many
        {5, -300, 5, 900, -1, 0, 0},
    };
    for (const Case& c : cases) {
        Finder t;
        t.src.f = [](int x, int y) { return x + 1000.0 * y; };
        t.f.EdgeAtEndAllowed = 1;
        t.f.FindEdgeOnScanLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(t.f.EdgeAtEndAllowed, 0);
        if (c.count < 0) {
            EXPECT_EQ(t.f.EdgeFoundFlag, -1);
            EXPECT_EQ(t.src.reads, 0);
            continue;
        }
        EXPECT_EQ(EdgeFinderReach::SampleCount(t.f), c.count) << c.x2 << "," << c.y2;
        EXPECT_EQ(t.src.reads, c.count);
        EXPECT_EQ(t.f.GrayProfile[c.count], c.lastX + 1000.0 * c.lastY);
        if (c.count < 5) {
            EXPECT_EQ(t.f.EdgeFoundFlag, -1);
        }
    }
    // x = floor(dx (y - y1) / dy + x1 + 0.5): halves round up
    Finder t;
    t.src.f = [](int x, int y) { return x + 1000.0 * y; };
    t.f.FindEdgeOnScanLine(0, 0, 1, 2);
    EXPECT_EQ(t.f.GrayProfile[2], 1 + 1000.0 * 1);
}

TEST(EdgeFinder, GrayProfileOfTheLineTool) {
    struct Case {
        float x1, y1, x2, y2;
        int count;
        double first, last; // gray x + 1000 y of the first and last sample
    } cases[] = {
        {10.4f, 20, 30.6f, 20, 22, 20010, 20031},
        {10, 20, 12.5f, 20, 3, 20010, 20012}, // halves to even
        {10, 20, 13.5f, 20, 5, 20010, 20014},
        {20, 10.4f, 21, 30.6f, 22, 10020, 31021},
    };
    for (const Case& c : cases) {
        Finder t;
        t.src.f = [](int x, int y) { return x + 1000.0 * y; };
        std::vector<double> pos(2, -7);
        int16_t n = 0;
        float board = -3;
        t.f.Get_Pixels(c.x1, c.y1, c.x2, c.y2, pos, n, board);
        ASSERT_EQ(n, c.count) << c.x2;
        ASSERT_GE(pos.size(), size_t(n) + 1);
        EXPECT_EQ(pos[1], c.first) << c.x2;
        EXPECT_EQ(pos[n], c.last) << c.x2;
        EXPECT_EQ(t.f.GrayProfile[n], c.last);
    }
    // the profile with its edge at a crossing
    Finder t;
    t.src.f = [](int x, int) { return Logistic(x - 99, 20.3, 0.8); };
    std::vector<double> pos;
    int16_t n = 0;
    float board = -3;
    t.f.Get_Pixels(100, 50, 139, 50, pos, n, board);
    EXPECT_EQ(n, 40);
    ASSERT_EQ(t.f.EdgeFoundFlag, 1);
    EXPECT_EQ(board, 20.5f);
    EXPECT_NEAR(t.f.EdgePtX, 119.31, 0.01);
    // a uniform profile: the samples, no edge, Board_x kept
    t.src.f = [](int, int) { return 80.0; };
    board = -3;
    t.f.Get_Pixels(100, 50, 139, 50, pos, n, board);
    EXPECT_EQ(pos[17], 80);
    EXPECT_EQ(t.f.EdgeFoundFlag, -1);
    EXPECT_EQ(board, -3);
    // zero length
    t.f.Get_Pixels(5, 5, 5, 5, pos, n, board);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(t.f.EdgeFoundFlag, -1);
}

TEST(EdgeFinder, CandidateLevels) {
    // a step of 150 at 30.3 on a 60-sample line, after a flat lead-in
    auto step = [](int x, int) { return Logistic(x - 99, 30.3, 0.8); };
    // strongest gradient 10: a ramp of 40 over four samples
    auto weak = [](int x, int) {
        const double i = x - 99;
        return i < 29 ? 50.0 : i > 33 ? 90.0 : 50 + 10 * (i - 29);
    };
    struct Case {
        const char* rule; // CheckAlwaysGetBorder as written
        std::function<double(int, int)> f;
        int found;
        double x; // the edge when found
    } cases[] = {
        {"0", step, 1, 129.3},    {"1", step, 1, 129.3},
        {"2", step, 1, 0}, // every sample passes: a side lobe ahead of the step crosses
        {"1xyz", step, 1, 129.3}, {"0012", step, 1, 129.3}, // "001" counts
        {"abc", step, 1, 129.3},                            // no number: 0
        {"0", weak, -1, 0},    // below min_ave_diffAP 15 at every level
        {"1", weak, 1, 130.5}, // no floor
    };
    for (const Case& c : cases) {
        Finder t;
        t.Set("IMAGE", "CheckAlwaysGetBorder", c.rule);
        t.src.f = c.f;
        t.f.SearchState = 1;
        t.f.FindEdgeOnScanLine(100, 50, 159, 50);
        EXPECT_EQ(t.f.EdgeFoundFlag, c.found) << c.rule;
        if (c.found == 1 && c.x > 0) {
            EXPECT_NEAR(t.f.EdgePtX, c.x, 0.6) << c.rule;
        }
        if (c.found == 1 && c.x == 0) {
            EXPECT_LT(t.f.EdgePtX, 128) << c.rule;
        }
    }
}

TEST(EdgeFinder, RelativeLevelAndEndsOfRuns) {
    auto step = [](int x, int) { return Logistic(x - 99, 20.3, 0.8); };
    // the step between the last two samples: a run of candidates reaches the end
    auto late = [](int x, int) { return x - 99 < 20 ? 50.0 : 200.0; };
    struct Case {
        const char* what;
        std::function<double(int, int)> f;
        int16_t x2, calType, kind, fixed, atEnd;
        int found;
        double x;
    } cases[] = {
        {"line level", step, 139, 1, 0, 0, 0, 1, 119.31},
        {"para 0 passes every crossing", step, 139, 7, 0, 0, 0, -1, 0},
        {"para 0 of an edge search kind", step, 139, 7, 16, 0, 0, 1, 119.31},
        {"para 0, run ends in the fixed mode", step, 139, 7, 0, 1, 0, 1, 120.5},
        {"run reaches the end", late, 119, 1, 0, 0, 0, -1, 0},
        {"run reaches the end, allowed", late, 119, 1, 0, 0, 1, 1, 117.5},
    };
    for (const Case& c : cases) {
        Finder t;
        t.src.f = c.f;
        t.f.SearchState = 1;
        t.f.AutoToolCalType = c.calType;
        t.f.AutoToolKind = c.kind;
        t.f.FixedEdgeMode = c.fixed;
        t.f.FixedEdgeLevel = 20;
        t.f.EdgeAtEndAllowed = c.atEnd;
        t.f.FindEdgeOnScanLine(100, 50, c.x2, 50);
        EXPECT_EQ(t.f.EdgeFoundFlag, c.found) << c.what;
        if (c.found == 1) {
            EXPECT_NEAR(t.f.EdgePtX, c.x, 0.01) << c.what;
        }
        EXPECT_EQ(t.f.EdgeAtEndAllowed, 0) << c.what;
    }
}

TEST(EdgeFinder, Offsets) {
    // the raw edge of a rising step along x and, turned, along y
    auto along = [](int x, int y) { return Logistic(x - 99 + (y - 49), 20.3, 0.8); };
    struct Case {
        const char* what;
        const char* offsetType;
        const char* gray;
        int16_t searchState;
        const char* code;
        int16_t gaugeCal, calType;
        double dx, dy; // expected shift from the raw edge
    };
    // BtoW X 0.3 / Y 0.2, WtoB X 0.5 / Y 0.4 (lens 3); gauge 0.01, 0.02 mm,
    // 100 px/mm along x, 200 along y, the image turned by 90 degrees: the
    // gauge offset (1, 4) px turned by -90 degrees is (4, -1), subtracted
    const Case cases[] = {
        {"none", "0", "1", 0, "116", 0, 1, 0, 0},
        {"BtoW against the scan", "1", "1", 0, "116", 0, 1, -0.3, 0},
        {"WtoB along the scan", "1", "2", 0, "116", 0, 1, 0.5, 0},
        {"other polarity", "1", "3", 0, "116", 0, 1, 0, 0},
        {"type not a number", "x", "1", 0, "116", 0, 1, 0, 0},
        {"Gray leading number", "1", "2 (WtoB)", 0, "116", 0, 1, 0.5, 0},
        {"gauge", "0", "1", 0, "1", 0, 1, -4, 1},
        {"gauge and line", "1", "1", 0, "1", 0, 1, -0.3 - 4, 1},
        {"gauge calibration", "0", "1", 0, "1", 1, 1, 0, 0},
        {"calculation 421", "1", "2", 0, "1", 0, 421, 0.5, 0},
        {"element search", "1", "1", 1, "1", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Finder t;
        t.Set("Image", "OffsetType", c.offsetType);
        t.Set("RectangStruct", "Gray", c.gray);
        t.Set("SCALE", "LIOffsetPixelX_BtoW3", "0.3");
        t.Set("SCALE", "LIOffsetPixelY_BtoW3", "0.2");
        t.Set("SCALE", "LIOffsetPixelX_WtoB3", "0.5");
        t.Set("SCALE", "LIOffsetPixelY_WtoB3", "0.4");
        t.Set("SCALE", "LIOffsetPixelX_BtoW1", "9"); // another lens
        t.Set("SCALE", "GaugeConcircleOffsetX3", "0.01");
        t.Set("SCALE", "GaugeConcircleOffsetY3", "0.02");
        t.src.f = along;
        t.f.ScaleNo = 3;
        t.f.ScaleLengthX = 100;
        t.f.ScaleLengthY = 200;
        t.f.ScaleAngle = std::acos(-1.0) / 2;
        t.f.AutoToolCalType = 1;
        // The raw edge as the search places it (no offsets there) and as a
        // tool's scan places it, without offsets: the offsets come on top.
        t.f.SearchState = 1;
        t.f.FindEdgeOnScanLine(100, 50, 139, 50);
        const double searchX = t.f.EdgePtX, searchY = t.f.EdgePtY;
        t.f.FindEdgeOnScanLine(100, 50, 139, 50);
        ASSERT_EQ(t.f.EdgePtX, searchX);
        t.f.SearchState = 0;
        t.Set("Image", "OffsetType", "0");
        t.f.CurMeasuCode = "116";
        t.f.FindEdgeOnScanLine(100, 50, 139, 50);
        const double rawX = c.searchState == 1 ? searchX : t.f.EdgePtX;
        const double rawY = c.searchState == 1 ? searchY : t.f.EdgePtY;
        t.Set("Image", "OffsetType", c.offsetType);
        t.f.SearchState = c.searchState;
        t.f.CurMeasuCode = c.code;
        t.f.index_status_gaugeConcircle = c.gaugeCal;
        t.f.AutoToolCalType = c.calType;
        t.f.LI_para_mod_ave = 0.7;
        t.f.FindEdgeOnScanLine(100, 50, 139, 50);
        ASSERT_EQ(t.f.EdgeFoundFlag, 1) << c.what;
        // (421 scans at its fixed level of 0.25, which finds the same crossing)
        EXPECT_NEAR(t.f.EdgePtX, rawX + c.dx, 1e-5) << c.what;
        EXPECT_NEAR(t.f.EdgePtY, rawY + c.dy, 1e-5) << c.what;
    }
    // the Y offsets on a scan along y, backwards (WtoB moves along the scan)
    Finder t;
    t.Set("Image", "OffsetType", "1");
    t.Set("RectangStruct", "Gray", "2");
    t.Set("SCALE", "LIOffsetPixelY_WtoB0", "0.4");
    t.src.f = along;
    t.Set("Image", "OffsetType", "0");
    t.f.FindEdgeOnScanLine(110, 80, 110, 41);
    const double rawY = t.f.EdgePtY;
    t.Set("Image", "OffsetType", "1");
    t.f.FindEdgeOnScanLine(110, 80, 110, 41);
    EXPECT_NEAR(t.f.EdgePtY, rawY - 0.4, 1e-6);
}

TEST(EdgeFinder, SettingsReadOncePerChange) {
    Finder t;
    // Every read of the settings file reads the key once.
    int reads = 0;
    struct Watch {
        explicit Watch(int& n) {
            platform::profile::SettingsReadWatch() = [&n](std::string_view section,
                                                          std::string_view key, std::string_view) {
                if (section == "IMAGE" && key == "min_ave_diffAP") ++n;
            };
        }
        ~Watch() { platform::profile::SettingsReadWatch() = {}; }
    } watch(reads);
    t.Set("IMAGE", "min_ave_diffAP", "12.5");
    t.src.f = [](int x, int) { return Logistic(x - 99, 20.3, 0.8); };
    for (int i = 0; i < 50; ++i)
        t.f.FindEdgeOnScanLine(100, 50, 139, 50);
    EXPECT_EQ(reads, 1);
    EXPECT_FLOAT_EQ(t.f.minAveDiffAP, 12.5f);
    // Four characters are read: a value cut through its number is refused
    // (the default), not read as 1234.
    t.Set("IMAGE", "min_ave_diffAP", "12345");
    t.f.FindEdgeOnScanLine(100, 50, 139, 50);
    EXPECT_EQ(reads, 2);
    EXPECT_FLOAT_EQ(t.f.minAveDiffAP, 15);
    t.Set("IMAGE", "min_ave_diffAP", "abc"); // not a number: the default
    t.f.FindEdgeOnScanLine(100, 50, 139, 50);
    EXPECT_FLOAT_EQ(t.f.minAveDiffAP, 15);
    t.f.ScaleNo = 2; // another lens reads its own keys
    t.f.FindEdgeOnScanLine(100, 50, 139, 50);
    EXPECT_EQ(reads, 4);
}
