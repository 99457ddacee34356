#pragma once
// Right circular cone fit: the least-squares cone of all the points taken,
// found by the search over every axis direction of AxisSearch.h, told in
// the terms of its profile: each point's axial coordinate t against its
// radial distance r, and the line t = a.r + b through them. All arithmetic
// is 64-bit.
//
// Arithmetic faults throw kernel::FloatError, a point count outside
// kConeMinPtCount..kConeMaxPtCount kernel::SubscriptError; the cone finish
// turns either into message 372 and stores no element.
#include <array>
#include <cstdint>
#include <span>

#include "kernel/fits/Cylinder.h"

namespace kernel {

// Fewest and most points of a cone measurement: the cone command caps its
// count with these when armed.
constexpr int16_t kConeMinPtCount = kAxisFitMinPtCount;
constexpr int16_t kConeMaxPtCount = kAxisFitMaxPtCount;

// True when a cone command may be armed with `count` points.
constexpr bool IsConePtCountOk(int count) {
    return count >= kConeMinPtCount && count <= kConeMaxPtCount;
}

struct ConeState {
    std::array<double, kFitPtLast + 1> ConeT{}, ConeR{}; // axial coordinate, radial distance
    double ConeSlope = 0, ConeIntercept = 0;             // profile line t = a r + b
    double ConeResSum = 0;                               // sum of (t - a r - b)^2

    // Results read by the cone finish.
    double ConeAxisX = 0, ConeAxisY = 0, ConeAxisZ = 0; // axis point at the second section
    double ConeDirL = 0, ConeDirM = 0, ConeDirN = 0;    // unit direction, first -> second section
    double ConeHeight = 0; // axial distance of the feet of points 1 and 4
    double ConeAngle = 0;  // included angle, radians (single precision)
    double ConeDia1 = 0;   // 2 r of point 1
    double ConeDia2 = 0;   // 2 r of point 6
    double ConeSqSum = 0;  // residual sum of the profile line
};

// Fits the points at indices 1..n of x, y, z (the spans must hold index n):
// the least-squares cone of all of them, as ChooseAxisFit (AxisSearch.h)
// finds and judges it. The caller's arrays are read only. Results in the
// cone outputs, in the terms of the section fit: the direction from the
// first section (point 1's) towards the others, so that the included angle
// is the angle when the cone widens that way and its complement to 360
// degrees when it narrows. FloatError when no cone follows the points (or
// the points lie on a cylinder), IllConditionedFit when they do not
// determine it.
void FitCone(ConeState& st, std::span<const double> x, std::span<const double> y,
             std::span<const double> z, int16_t n);

} // namespace kernel
