/*
 * Decides whether an edge lies under the reticle centre and shows this on the reticle's controls.
 * EdgeProbeTick samples pixels around the centre and debounces hits and misses through the
 * counters in EdgeProbeState, which must persist from tick to tick. EdgeFlagChanged and
 * EdgePlaceChanged instead take captions and set the same indicator or move the two mark lines.
 */
#include "image/EdgeProbe.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace image {

bool EdgeProbeTick(EdgeProbeState& p, ReticleControls& r, platform::devices::VcmdLib* vcmd,
                   int16_t imageThreshold, int16_t imageXOffset, int16_t imageYOffset) {
    if (!vcmd) return false;
    int gray[5][5];
    try {
        p.EdgeProbeNearMax = 0;
        int minimum = 255, maximum = 0;
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                const double cx = r.Line2.X1, cy = r.Line1.Y1;
                const int16_t x = platform::basic::CInt(cx - j + imageXOffset);
                const int16_t y = platform::basic::CInt(cy - i + imageYOffset);
                int32_t colour = vcmd->VCMD_GetFrameBufPixel(x, y);
                const int red = colour & 255, green = (colour >> 8) & 255,
                          blue = (colour >> 16) & 255;
                const int g = (red + green + blue) / 3;
                gray[j + 2][i + 2] = g;
                maximum = std::max(maximum, g);
                minimum = std::min(minimum, g);
            }
        }
        // Counts the pixels close to the brightest one. With a threshold of 30, ten pixels at 200
        // and fifteen at 100 give a spread of 100 and a count of 10, a hit; a single bright pixel
        // counts 1 and is a miss.
        for (auto& row : gray)
            for (int g : row)
                if (std::abs(g - maximum) < imageThreshold) ++p.EdgeProbeNearMax;
        const bool hit = maximum - minimum > imageThreshold && p.EdgeProbeNearMax >= 6 &&
                         p.EdgeProbeNearMax <= 19;
        if (hit) {
            // Resting on an edge, 1 ms ticks would carry the count past 16 bits
            // in half a minute and stop the probe for good: it wraps as on a
            // miss, and the indicator stays.
            if (++p.EdgeProbeHits > 30000) p.EdgeProbeHits = 10;
            // Misses are cleared only from the third hit on. After a long run of misses their
            // count is still above 3, so one more miss restarts the hits and three hits in a row
            // are needed.
            if (p.EdgeProbeHits > 2) {
                r.ConCircle[0].Visible = true;
                p.EdgeProbeMisses = 0;
            }
            return true;
        }
        // Checked before the increment so the count cannot leave the 16-bit range; the throw ends
        // in the catch below and returns false.
        if (p.EdgeProbeMisses == 32767) throw std::overflow_error("miss count");
        ++p.EdgeProbeMisses;
        if (p.EdgeProbeMisses > 3) {
            p.EdgeProbeHits = 0;
            r.ConCircle[0].Visible = false;
        }
        // Both counts restart at 10, which is past the limits of 2 and 3, so wrapping does not
        // change what is shown.
        if (p.EdgeProbeHits > 30000) p.EdgeProbeHits = 10;
        if (p.EdgeProbeMisses > 30000) p.EdgeProbeMisses = 10;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void EdgeFlagChanged(ReticleControls& r, const std::string& flagCaption,
                     const std::string& probeButtonCaption) {
    if (probeButtonCaption == "Ima") return;
    double flag = 0;
    if (platform::basic::IsNumeric(flagCaption)) {
        try {
            flag = platform::basic::ToNumber(flagCaption);
        } catch (const std::exception&) {
            flag = 0;
        }
    }
    r.ConCircle[0].Visible = flag != 0;
}

void EdgePlaceChanged(ReticleControls& r, const std::string& xEdgeCaption,
                      const std::string& yEdgeCaption) {
    const double h = r.EdgeRectHalfSize;
    // The sensor's places are pixels of the edge rectangle; a value no
    // picture holds (or none a float holds) leaves its line where it was.
    constexpr platform::basic::NumberRange kPlace{-1e5, 1e5};
    if (const auto x = platform::basic::ValChecked(xEdgeCaption, kPlace)) {
        // Place 1 falls on the rectangle's near side: with the centre at 320 and a half size of
        // 50, 1 gives 270 and 51 gives 320. Both ends get the same X to keep the line upright.
        r.Line5.X1 = static_cast<float>(r.Line2.X1 - h + *x - 1);
        r.Line5.X2 = r.Line5.X1;
    }
    if (const auto y = platform::basic::ValChecked(yEdgeCaption, kPlace)) {
        r.Line6.Y1 = static_cast<float>(r.Line1.Y1 - h + *y - 1);
        r.Line6.Y2 = r.Line6.Y1;
    }
}

} // namespace image
