#pragma once
// The measuring tools laid over the camera image: one tool of each kind at a
// time, its defining values in image pixels (x right, y down) as 32-bit
// floats, and one state per kind (-1 no tool, 0 present and drawn).
//
// Kinds: 1 line, 2 box, 3 circle ring, 4 arc drawn by its diameter, 5 arc
// drawn by centre and angles (4 and 5 share the arc values and state), 6
// parallel, 7 field (slot), 8 double rectangle. Image angles run from +x
// towards +y (clockwise on the screen) in [0, 2 pi); figure angles, as the
// surface's arcs take them, run counter-clockwise: figure = 2 pi - image.
#include "platform/basic/Pi.h"

#include <array>
#include <cstdint>

namespace imagetools {

struct PtF {
    float x = 0, y = 0;
};

// Working points P1 .. P16 (index 0 unused).
using ShapePoints = std::array<PtF, 17>;

using platform::basic::kHalfPi;
using platform::basic::kHalfPiF;
using platform::basic::kPi;
using platform::basic::kPiF;
using platform::basic::kTwoPi;
using platform::basic::kTwoPiF;

// Screen mouse pointer kinds the tool routines set.
inline constexpr int16_t kPointerDefault = 0;
inline constexpr int16_t kPointerArrow = 1;
inline constexpr int16_t kPointerCross = 2;    // an end or corner handle
inline constexpr int16_t kPointerMove = 5;     // the inside: move the tool
inline constexpr int16_t kPointerSizeNESW = 6; // sizing arrows across a side,
inline constexpr int16_t kPointerSizeNS = 7;   // rim or edge
inline constexpr int16_t kPointerSizeNWSE = 8;
inline constexpr int16_t kPointerSizeWE = 9;
inline constexpr int16_t kPointerHourglass = 11;
inline constexpr int16_t kPointerCustom = 99; // a picture of our own
// A slope standing for a vertical direction.
inline constexpr float kVerticalSlope = 100000000.0f;

struct ToolSet {
    // Line (1): the scan runs from point 1 to point 2.
    float LineToolX1 = 0, LineToolY1 = 0, LineToolX2 = 0, LineToolY2 = 0;
    int16_t LineToolState = -1;
    // Box (2): corners in order around it; arrows on sides 1-2 and 4-3.
    float BoxToolX1 = 0, BoxToolY1 = 0, BoxToolX2 = 0, BoxToolY2 = 0;
    float BoxToolX3 = 0, BoxToolY3 = 0, BoxToolX4 = 0, BoxToolY4 = 0;
    int16_t BoxToolState = -1;
    // Circle (3): the scan runs from radius R1 to radius R2.
    float CircleToolCX = 0, CircleToolCY = 0, CircleToolR1 = 0, CircleToolR2 = 0;
    int16_t CircleToolState = -1;
    // Arc (4, 5): centre, radii, image angles A1 to A2 with growing angle
    // (through 0 when A1 > A2). Kept in this order: the arc record.
    float ArcToolCX = 0, ArcToolCY = 0, ArcToolR1 = 0, ArcToolR2 = 0, ArcToolA1 = 0, ArcToolA2 = 0;
    int16_t ArcToolState = -1;
    int16_t ArcByCentre = 0; // -1: drawn as kind 5 (or by three points)
    // Parallel (6): arrows from 1 to 4 and from 2 to 3.
    float ParaToolX1 = 0, ParaToolY1 = 0, ParaToolX2 = 0, ParaToolY2 = 0;
    float ParaToolX3 = 0, ParaToolY3 = 0, ParaToolX4 = 0, ParaToolY4 = 0;
    int16_t ParaToolState = -1;
    // Field (7): three defining points; the second centre, the radii and the
    // base line's figure angle are derived copies.
    float FieldToolX1 = 0, FieldToolY1 = 0, FieldToolX2 = 0, FieldToolY2 = 0;
    float FieldToolX3 = 0, FieldToolY3 = 0, FieldToolPtX = 0, FieldToolPtY = 0;
    float FieldToolR1 = 0, FieldToolR2 = 0, FieldToolAngle = 0;
    int16_t FieldToolState = -1;
    // Double rectangle (8): x1, y1, x2, y2, x3, y3.
    std::array<float, 6> DoubleRectToolPts{};
    int16_t DoubleRectToolState = -1;

