// The tick's own number texts give exactly the characters of the shared
// conversions.
#include "counters/internal/TickText.h"
#include "platform/basic/Basic.h"

#include <gtest/gtest.h>

#include <random>

namespace b = platform::basic;
using namespace counters::internal;

// Runs the same floats through the tick's own formatters and the shared conversions and requires
// identical strings, then checks which patterns count as plain.
TEST(TickText, MatchesFormatAndCStr) {
    std::vector<float> values = {0,        -0.0f,     1.23455f,   -0.0004f, 0.00005f,
                                 9.99995f, 123456.7f, -8388.608f, 1e-5f,    3e7f,
                                 0.5f,     -2.5f,     330,        1e10f};
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> wide(-5000, 5000);
    for (int i = 0; i < 3000; ++i)
        values.push_back(wide(rng));
    // Lands next to a rounding tie at four places: 1.234 becomes about 1.23405.
    for (int i = 0; i < 300; ++i)
        values.push_back(std::round(wide(rng) * 1000) / 1000 + 0.00005f);
    std::string out;
    for (float v : values) {
        for (int places : {0, 2, 3, 4, 5}) {
            std::string pattern = places ? "0." + std::string(places, '0') : "0";
            FormatFixed(out, v, places);
            ASSERT_EQ(out, b::Format(v, pattern)) << v << " " << pattern;
        }
        // AppendGeneral adds to the string, so the last FormatFixed text must go first.
        out.clear();
        AppendGeneral(out, v);
        ASSERT_EQ(out, b::CStr(v)) << v;
    }
    EXPECT_EQ(PlainPatternPlaces("   0.0000   "), 4);
    EXPECT_EQ(PlainPatternPlaces("0"), 0);
    EXPECT_EQ(PlainPatternPlaces("#0.00"), -1);
}
