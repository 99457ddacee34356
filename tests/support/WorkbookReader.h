#pragma once
// Reads an .xlsx workbook back with openpyxl (Debian's python3-openpyxl run
// by /usr/bin/python3), a reader that shares nothing with the program's
// writer, so a test sees what a spreadsheet program would see.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct WorkbookCell {
    bool number = false;
    double value = 0; // when `number`
    std::string text; // when not `number`
};

struct Workbook {
    bool ok = false;
    std::string error; // when not `ok`: the reader's complaint
    std::vector<std::string> sheetNames;
    // The active sheet: its name, active cell (rows and columns from 1) and
    // non-empty cells keyed by (row, col).
    std::string activeSheet;
    int64_t activeRow = 0, activeCol = 0;
    std::map<std::pair<int64_t, int64_t>, WorkbookCell> cells;
};

Workbook ReadWorkbook(const std::filesystem::path& file);

// The cells as "R<row>C<col>=n:<value>" (shortest exact form) or
// "R<row>C<col>=s:<text>", one a line in row order, so a whole sheet
// compares at once and a mismatch shows where.
std::string DumpCells(const Workbook& book);
