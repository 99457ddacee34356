#pragma once
// The edge-detection settings as the settings dialog shows and stores them:
// the element-search keys of [IMAGE], the offset type and the always-get-edge
// flag, and the per-tool keys of one tool section (scan lines, sensitivity,
// trimming, result kind, polarity). Values are read with room for four
// characters; the scroll values carry the settings in hundredths.
#include <array>
#include <cstdint>
#include <string>

#include "image/ImageSettings.h"

namespace optics {

// Tool types of the dialog: 1 line, 2 rectangle, 3 circle, 4 arc, 5 point.
const char* EdgeSetSection(int16_t toolType);

struct EdgeSetForm {
    // scan_rel, angle_denom, line_lenMin, minDis_max, test_length,
    // para_mod_ave (point_para_mod_ave for the point tool), min_ave_diffAP
    std::array<std::string, 7> Text;
    int Point = 10, Def = 80, Trim = 0; // scroll values
    int16_t Result = 0;                 // 0 average, 1 maximum, 2 minimum
    int16_t Gray = 1;                   // 1 black to white, 2 white to black
    int16_t OffsetType = 0;             // 0 none, 1 line, 2 round
    bool AlwaysGetEdge = false;
    bool PointEnabled = true, DefEnabled = true, TrimEnabled = true, ResultEnabled = true,
         GrayEnabled = true;
};

// The scroll bars: Point 10..360 (step 1, page 10), Def 80..360 (0.20 to
// 0.90; step 4), Trim 0..350 (0.00 to 0.50; step 7).
enum class EdgeScroll { Point, Def, Trim };
struct ScrollRange {
    int min, max, small, large;
};
ScrollRange RangeOf(EdgeScroll s);
// The value label: Point as a whole number, Def / 400 and Trim / 700 as "0.00".
std::string ScrollLabel(EdgeScroll s, int value);

// Loads the form from the settings file; `current` keeps the result, offset
// and flag choices a stored value outside their set leaves alone. Scroll
// values outside a bar's range are held at its ends.
EdgeSetForm LoadEdgeSet(int16_t toolType, const EdgeSetForm& current, const std::string& iniFile,
                        char decimalMark);

// Stores the form (the minDis_max rule applied to its box) and sets the
// image window's variables of what it stored. A box that is no number is
// written as typed and leaves its variable as it was.
void SaveEdgeSet(int16_t toolType, EdgeSetForm& form, const std::string& iniFile, char decimalMark,
                 image::ImageSettings& vars);

} // namespace optics
