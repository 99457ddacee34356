#pragma once
// What the drags of the four-cornered tools share: their corners by number
// (wrapping, so the corner after 4 is 1 and the one before 1 is 4) and the
// rule that holds a side drag's mouse to the line the side may move along.
#include "imagetools/ToolSet.h"

#include <functional>

namespace imagetools {

PtF BoxCorner(const ToolSet& t, int k);
void SetBoxCorner(ToolSet& t, int k, const PtF& p);
PtF ParaCorner(const ToolSet& t, int k);
void SetParaCorner(ToolSet& t, int k, const PtF& p);

// The mouse (X, Y) projected onto the line of slope `s` through the press
// point (MX, MY); a slope of kVerticalSlope or more keeps only the mouse's Y.
// False, with the point unchanged, when the mouse is back on the press point.
bool SizingRule(float MX, float MY, float s, float& X, float& Y);

// True on the first drag move after the press (it clears the tools' mark):
// no rubber band is on the overlay to be erased yet.
bool TakeFirstDragMove(ToolSet& t);

// A drag move's rubber band: the band of the previous move at (prevX, prevY)
// erased (none after the press), the band for (X, Y) drawn, and (X, Y) kept
// as the previous move. `band` draws the band for a mouse point.
void EraseAndDrawBand(ToolSet& t, float X, float Y, float& prevX, float& prevY,
                      const std::function<void(float, float)>& band);

} // namespace imagetools
