#pragma once
// The DXF file of a drawing: one ENTITIES section on layer "0", every
// element in work coordinates and millimetres. Points, lines, circles, arcs
// and planes as POINT, LINE, CIRCLE, ARC and 3DFACE; spheres as ten great
// circles; cylinders and cones as four surface lines and two end circles;
// ellipses and curves as 3-D polylines. Every value is written with the
// seven significant digits the windows round from, and a radius as half of
// the diameter shown, so a reader gets the values shown (half a diameter of
// 11.9999 is 5.99995, which four decimals would write as 5.9999, giving
// 11.9998 back). Lines end with CR LF. An element
// whose point, line, circle or arc the program's own DXF reader would refuse
// (a negative size, a normal without length, a position beyond the stage's
// reach) is left out whole and named to the caller.
#include <stdexcept>
#include <string>
#include <vector>

#include "drawfiles/Drawing.h"

namespace drawfiles {

// A drawing that cannot be written (a curve without its points).
struct DrawingFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole file; throws DrawingFileError. The numbers of the elements left
// out go to `leftOut` when given.
std::string WriteDxf(const Drawing& drawing, std::vector<int>* leftOut = nullptr);

// The centre and normal a CIRCLE is written with: DXF's arbitrary-axis rule
// for the normal n (work coordinates, normalised here); `centre` becomes the
// object coordinates of the work point.
void ObjectCoordinates(float centre[3], float normal[3]);

} // namespace drawfiles
