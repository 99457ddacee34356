#include "image/Reticle.h"

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace image {
namespace {

// A [SYSTEM] value in picture pixels or a colour; one that is no number or
// lies beyond `range` reads as the key's default and is told once.
double Read(const char* key, const char* def, int size, const std::string& file,
            platform::basic::NumberRange range) {
    return platform::profile::GetCheckedNumber("SYSTEM", key, def, size, file, range);
}

constexpr platform::basic::NumberRange kWhole32{-2147483648.0, 2147483647.0};
// A gauge circle's diameter in pixels; below 0 it draws none.
constexpr platform::basic::NumberRange kDiameter{-1e6, 1e6};

int32_t Whole(double v, double lo, double hi) {
    return static_cast<int32_t>(platform::basic::RoundHalfEven(std::clamp(v, lo, hi)));
}

} // namespace

CrossPlace CameraOrigin(const std::string& iniFile, int width, int height) {
    platform::profile::GatheredReplacements together; // both keys told in one message
    return {static_cast<float>(Read("CroseLineXPosi", "320", 256, iniFile, {0, double(width)})),
            static_cast<float>(Read("CroseLineYPosi", "240", 256, iniFile, {0, double(height)}))};
}

double LeadingNumber(const std::string& text) {
    return platform::basic::ValOr(text, 0, platform::basic::kFloatRange);
}

void LayoutReticle(ReticleControls& r, int16_t x, int16_t y, const std::string& iniFile, int width,
                   int height, int16_t grabCard) {
    platform::profile::GatheredReplacements together; // the keys replaced, told in one message
    const char* keys[] = {"C1D", "C2D", "C3D", "C4D"};
    for (int k = 1; k <= 4; ++k) {
        // A diameter below 0 draws no circle.
        const float d =
            static_cast<float>(std::max(0.0, Read(keys[k - 1], "1", 6, iniFile, kDiameter)));
        r.ConCircle[k].Height = d;
        r.ConCircle[k].Width = d;
    }
    for (int i = 1; i <= 4; ++i) {
        ShapeControl& c = r.ConCircle[i];
        c.Top = y - c.Height / 2;
        c.Left = x - c.Height / 2;
        c.BorderColor = r.Line2.BorderColor;
        c.Visible = true;
    }
    const CrossPlace cross = CameraOrigin(iniFile, width, height);
    r.Line2.X1 = r.Line2.X2 = cross.x;
    r.Line1.Y1 = r.Line1.Y2 = cross.y;
    LayoutEdgeDetectRect(r);
    const int32_t colour =
        Whole(Read("CroseLineColor", "1", 256, iniFile, kWhole32), kWhole32.lo, kWhole32.hi);
    if (grabCard == 1) r.Line1.Visible = r.Line2.Visible = false;
    r.Line1.BorderColor = r.Line2.BorderColor = colour;
    if (grabCard == 1) r.Line1.Visible = r.Line2.Visible = true;
}

void LayoutEdgeDetectRect(ReticleControls& r) {
    // A half side of at most 200; a negative one would give a negative
    // shape: 0 is the least.
    const int32_t h = Whole(Read("EgdeDetectRect", "50", 256, "IMGLINE.INI", kWhole32), 0, 200);
    r.EdgeRectHalfSize = static_cast<int16_t>(h);
    const float cx = r.Line2.X1, cy = r.Line1.Y1;
    r.Shape1.Top = cy - h;
    r.Shape1.Left = cx - h;
    r.Shape1.Height = static_cast<float>(2 * h + 1);
    r.Shape1.Width = static_cast<float>(2 * h + 1);
    r.Line5.X1 = r.Line5.X2 = r.Shape1.Left;
    r.Line5.Y1 = static_cast<float>(cy - 0.2 * h);
    r.Line5.Y2 = static_cast<float>(cy + 0.2 * h);
    r.Line6.Y1 = r.Line6.Y2 = r.Shape1.Top;
    r.Line6.X1 = static_cast<float>(cx - 0.2 * h);
    r.Line6.X2 = static_cast<float>(cx + 0.2 * h);
    // The edge indicator sits on the reticle centre.
    ShapeControl& indicator = r.ConCircle[0];
    indicator.Width = indicator.Height = kIndicatorDiameter;
    indicator.Left = cx - kIndicatorDiameter / 2;
    indicator.Top = cy - kIndicatorDiameter / 2;
    indicator.BorderColor = 0x0000FF; // red
}

float ImagePointLineDist(float x1, float y1, float x2, float y2, float x3, float y3) {
    const float dx = x1 - x2, dy = y1 - y2;
    const float l =
        static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (l == 0) return 0;
    const double ux = dx / l, uy = dy / l;
    return static_cast<float>(std::abs((y3 - y2) * ux - uy * (x3 - x2)));
}

} // namespace image
