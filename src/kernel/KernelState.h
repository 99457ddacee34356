#pragma once
// The kernel's shared state: element stack, point buffer and their counters,
// the current work coordinate system, the scratch matrices of the numeric
// routines and the display unit. One instance is owned by the application and
// passed by reference; tests build their own.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "kernel/ElemRecord.h"

namespace kernel {

// Run-time errors the kernel raises to its caller's error handler: an index
// outside an array's declared bounds, and an arithmetic fault (division by
// zero, overflow) that the old runtime trapped as a floating-point error.
class SubscriptError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
class FloatError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

// 16 x 16, both indices 0..15, addressed [row][column].
using Matrix16 = std::array<std::array<float, 16>, 16>;

struct KernelState {
    // --- element stack and point buffer -----------------------------------
    std::array<ElemRecord, kElemStackLast + 1> ElemStack{}; // 1 newest, 0 always blank
    std::array<ElemRecord, kPointBufLast + 1> PointBuf{};   // points at 1..MeasuPtCount
    int16_t MeasuPtCount = 0;                               // points of the current command
    int16_t MinPointCount = 0; // fewest points the current command accepts
    int16_t RecallCount = 0;   // elements recalled for the current command
    std::array<int16_t, kRecallListLast + 1> RecallNoList{}; // their numbers at 1..RecallCount
    bool RecallFromStack = false; // true while the stack recall fills the buffer

    // --- work coordinate system, machine coordinates ------------------------
    // Starts as the machine system; the coordinate-system commands set it.
    float WcsOrgX = 0, WcsOrgY = 0, WcsOrgZ = 0;       // origin, display unit
    float WcsZL = 0, WcsZM = 0, WcsZN = 1;             // work Z axis
    float WcsXL = 1, WcsXM = 0, WcsXN = 0;             // work X axis
    float SavedOrgX = 0, SavedOrgY = 0, SavedOrgZ = 0; // save slots of the origin
    // Working plane: 1 X-Y, 2 Y-Z, 3 Z-X, 4 inclined (projected like X-Y).
    int16_t WorkPlane = 1;

    // --- numeric scratch shared by the transforms, the solver and the fits --
    Matrix16 WorkMatrix{};
    Matrix16 OperandMatrix{};
    Matrix16 ResultMatrix{};
    int16_t MulRows = 0, MulCols = 0;
    float WorkPtX = 0, WorkPtY = 0, WorkPtZ = 0;
    float CurDirL = 0, CurDirM = 0, CurDirN = 0; // normal of the working plane (circle fit)

    // -1 while automatic recognition tries fits: a failed fit is then not told.
    int16_t AutoRecogOn = 0;

    // --- units -------------------------------------------------------------
    // Caption of the measuring window's unit label: "INCH" or "mm".
    std::string Unit = "mm";
    // Counter interface letter ([SYSTEM] LinearCard mirror); "O" = motorised
    // stage, which always works in millimetres.
    std::string LinearCard;

    // The display reads inches.
    bool IsInchDisplay() const { return Unit == "INCH"; }
    // Lengths in the stack, the buffer and the work origin are in inches.
    bool WorkUnitIsInch() const { return Unit == "INCH" && LinearCard != "O"; }
};

} // namespace kernel
