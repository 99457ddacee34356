#pragma once
// What the workbook keeps to itself, for the tests that look at it: its
// sheet, the file it saves to and the sheet's window.
#include <string>

#include "platform/spreadsheet/Sheet.h"
#include "report/SpreadsheetBook.h"

struct SpreadsheetBookReach {
    static platform::Sheet& Sheet(report::SpreadsheetBook& b) { return b.sheet_; }
    static const std::string& Path(const report::SpreadsheetBook& b) { return b.path_; }
    // Made when the sheet first shows.
    static platform::SheetWindow* Window(const report::SpreadsheetBook& b) {
        return b.window_.get();
    }
};
