#pragma once
// The printout page of the deviation curve: a framed header with the logo,
// the title block, the date and the time; the framed drawing of the element
// with its magnified deviations; a framed table of the point count and the
// element's main values; the scale bar and the drawing ratio. Composed on
// the surface the curve's PictORprinter holds (the printer page or the
// preview picture) in page units 1000 wide and 1415 high about the centre.
#include <cstdint>
#include <functional>
#include <string>

#include "preview/devcurve/DevCurve.h"

namespace preview {

// The seven entries of the title block.
struct DevTitleBlock {
    std::string TitleIconFile, TitleName, TitleOperation, TitleComment, TitleCompany,
        TitleTelephone, TitleOrderNo;
};

struct DevPageTexts {
    std::function<std::string(int16_t)> msg;
    std::string date; // "yyyy.mm.dd"
    std::string time; // "hh:mm:ss"
    // The logo when the title block names none.
    std::string defaultLogo;
};

// The value texts of the table by the message that heads their column
// (index 0 = 1115 .. 5 = 1120), and the point count.
struct DevPageValues {
    std::array<std::string, 6> cells;
    int pointCount = 0;
};
DevPageValues PageValues(const DevCurve& dc);

// Composes the page; leaves DevScale at 0.6 of the screen scale (the caller
// restores it). Throws DevPictureError for a logo that cannot be painted
// and DevCalcError for a zero ratio.
void preORprn(DevCurve& dc, const DevTitleBlock& title, const DevPageTexts& texts);

} // namespace preview
