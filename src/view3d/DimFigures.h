#pragma once
// Dimension figures of the last result over the 3-D picture: for each output
// item ticked for the last measurement, a figure of dimension lines,
// arrowheads, angle arcs and the item's value, drawn in the X-Y plane of the
// displayed coordinates between the two newest elements. Free of widgets:
// the figures come out as canvas lines and texts of a RenderList.
#include <cstdint>
#include <string>

#include "kernel/ElemRecord.h"
#include "kernel/MeasuSetting.h"
#include "kernel/NumberText.h"
#include "view3d/GraphScene.h"

namespace view3d {

// The values of the last report that the figures write.
struct DimValues {
    float X = 0, Y = 0, A = 0, B = 0, C = 0, AD = 0, BD = 0, XD = 0, YD = 0, L = 0;
    float D1 = 0, D2 = 0, R = 0, LC = 0, LD = 0, LS = 0, LL = 0, CA = 0;
};

struct DimInput {
    kernel::ElemRecord A; // the newest element of the last report
    kernel::ElemRecord B; // the element before it
    DimValues Values;
    kernel::OutputFlags Flags;
    // How the last distance of two lines was formed (0 crossing, 1 start,
    // 2 far end, 3 average).
    int16_t LinePairDistKind = 1;
    bool Inch = false;        // the display unit is inch
    bool LinearCardO = false; // motorised stage: its work origin is held in mm
    bool McsDisplay = false;  // the counters show machine coordinates
    // The work system as the kernel holds it (origin in the display unit,
    // except in mm with the motorised stage).
    WorkFrame Wcs;
    // Pixels per length unit of the current lens (0: not calibrated).
    float ScaleLength = 0;
    kernel::NumberTextSettings Text;
};

// Pen of the figures (Windows RGB red).
constexpr uint32_t kDimRed = 255;

// Draws every figure whose item is ticked into `out`. Returns false when the
// drawing ended early: after the distance of two lines, on a system of two
// equations without solution, or on a figure point that is not a number
// (an uncalibrated lens, overflowing values); what was drawn stays.
bool DrawElementsWithDims(const DimInput& in, const ViewState& view, RenderList& out);

// The value text as the figures write it: "###" for texts without a decimal
// point (so 12 reads "12" and 0 reads ""), the report's pattern otherwise; a
// text that is no number (degrees:minutes:seconds) stands as it is.
std::string DimText(const std::string& text, const std::string& decimalFmt);

} // namespace view3d
