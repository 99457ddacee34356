#pragma once
// Right circular cone fit: the least-squares cone of all the points taken,
// found by the search over every axis direction of AxisSearch.h. The
// section descent here (for an axis P1-P2 each point's axial coordinate t
// against its radial distance r, judged by the residual of the profile line
// t = a.r + b, P1 and P2 moving within the planes of points 1..3 and 4..6)
// is kept as procedures of its own. All arithmetic is 64-bit.
//
// Arithmetic faults throw kernel::FloatError, a point count outside
// kConeMinPtCount..kConeMaxPtCount kernel::SubscriptError; the cone finish
// turns either into message 372 and stores no element.
#include <array>
#include <cstdint>
#include <span>

#include "kernel/fits/Cylinder.h"

namespace kernel {

// Fewest and most points of a cone measurement. The fit arrays end at index
// 121 and the two axis points are parked after the last point, so 119 is the
// most a fit can take: the cone command caps its count with these when armed.
constexpr int16_t kConeMinPtCount = kAxisFitMinPtCount;
constexpr int16_t kConeMaxPtCount = kAxisFitMaxPtCount;

// True when a cone command may be armed with `count` points.
constexpr bool IsConePtCountOk(int count) {
    return count >= kConeMinPtCount && count <= kConeMaxPtCount;
}

// Limits the cone finish passes.
constexpr double kConeTolerance = 1e-6;
constexpr int16_t kConeCycleLimit = 1000;
constexpr int16_t kConeLineSearchLimit = 30;

struct ConeState {
    AxisFitFrame frame; // the fit points X, Y, Z, P1, P2, U, V, solver results, frame
    double ConeTol = 0;
    double ConeMeanRad = 0; // R: mean start radius
    double ConeAxisLen = 0; // |P1 - P2|
    // Last evaluation of an axis from F towards M.
    double ConeLen = 0;                                  // L = |M - F|
    std::array<double, kFitPtLast + 1> ConeT{}, ConeR{}; // axial coordinate, radial distance
    double ConeSumR = 0, ConeSumT = 0, ConeSumR2 = 0, ConeSumTR = 0;
    double ConeSlope = 0, ConeIntercept = 0; // profile line t = a r + b
    double ConeResSum = 0;                   // sum of (t - a r - b)^2
    // Descent.
    double ConeGradX = 0, ConeGradY = 0;
    int16_t ConeStepCount = 0;
    double ConeNewPtX = 0, ConeNewPtY = 0, ConeNewPtZ = 0, ConeNewResSum = 0;

    // Results read by the cone finish.
    double ConeAxisX = 0, ConeAxisY = 0, ConeAxisZ = 0; // axis point at the second section
    double ConeDirL = 0, ConeDirM = 0, ConeDirN = 0;    // unit direction, first -> second section
    double ConeHeight = 0; // axial distance of the feet of points 1 and 4
    double ConeAngle = 0;  // included angle, radians (single precision)
    double ConeDia1 = 0;   // 2 r of point 1
    double ConeDia2 = 0;   // 2 r of point 6
    double ConeSqSum = 0;  // residual sum of the last P1 step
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
             std::span<const double> z, double tolerance, int16_t cycleLimit,
             int16_t lineSearchLimit, int16_t n);

// Frame change of the cone: shifts and turns points 1..PtCount so that the
// start axis, from P2 towards P1, runs from the origin along (1/2, 1/2, sqrt2/2).
void MoveConeToFitFrame(AxisFitFrame& f);

// Axis from F towards M: t and r of every point, the profile line, the
// residual sum.
void CalConeAxisCoords(ConeState& st, const Vec3D& M, const Vec3D& F);
void CalConeProfile(ConeState& st, const Vec3D& M, const Vec3D& F);
void CalConeResidual(ConeState& st, const Vec3D& M, const Vec3D& F);

// Residual and its exact gradient with respect to x and y of M, M's z on the
// plane C (C.p = 1).
AxisPtValue CalConeAxisPtGradient(ConeState& st, const Vec3D& M, const Vec3D& F, const Vec3D& C);

// Moves M within C to lower the residual; the result in ConeNewPt*, its
// residual in ConeNewResSum.
void MinimizeConeAxisPt(ConeState& st, int16_t limit, const Vec3D& M, const Vec3D& F,
                        const Vec3D& C);

} // namespace kernel
