#pragma once
// The image window's private state as the tests read it (and the replay
// mode they set): what the window keeps to itself and shows only through
// what it draws and measures.
#include "image/frmIMAGE.h"

#include <cstdint>

namespace image {

struct ImageWindowReach {
    // The overlay the tools and marks are drawn on.
    static const QImage& Overlay(const image::frmIMAGE& w) { return w.overlay_; }
    // A grid picture is drawn under the overlay.
    static bool HasGridPicture(const image::frmIMAGE& w) { return !w.grid_.isNull(); }
    // The image measuring mode (the tool or search the mouse works with).
    static int16_t MeasureMode(const image::frmIMAGE& w) { return w.MeasyType; }
    // The points of the scale calibration clicked so far (3 at the most).
    static int16_t ScaleCalibrationPoints(const image::frmIMAGE& w) { return w.CalPtCount; }
    // How a replay places the tools, as the settings' RepeatMode and the
    // automatic placement would have it.
    static void SetRepeat(image::frmIMAGE& w, image::frmIMAGE::RepeatState r) {
        w.RepeatMode = r.mode, w.RepeatAuto = r.autoPlace;
    }
};

} // namespace image

using image::ImageWindowReach;
