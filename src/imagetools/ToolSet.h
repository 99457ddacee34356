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
#include <array>
#include <cstdint>

namespace imagetools {

struct PtF {
    float x = 0, y = 0;
};

// Working points P1 .. P16 (index 0 unused).
using ShapePoints = std::array<PtF, 17>;

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kTwoPi = 6.28318530717958;

// Screen mouse pointer kinds the tool routines set.
inline constexpr int16_t kPointerArrow = 1;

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
    PtF EdgeGrabPt1, EdgeGrabPt2, EdgeGrabPt3;

    // The state of a kind (4 and 5 share the arc's); null for other kinds.
    int16_t* State(int kind);
};

} // namespace imagetools
