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

// Statistics records, one per printed output item while collection is on.
struct CollectRecord {
    float Value = 0;
    int32_t TimeStamp = 0;
    int16_t RecordNo = 0;
    std::string Label;                       // length-prefixed, cut to 9 characters
    float Nominal = 0, Upper = 0, Lower = 0; // 100000 where the box held no number
    std::string Text1, Text2, Text3;         // empty length-prefixed texts, 81/41/41 characters
};
struct CollectState {
    bool CollectOn = false; // cleared at the measuring window's load; nothing sets it
    int16_t CollectCount = 0;
    std::vector<CollectRecord> Records; // records 1..CollectCount
};
constexpr int16_t kCollectMax = 1000;

// One character whose code is the text's length, then the text.
std::string LenPrefixText(const std::string& text);

// Adds a record (while collection is on). The table holds 1000 records; a
// further call is ignored. `timeStamp` is the counter library's pack time.
void AddCollectRecord(CollectState& st, float value, const std::string& label,
                      const TolDialogState& dlg, const ToleranceSettings& settings,
                      const std::function<int32_t()>& timeStamp);

} // namespace kernel
