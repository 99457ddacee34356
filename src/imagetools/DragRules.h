#pragma once
// What the drags of the four-cornered tools share: their corners by number
// (wrapping, so the corner after 4 is 1 and the one before 1 is 4) and the
// rule that holds a side drag's mouse to the line the side may move along.
#include "imagetools/ToolSet.h"

namespace imagetools {

PtF BoxCorner(const ToolSet& t, int k);
void SetBoxCorner(ToolSet& t, int k, const PtF& p);
PtF ParaCorner(const ToolSet& t, int k);
void SetParaCorner(ToolSet& t, int k, const PtF& p);

// The mouse (X, Y) projected onto the line of slope `s` through the press
// point (MX, MY); a slope of kVerticalSlope or more keeps only the mouse's Y.
// False, with the point unchanged, when the mouse is back on the press point.
bool SizingRule(float MX, float MY, float s, float& X, float& Y);

} // namespace imagetools
