// The tools measuring the same feature again and again on frames of the
// simulated camera, with its true calibration: what changes from frame to
// frame is the frame's noise alone, and what changes with the feature's place
// on the pixel grid is below what the tools promise.
#include "CameraTruth.h"
#include "ToolRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kArcSecond = 3.14159265358979 / 180 / 3600;

struct Spread {
    double sum = 0, sum2 = 0, worst = 0;
    int n = 0;
    void Add(double v) {
        sum += v, sum2 += v * v, ++n;
        worst = std::max(worst, std::fabs(v));
    }
    double Rms() const { return std::sqrt(sum2 / n); }
};

} // namespace

// A box 400 px along the plate's left edge, its 20 scan lines across it,
// on 16 frames in a row and at 16 places a fraction of a pixel apart: each
// line reads the edge's direction within 10 seconds of arc and its place
// within a twentieth of a pixel. (Each scan line reading a single row, the
// frame's noise of one gray level turned such a line by 10 seconds rms and
// up to 25.)
TEST(Repeatability, BoxOnAStraightEdgeReadsItsDirectionFrameAfterFrame) {
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moved by fractions of a pixel" : "standing still");
        ToolRig r;
        Spread turn, place;
        for (int k = 0; k < 16; ++k) {
            r.MoveTo(50.2 + (moving ? 0.0137 * k : 0), 100);
            r.tools.AutoToolsSub(1);
            const platform::sim::PixelPoint p =
                truth::PixelOf(r.cam, 50, 100, r.machine.Position());
            auto& t = r.host.tools;
            const float x = std::round(static_cast<float>(p.u));
            const float y = std::round(static_cast<float>(p.v));
            t.BoxToolX1 = x - 40, t.BoxToolY1 = y - 200, t.BoxToolX2 = x + 40;
            t.BoxToolY2 = y - 200, t.BoxToolX3 = x + 40, t.BoxToolY3 = y + 200;
            t.BoxToolX4 = x - 40, t.BoxToolY4 = y + 200;
            t.BoxToolState = 0;
            r.tools.AutoToolsSub(7);
            ASSERT_TRUE(r.host.messages.empty()) << k;
            const kernel::ElemRecord& e = r.Top();
            ASSERT_EQ(e.Type, "LI") << k;
            turn.Add(std::atan2(e.V4, std::fabs(e.V5)) / kArcSecond);
            place.Add((e.V1 - 50) * std::fabs(truth::CurrentStep(r.cam).scaleX));
        }
        EXPECT_LT(turn.worst, 10) << "rms " << turn.Rms() << "\"";
        EXPECT_LT(turn.Rms(), 5);
        EXPECT_LT(place.worst, 0.05);
    }
}
