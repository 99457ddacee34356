#pragma once
// A spreadsheet cell's text as the tests read it: "" for a cell never
// written.
#include "platform/spreadsheet/Sheet.h"

#include <cstdint>
#include <string>

inline std::string CellText(const platform::Sheet& sheet, int64_t row, int64_t col) {
    const auto it = sheet.Cells().find({row, col});
    return it == sheet.Cells().end() ? std::string() : it->second;
}
