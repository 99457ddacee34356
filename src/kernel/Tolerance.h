#pragma once
// Tolerance judgement of one output item: measured value against nominal and
// upper/lower deviations, compared in units of 0.0001 (each value times
// 10000, cut toward zero), and the tab-separated result line.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/NumberText.h"

namespace kernel {

// The boxes of the tolerance dialog frmVETOLIN.
struct TolDialogState {
    std::string pnl3dMeasuName; // item name
    std::string txtMeasuValue;  // measured value M
    std::string txtNominal;     // nominal N (the maximum of a one-sided item)
    std::string UpperTol;       // upper deviation U, or the one-sided marker
    std::string LowerTol;       // lower deviation L
    std::string txtTolJudgeResult;
};

// Upper-tolerance text of an item that has only a maximum.
inline constexpr const char* kOneSidedMarker = "  -----   ";

struct ToleranceSettings {
    char DecimalMark = '.'; // [SYSTEM] DecimalMark: how values are typed
    bool SetABS = false;    // [SYSTEM] SetABS: judge the absolute measured value
    NumberTextSettings Numbers;
};

// Judges the dialog's values and writes txtTolJudgeResult:
//   M \t N \t U \t L \t M-N \t OK|NG \r\n
// Returns false (the line then holds M and five empty fields) when the
// nominal, upper or lower box is empty.
bool JudgeTolerance(TolDialogState& dlg, const ToleranceSettings& settings);

} // namespace kernel
