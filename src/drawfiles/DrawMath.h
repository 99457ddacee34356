#pragma once
// The drawing module's small procedures: polar angles, degrees, cross
// products, the arc cosine and the axis-frame turn of the 3-D view, and the
// work coordinate system the writers convert into. All 32-bit floats, as the
// drawing files are built from them.
#include "platform/basic/WorkFrame.h"

namespace drawfiles {

// The polar angle of (x, y) in 0..2 pi with the constants of the drawing
// module (3.14159265358979 and its multiples as written); 0 for (0, 0).
double CalPolarAngle(float x, float y);
// The same angle as the 3-D view computes it, as a 32-bit float.
float CalPolarAngleV(float x, float y);
// a := a x b; b unchanged, nothing normalised.
void CrossProduct(float& a1, float& a2, float& a3, float b1, float b2, float b3);
// Divides the vector by its length; a zero vector is left as it is.
void NormalizeVec(float& x, float& y, float& z);
// The arc cosine in radians after rounding v to six decimals upwards from a
// half (within 1E-8 of 1: 0; exactly -1: pi). `v` is rounded in place.
float CalArcCos(double& v);
// (x, y, z) turned about Y by c, then about Z by b, into (ox, oy, oz).
void RotatePtYZ(float x, float y, float z, float& ox, float& oy, float& oz, float b, float c);

// The work coordinate system the files are written in.
using WorkSystem = platform::basic::WorkFrame;

} // namespace drawfiles
