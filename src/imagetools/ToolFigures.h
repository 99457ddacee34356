#pragma once
// The figures of the measuring tools, their rubber bands and handle marks,
// and the routines that show, hide and forget the tools as a whole. All of
// them draw in the surface's current mode; in the not-XOR mode a figure drawn
// a second time with the same values takes itself off again.
#include "imagetools/DrawSurface.h"
#include "imagetools/ToolSet.h"

#include <functional>

namespace imagetools {

// Arrowhead at (x2, y2) for the direction from (x1, y1): two 8-pixel barbs
// pi / 6 either side of the reversed direction; the shaft is not drawn.
void LineArrowHead(DrawSurface& s, float x1, float y1, float x2, float y2, int16_t colour);
// Four arrowheads on the axes through the centre, from radius rFrom to rTo.
void CircleDrawArrowHead(DrawSurface& s, float cx, float cy, float rFrom, float rTo,
                         int16_t colour);
// Axis lines and scan arrows of the field held in `p` (after CalFieldPoint).
// False when the base line has no length (nothing more can be drawn).
bool FieldDrawArrowHead(DrawSurface& s, const ShapePoints& p, int16_t colour);
// The arc sector of an arc record: centre x, y, radius 1, radius 2, image
// angles 1 and 2.
void DrawArcFigure(DrawSurface& s, const float (&arc)[6], int16_t colour);
// Rubber bands of the box tool (or of the focus window while CheckEdit is
// set): moved by (x, y) - press point, turned about its fixed corner, with
// the grabbed side shifted.
void DrawMovedRect(const ToolSet& t, DrawSurface& s, float x, float y, int16_t colour);
void DrawTurnedBox(const ToolSet& t, DrawSurface& s, int16_t colour);
void DrawShiftedSide(const ToolSet& t, DrawSurface& s, float x, float y, int16_t colour);

// The whole figure of a tool kind in the fore colour (or palette colour
// `colour`, the rubber band of a drag). The field and the double rectangle
// use `pts` as working points. False when a degenerate figure stopped part
// way (the same part each time).
bool DrawToolFigure(const ToolSet& t, DrawSurface& s, int kind, ShapePoints& pts,
                    int16_t colour = 0);
// Handle dots of a kind (1 .. 9, 50 the focus window): 4 pixels wide, blue.
void DrawPointOfSelElem(ToolSet& t, DrawSurface& s, int16_t kind);
// DelType 1: show and select the tool of CurToolKind, toggling every present
// tool once. DelType 0: take every present tool off and forget it, then clear
// the layer unless ClearPicture is non-zero.
void DelToolElem(ToolSet& t, DrawSurface& s, int16_t DelType, int16_t ClearPicture);
// Forgets the line, box, circle and arc tools (drawing nothing); ClearType 0
// also clears the layer; the IV4 card (GrabCard 1) draws tools in black.
void ClearTools(ToolSet& t, DrawSurface& s, int16_t ClearType, int16_t GrabCard);
// The main window's erase before the mark modes: the pen reset to a solid,
// 1-pixel black not-XOR pen, then every placed tool redrawn once (flag 0:
// and forgotten). `resetWindow` hides the window's own marks and lines.
void DelToolElem2(ToolSet& t, DrawSurface& s, int16_t deleteFlag,
                  const std::function<void()>& resetWindow = {});

} // namespace imagetools
