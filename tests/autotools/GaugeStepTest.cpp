// The gauge step of the circle fit with the gauge calibration armed, on
// bore 1 through one zoom step: the circle is filed per magnification and
// reported as no element; at the end the offsets against magnification 1
// are written, unless magnification 1 was never measured; a magnification
// measured twice keeps its later circle and is named in a warning.
#include "ToolRig.h"
#include "imagetools/EdgeSettings.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct GaugeRun {
    const char* what;
    std::vector<int16_t> order;   // the magnification of each step
    std::vector<int16_t> written; // magnifications that get offsets
    std::vector<std::pair<int16_t, std::string>> warnings;
};

} // namespace

TEST(GaugeStep, OffsetsOnlyAgainstMagnificationOneAndTheRepeatNamed) {
    const GaugeRun runs[] = {
        {"2, 1, 3", {2, 1, 3}, {1, 2, 3}, {}},
        {"without magnification 1", {2, 3, 2}, {}, {{1585, ""}}},
        {"magnification 2 twice", {1, 2, 2}, {1, 2}, {{1586, "2"}}},
    };
    for (const GaugeRun& run : runs) {
        SCOPED_TRACE(run.what);
        ToolRig r;
        autotools::GaugeCalibration gauge;
        std::vector<std::pair<int16_t, std::string>> warnings;
        int dialogs = 0, reloads = 0;
        autotools::GaugeHooks hooks;
        hooks.Magnifications = [] { return int16_t{3}; };
        hooks.ShowScaleDialog = [&] { ++dialogs; };
        hooks.ReloadLens = [&] { ++reloads; };
        hooks.Warn = [&](int16_t n, const std::string& arg) { warnings.emplace_back(n, arg); };
        r.tools.SetGauge(gauge, hooks);
        // The edge finder holds the offsets of an earlier calibration.
        platform::profile::WritePrivateProfileString("SCALE", "GaugeConcircleOffsetX3", "5",
                                                     r.host.ini);
        imagetools::EdgeSettings edge(r.host.ini);
        EXPECT_EQ(edge.For(3).GaugeConcircleOffsetX, 5);
        gauge.Start(3);
        r.tools.AutoToolsSub(3);
        // The third step is 0.4 mm further right: offsets are of the centre
        // seen, not of the stage.
        const double xs[] = {100.3, 100.3, 100.7};
        for (size_t i = 0; i < run.order.size(); ++i) {
            gauge.index_status_gaugeConcircle = 1;
            gauge.scaleNo_gaugeConcircle = run.order[i];
            r.MoveTo(xs[i], 79.8);
            r.host.tools.CircleToolCX = static_cast<float>(320 - (xs[i] - 100) * 8);
            r.host.tools.CircleToolCY = 240 - 1.6f;
            r.host.tools.CircleToolR1 = 60, r.host.tools.CircleToolR2 = 100;
            r.host.tools.CircleToolState = 0;
            r.tools.AutoToolsSub(7);
            EXPECT_TRUE(r.host.messages.empty());
            EXPECT_EQ(r.Top().Type, ""); // no element
            EXPECT_NEAR(r.ks.PointBuf[i + 1].V4, 100, 0.02) << i;
        }
        EXPECT_EQ(dialogs, 2);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(gauge.index_status_gaugeConcircle, 0);
        EXPECT_EQ(gauge.scale_cmdok_number, 0);
        EXPECT_EQ(warnings, run.warnings);
        for (int m = 1; m <= 3; ++m) {
            const std::string x = platform::profile::GetPrivateProfileString(
                "SCALE", "GaugeConcircleOffsetX" + std::to_string(m), "none", 255, r.host.ini);
            const bool written =
                std::find(run.written.begin(), run.written.end(), m) != run.written.end();
            if (!written) {
                if (m != 3) {
                    EXPECT_EQ(x, "none") << m;
                }
                continue;
            }
            // One bore through one lens: the centres agree within 0.1 px.
            EXPECT_NEAR(std::stod(x), 0, 0.0125) << m;
        }
        // The next scan uses the new offsets without a restart.
        if (std::find(run.written.begin(), run.written.end(), 3) != run.written.end()) {
            EXPECT_NEAR(edge.For(3).GaugeConcircleOffsetX, 0, 0.0125);
        }
    }
}
