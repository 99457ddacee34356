#pragma once
// What of the measuring tools lies under the mouse: the pixel walk along a
// segment, the point-inside tests of the four-cornered shapes, the side tests
// that arm a side drag, the pick of a tool by a click and the hover test that
// shows by the pointer kind what a press would grab.
//
// The tests set the pointer kind in ToolSet::ScreenMousePointer and the grab
// state in the tool set; the mouse handlers branch on them. Nothing here draws
// except the pick, which shows the picked tool's handles.
#include "imagetools/DrawSurface.h"
#include "imagetools/ToolSet.h"

#include <functional>
#include <vector>

namespace imagetools {

struct Pixel {
    int x = 0, y = 0;
};

// Pixels of the segment, both ends first rounded half to even: from the first
// end up to, not including, the second; a walk stops at 1001 pixels.
std::vector<Pixel> LineDDAWalk(float x1, float y1, float x2, float y2);
// True when a walked pixel of the segment lies closer than `limit` to (x, y).
bool WalkPassesNear(float x1, float y1, float x2, float y2, float x, float y, double limit);

// Distance of (x, y) from the infinite line through p1 and p2 (a vertical
// line too).
float PtLineDist(const PtF& p1, const PtF& p2, float x, float y);
// -1 when (x, y) lies inside or on the rectangle of corners c1 .. c4 in
// outline order, else 0.
int16_t PtInToolRect(const PtF& c1, const PtF& c2, const PtF& c3, const PtF& c4, float x, float y);
// -1 when (x, y) lies inside or on the parallelogram c1 .. c4; three corners
// at (0, 0) mean no shape.
int16_t PtInQuadRect(const PtF& c1, const PtF& c2, const PtF& c3, const PtF& c4, float x, float y);
// The same for the parallel tool; copies its first three corners into
// ShapePts 1 .. 3.
int16_t PtInParaTool(ToolSet& t, float x, float y);

// Side tests: -1 and the grab state of the side (pointer, slope, corners,
// FirstDragMove -1) when the pointer lies on one, else 0 and nothing changed.
// Box (or the focus window while CheckEdit is set) and parallel: 4 pixels;
// double rectangle and field: 7.
int16_t LineDDASub(ToolSet& t, float x, float y);
int16_t LineDDAParallSub(ToolSet& t, float x, float y);
int16_t LineDDADoubleRectSub(ToolSet& t, float x, float y);
// The field's sides, rims and half discs; `warn` shows message 1387 or 1388
// for an angle out of range (once per tool).
using MessageShow = std::function<void(int16_t number)>;
int16_t LineDDAFieldSub(ToolSet& t, float x, float y, const MessageShow& warn);

// The tool under a click: selects it and shows its handles; the kind, or -1
// when nothing was hit. Picks only the focus window while CheckEdit is -1.
int16_t QueryMousePos(ToolSet& t, DrawSurface& s, float x, float y);

// With a tool selected and no button held: the pointer kind over the
// selected tool and the grab state a press takes.
void EditToolHover(ToolSet& t, float x, float y, const MessageShow& warn);

} // namespace imagetools
