#pragma once
// Result output to the spreadsheet: the TAB-separated result line of the
// ticked items, and, while the link is on, one cell per ticked value along a
// row or down a column of the active sheet, continuing after the previous
// output while the active cell stays where that output started.
#include <cstdint>
#include <functional>
#include <string>

#include "kernel/MeasuSetting.h"
#include "platform/spreadsheet/SheetLink.h"
#include "report/ReportTypes.h"

namespace report {

struct SpreadsheetSettings {
    int16_t ExcelMode = 1;   // 1: "R<row>C<col>", 2: "Z<row>S<col>"
    int16_t ExcelByRow = -1; // true: one report per row
    std::string DecimalFmt = "   0.0000   ";
    char DecimalSeparator = '.';
};

// Kept between reports.
struct SpreadsheetOutState {
    int32_t ExcelCol = 0, ExcelRow = 0; // cell the next poke writes
    int16_t ExcelStartCol = 0, ExcelStartRow = 0, ExcelStartByRow = 0;
    int16_t ExcelPokeCount = 0;
    std::string ExcelSheetName;
    // The link text box: its text, the topic and the item of the last poke.
    std::string txtLinkToExcel;
    std::string LinkTopic, LinkItem;
    int16_t LinkMode = 0;
};

// Writes the result line and, when `linkOn`, the cells. Returns false when
// the cell output failed: `linkOn` is then false (later reports write only
// the result line) and `error` says why; cells already written stay.
// `processEvents` runs after every poke.
bool SendResultToExcel(const ReportValues& values, const kernel::MeasuPanelState& ticks,
                       const SpreadsheetSettings& set, bool& linkOn, SpreadsheetOutState& st,
                       platform::SpreadsheetLink* link, const std::function<void()>& processEvents,
                       std::string* error = nullptr);

// The TAB-separated line of the ticked items (H left out); 9999 marks stay.
std::string ResultLine(const ReportValues& values, const kernel::MeasuPanelState& ticks,
                       const SpreadsheetSettings& set);

} // namespace report