    // The image window's part of the tool set.
    int16_t plIsDrawElement = 0; // kind armed for drawing, 0 none
    int16_t SelToolKind = -1;    // kind whose handles are shown, -1 none
    int16_t CurToolKind = 0;     // kind the current tool command puts up
    int16_t CheckEdit = 0;       // -1 while the focus window is edited
    int32_t AutoToolKind = 0;    // the automatic tools' current command kind
    int16_t ScreenMousePointer = kPointerArrow;
    // Working points P1 .. P16 (index 0 unused) of the field and the double
    // rectangle; any tool routine may overwrite them.
    std::array<PtF, 17> ShapePts{};
    // Focus window corners 1 .. 4 (index 0 unused): 1 top left, 3 bottom right.
    std::array<PtF, 5> FocusWinPts{};

    // Drag state the rubber bands read.
    float MouseDownX = 0, MouseDownY = 0;
    PtF BoxFixedCorner, BoxGrabCorner;
    float BoxSideLen = 0, BoxOtherSideLen = 0, BoxCornerAngle = 0;
    int16_t GrabbedPointNo = 0;
    PtF EdgeGrabPt1, EdgeGrabPt2, EdgeGrabPt3; // BoxEdgePts 1 .. 3

    // --- Drawing a new tool with the mouse
    PtF ClickPt;                          // the last press (point 1 of the clicked points)
    float LastMouseX = 0, LastMouseY = 0; // where the rubber band was drawn last
    int16_t TwoStepStage = 0;         // kinds 5, 6, 7: 0 first click awaited, 1 clicked, 2 pressed
    int16_t ArcThreeStage = 0;        // points placed of the three-point arc
    std::array<PtF, 4> ArcThreePts{}; // 1 .. 3
    float ArcDragStart = 100, ArcDragEnd = 100; // figure angles; 100 not set yet
    int16_t ParaSideDrawn = 0;                  // -1 once the parallel's sides were drawn
    int16_t NumClickTools = 0;
    int16_t FocusWinState = 0; // -1 no focus window

    // --- What the hover test found under the pointer (read by the press,
    // the drags and the release)
    int16_t SelHandleNo = 0;    // line: the end that stays; box, parallel,
                                // double rectangle: the grabbed corner or point
    int16_t CircleGrabRing = 0; // 1 the R2 rim, 2 the R1 rim
    int16_t EditHandleCode = 0; // arc: 1 corner, 2/3 edge at A1/A2, 4/5 rim R1/R2, 6 inside
    int16_t ArcCornerInner = 0; // -1 a corner on the smaller radius
    int16_t FirstDragMove = 0;  // -1 until the first drag move drew its band
    // Grabbed side of the box or the focus window.
    float BoxEdgeSlope = 0; // direction the side may move in (dy/dx)
    int16_t BoxEdgeFrom = 0, BoxEdgeTo = 0;
    // Grabbed side of the parallel: corners from, to and the two after.
    float ParaEdgeSlope = 0;
    int16_t ParaEdgeFrom = 0, ParaEdgeTo = 0;
    std::array<PtF, 5> ParaEdgePts{}; // 1 .. 4
    // Grabbed side or rim of the field (code 1 .. 8) and its points P1 .. P3.
    float FieldEdgeSlope = 0;
    int16_t FieldEdgeCode = 0;
    std::array<PtF, 4> FieldEdgePts{};
    // Grabbed side (1 .. 8) or cross line (9, 10) of the double rectangle.
    float DRectEdgeSlope = 0;
    int16_t DRectEdgeCode = 0;
    std::array<float, 6> DRectEdgePts{};
    // Set once an arc's or field's angle warning was shown for the present
    // tool, so a hover over it does not repeat the message on every move.
    int16_t AngleWarned = 0;

    // The state of a kind (4 and 5 share the arc's); null for other kinds.
    int16_t* State(int kind);
};

} // namespace imagetools
