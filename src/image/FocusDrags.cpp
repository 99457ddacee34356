// The focus window on the image: put up for editing from its settings, moved
// by its inside and resized by a side with the mouse. The drag shows the
// window as it would be as a rubber band (colour 7); the release takes the
// band and the old window off, draws the new one with its corner marks and
// keeps its corners 1 and 3 as the focus area. A side leaves the sides
// meeting it at least 5 pixels long.
#include "image/frmIMAGE.h"

#include "imagetools/DragRules.h"
#include "imagetools/ToolFigures.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cmath>

namespace image {
namespace {

using imagetools::PtF;
constexpr int16_t kBand = 7;

// A corner of the focus frame in picture pixels; one beyond a million reads
// as the key's default and is told once.
float SettingOf(const char* key, const char* def, const std::string& file) {
    return platform::profile::GetCheckedFloat("SYSTEM", key, def, 256, file, {-1e6, 1e6});
}

} // namespace

void frmIMAGE::ResetFocusWindow() {
    imagetools::ToolSet& t = Tools;
    ClearTools(0);
    const float x1 = SettingOf("FocusX1", "270", IniFileName);
    const float y1 = SettingOf("FocusY1", "190", IniFileName);
    const float x2 = SettingOf("FocusX2", "370", IniFileName);
    const float y2 = SettingOf("FocusY2", "290", IniFileName);
    Settings.FocusX1 = x1, Settings.FocusY1 = y1, Settings.FocusX2 = x2, Settings.FocusY2 = y2;
    t.FocusWinPts[1] = {x1, y1};
    t.FocusWinPts[2] = {x1, y2};
    t.FocusWinPts[3] = {x2, y2};
    t.FocusWinPts[4] = {x2, y1};
    t.FocusWinState = 0;
    t.CheckEdit = -1;
    t.SelToolKind = 1; // the window is the selected figure, its corners shown
    surface_.Box(x1, y1, x2, y2, 0);
    t.plIsDrawElement = 0;
    imagetools::DrawPointOfSelElem(t, surface_, 50);
    update();
}

void frmIMAGE::DragFocusWindow(float X, float Y) {
    imagetools::ToolSet& t = Tools;
    const int16_t p = t.ScreenMousePointer;
    if (p == imagetools::kPointerMove) {
        imagetools::EraseAndDrawBand(t, X, Y, PrevEditX, PrevEditY, [&](float x, float y) {
            imagetools::DrawMovedRect(t, surface_, x, y, kBand);
        });
    } else if (p >= 6 && p <= 9) {
        if (!imagetools::SizingRule(t.MouseDownX, t.MouseDownY, t.BoxEdgeSlope, X, Y)) return;
        imagetools::EraseAndDrawBand(t, X, Y, PrevEditX, PrevEditY, [&](float x, float y) {
            imagetools::DrawShiftedSide(t, surface_, x, y, kBand);
        });
        DragEndX = X, DragEndY = Y;
    } else {
        return;
    }
    update();
}

void frmIMAGE::CommitFocusWindow() {
    imagetools::ToolSet& t = Tools;
    imagetools::DrawSurface& s = surface_;
    auto& f = t.FocusWinPts;
    const int16_t p = t.ScreenMousePointer;
    const float MX = t.MouseDownX, MY = t.MouseDownY;
    if (p == imagetools::kPointerMove) {
        // The window lands where its last band stands.
        const float X = PrevEditX, Y = PrevEditY, dx = X - MX, dy = Y - MY;
        imagetools::DrawPointOfSelElem(t, s, 50);
        imagetools::DrawMovedRect(t, s, MX, MY, 0);
        imagetools::DrawMovedRect(t, s, X, Y, kBand);
        imagetools::DrawMovedRect(t, s, X, Y, 0);
        for (int k = 1; k <= 4; ++k)
            f[static_cast<size_t>(k)] = {f[static_cast<size_t>(k)].x + dx,
                                         f[static_cast<size_t>(k)].y + dy};
        imagetools::DrawPointOfSelElem(t, s, 50);
        t.FirstDragMove = -1;
    } else if (p >= 6 && p <= 9) {
        const float X = DragEndX, Y = DragEndY;
        const int a = t.BoxEdgeFrom, b = t.BoxEdgeTo;
        if (a < 1 || a > 4 || b < 1 || b > 4) return;
        auto corner = [&](int k) -> PtF& { return f[static_cast<size_t>((k + 3) % 4 + 1)]; };
        const int c = b + 1, k = a - 1;
        const PtF A = t.EdgeGrabPt1, B = t.EdgeGrabPt2;
        const double dx = static_cast<double>(X) - MX, dy = static_cast<double>(Y) - MY;
        const PtF O = corner(a), K = corner(k);
        const double wx = A.x + dx - K.x, wy = A.y + dy - K.y;
        const double W = std::hypot(wx, wy);
        const double ak =
            std::hypot(static_cast<double>(O.x) - K.x, static_cast<double>(O.y) - K.y);
        imagetools::DrawShiftedSide(t, s, X, Y, kBand);
        if (W == 0 && ak == 0) {
            update(); // a window of no height: only the band goes
            return;
        }
        imagetools::DrawMovedRect(t, s, MX, MY, 0);
        imagetools::DrawPointOfSelElem(t, s, 50);
        if (W < 5) {
            const double vx = W == 0 ? (O.x - K.x) * 5 / ak : wx * 5 / W;
            const double vy = W == 0 ? (O.y - K.y) * 5 / ak : wy * 5 / W;
            const PtF C = corner(c);
            corner(a) = {static_cast<float>(K.x + vx), static_cast<float>(K.y + vy)};
            corner(b) = {static_cast<float>(C.x + vx), static_cast<float>(C.y + vy)};
        } else {
            corner(a) = {static_cast<float>(A.x + dx), static_cast<float>(A.y + dy)};
            corner(b) = {static_cast<float>(B.x + dx), static_cast<float>(B.y + dy)};
        }
        // Carried across the opposite side: the window lies the other way.
        const PtF na = corner(a), nk = corner(k);
        if ((na.x - nk.x) * (O.x - nk.x) < 0 || (na.y - nk.y) * (O.y - nk.y) < 0) {
            std::swap(f[1], f[4]);
            std::swap(f[2], f[3]);
        }
        // Corner 1 stays the top left and corner 3 the bottom right, which
        // the focus area is taken from, whichever side went across.
        const float x1 = std::min(f[1].x, f[3].x), x2 = std::max(f[1].x, f[3].x);
        const float y1 = std::min(f[1].y, f[3].y), y2 = std::max(f[1].y, f[3].y);
        f[1] = {x1, y1}, f[2] = {x1, y2}, f[3] = {x2, y2}, f[4] = {x2, y1};
        imagetools::DrawMovedRect(t, s, MX, MY, 0);
        imagetools::DrawPointOfSelElem(t, s, 50);
    }
    update();
}

} // namespace image
