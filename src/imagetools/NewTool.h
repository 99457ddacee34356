#pragma once
// Drawing a new measuring tool with the mouse: the rubber band that follows
// the mouse while an armed kind is drawn, and the commit on the release that
// turns the drawn figure into the tool, selected with its handles.
//
// The press point is ToolSet::ClickPt, the band last drawn stands at
// (LastMouseX, LastMouseY), and the working points ShapePts carry the
// multi-step kinds' points from one step to the next. Every band is drawn
// twice per move with the not-XOR pen: at the old point (which takes it off)
// and at the new one.
#include "imagetools/DrawSurface.h"
#include "imagetools/ToolSet.h"

namespace imagetools {

// The band of the armed kind (1 .. 8) for the mouse at (x, y).
void InitDrawNewElement(ToolSet& t, DrawSurface& s, float x, float y);
// The second step of the two-step kinds 5, 6 and 7 (mouse moving without a
// button after their first click).
void InitDrawNewElementSec(ToolSet& t, DrawSurface& s, float x, float y);

// Centre, radius and the counter-clockwise figure angles from `start` to
// `end` of the arc through three points that holds all three and leaves out
// the widest gap between them. Three points on one upright or one level line
// count with the third a pixel aside; false for points still on one line, or
// two of them the same (no circle).
bool CalArcThreePts(const PtF& p1, const PtF& p2, const PtF& p3, PtF& centre, float& radius,
                    double& start, double& end);

// Commits the armed kind at the release point: the tool's values and state,
// its arrowheads or centre dot, selected with its handles; plIsDrawElement
// back to 0 unless the kind asks for its step again. `arcToCentre` is the
// setting that turns a three-point arc's scan towards its centre.
void EndDrawNewElement(ToolSet& t, DrawSurface& s, float x, float y, bool arcToCentre);

// The band of a new box pressed at p with the mouse at q, as the box will be
// committed.
void NewBoxBand(DrawSurface& s, const PtF& p, const PtF& q);

// A 3-pixel dot in black, as the clicks of the multi-step kinds set them.
void ClickDot(DrawSurface& s, float x, float y);

} // namespace imagetools
