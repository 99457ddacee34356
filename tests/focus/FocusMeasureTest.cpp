// The focus value and its smoothing on small gray fixtures: the worked
// values of the whole and the masked measure, the trimmed means, the band
// and the hint table at the band's edges, and the hundredths shown.
#include "focus/FocusMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace focus;

namespace {

// Every row reads 10, 10, 50, 50.
const std::vector<uint8_t> kStep = {10, 10, 50, 50, 10, 10, 50, 50, 10, 10, 50, 50, 10, 10, 50, 50};

} // namespace

TEST(FocusValue, WholeAndMaskedMeasures) {
    FocusAreaState area;
    EXPECT_FLOAT_EQ(FocusValue(kStep.data(), 100, 200, 4, 4, area), 40.0f);
    // The masked measure: the two places of the terms at x = 2 marked (image
    // pixels 101, 201 and 101, 202); divided by the mask's count.
    area.FocusMeasureType = 2;
    area.FocusMask[CellIndex(101, 201)] = 1;
    area.FocusMask[CellIndex(101, 202)] = 1;
    area.FocusMaskCount = 2;
    EXPECT_FLOAT_EQ(FocusValue(kStep.data(), 100, 200, 4, 4, area), 80.0f);
    EXPECT_DOUBLE_EQ(Cal_Image_Now(kStep.data(), 100, 200, 4, 4, area), 80.0);
    // The divisor is the whole mask's count, not the terms summed.
    area.FocusMask[CellIndex(5, 5)] = 1;
    area.FocusMaskCount = 3;
    EXPECT_FLOAT_EQ(FocusValue(kStep.data(), 100, 200, 4, 4, area), 160.0f / 3);
    // An empty mask measures the whole region and stays so.
    area.FocusMaskCount = 0;
    EXPECT_FLOAT_EQ(FocusValue(kStep.data(), 100, 200, 4, 4, area), 40.0f);
    EXPECT_EQ(area.FocusMeasureType, 1);
    // Another type rates 0; Cal_Image_Now turns it to 1 when the mask is empty.
    area.FocusMeasureType = 3;
    EXPECT_EQ(FocusValue(kStep.data(), 100, 200, 4, 4, area), 0.0f);
    EXPECT_DOUBLE_EQ(Cal_Image_Now(kStep.data(), 100, 200, 4, 4, area), 40.0);
    EXPECT_EQ(area.FocusMeasureType, 1);
    // Uniform gray, a region without interior, a region reaching past the
    // mask's cells with the masked measure.
    const std::vector<uint8_t> flat(64, 77);
    EXPECT_EQ(FocusValue(flat.data(), 0, 0, 8, 8, area), 0.0f);
    EXPECT_EQ(FocusValue(kStep.data(), 0, 0, 2, 8, area), 0.0f);
    area.FocusMeasureType = 2, area.FocusMaskCount = 1;
    EXPECT_EQ(FocusValue(kStep.data(), 999, 999, 4, 4, area), 0.0f);
}

TEST(FocusValue, TrimmedMeansKeepTheirOwnK) {
    std::array<float, 11> r{};
    r[1] = 100, r[2] = 1, r[3] = 4, r[4] = 2, r[5] = 3;
    EXPECT_FLOAT_EQ(get_mid_values(r, 5, 3), 3.0f);
    // The window's smoothing: n = 2, r = 1 keeps both; n = 5, r = 3 three;
    // n = 30, r = 20 twenty; the history stays as it was.
    float h[101] = {};
    h[1] = 2, h[2] = 4;
    EXPECT_FLOAT_EQ(get_mid_value(h, 2, 1), 3.0f);
    h[3] = 100, h[4] = -50, h[5] = 6;
    EXPECT_FLOAT_EQ(get_mid_value(h, 5, 3), 4.0f);
    EXPECT_EQ(h[3], 100.0f);
    for (int i = 1; i <= 30; ++i)
        h[i] = static_cast<float>(i);
    EXPECT_FLOAT_EQ(get_mid_value(h, 30, 20), 15.5f); // 6..25
    EXPECT_FLOAT_EQ(get_mid_value(h, 1, 1), 1.0f);
}

TEST(FocusValue, HintsAtTheBandEdges) {
    // F_max 10, low mark 4: the band is 0.5 (0.05 x 6 = 0.3 is below it).
    auto state = [](float start) {
        FocusReadingState s;
        s.FocusBestValue = 10, s.FocusLowValue = 4, s.FocusStartValue = start;
        s.FocusBand = FocusBandOf(1.0f, 0.5f, 10, 4, 0.05f);
        return s;
    };
    EXPECT_FLOAT_EQ(state(10).FocusBand, 0.5f);
    struct Case {
        float reading, start;
        const char* hint;
    } cases[] = {
        {10.6f, 10, "New F_max!"},    {10.5f, 10, "Area Found!"}, // not above best + band
        {9.8f, 10, "Area Found!"},    {9.5f, 9.6f, "Go Ahead!"},  // best - band is not near
        {9.5f, 9.9f, "Turn Around!"},
    };
    for (const Case& c : cases) {
        FocusReadingState s = state(c.start);
        EXPECT_STREQ(FocusHint(ClassifyReading(s, c.reading)), c.hint) << c.reading;
    }
    // A first reading of 0: best 0.1 and low 0 give a band of 0.05.
    EXPECT_FLOAT_EQ(FocusBandOf(1.0f, 0.5f, 0.1f, 0, 0.05f), 0.05f);
}

TEST(FocusValue, RatingOfNewReadings) {
    // Best, low and start 10: band 0.5; from that state each time.
    struct Case {
        float reading;
        int16_t rating;
        float best, low;
    } cases[] = {{10.6f, 2, 10.6f, 10}, {9.7f, 1, 10, 10}, {9.4f, -1, 10, 9.4f}};
    for (const Case& c : cases) {
        FocusReadingState s;
        s.FocusBandRatio = 0.01f;
        s.FocusBestValue = s.FocusLowValue = s.FocusStartValue = 10;
        const int16_t got = cmdCalFocus(s, [&] { return c.reading; });
        EXPECT_EQ(got, c.rating) << c.reading;
        EXPECT_FLOAT_EQ(s.FocusBand, 0.5f);
        EXPECT_FLOAT_EQ(s.FocusBestValue, c.best) << c.reading;
        EXPECT_FLOAT_EQ(s.FocusLowValue, c.low) << c.reading;
    }
    FocusReadingState s;
    s.FocusBestValue = 10;
    EXPECT_EQ(cmdCalFocus(s, [] { return std::nan(""); }), 0);
    EXPECT_EQ(cmdCalFocus(s, [] { return 1e300; }), 0);
}

TEST(FocusValue, HundredthsShownOrRefused) {
    struct Case {
        double v;
        bool ok;
        const char* text;
    } cases[] = {{0.125, true, "0.12"}, {0.375, true, "0.38"},    {12.3, true, "12.3"},
                 {12, true, "12"},      {327.67, true, "327.67"}, {327.68, false, ""},
                 {0.5, true, "0.5"}};
    for (const Case& c : cases) {
        std::string t;
        EXPECT_EQ(HundredthsText(c.v, t), c.ok) << c.v;
        if (c.ok) {
            EXPECT_EQ(t, c.text) << c.v;
        }
    }
}
