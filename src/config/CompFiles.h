#pragma once
// The compensation tables as the editor holds them (a grid of cell texts)
// and as the position reader loads them: the fixed-width per-axis table
// "COMP.SET" and the coordinate tables "COMP2.SET" (X) and "COMP3.SET" (Y),
// 99 lines each, CR LF. Saving composes the whole file, replaces the old one
// in one step, and only then puts the new values into the tables in memory,
// so a failed write leaves file and table as they were.
#include "counters/CompTables.h"
#include "counters/Compensation.h"

#include <optional>
#include <string>
#include <vector>

namespace config {

// Rows 0 (headings) .. 99 of cell texts; columns as the table has.
using CompGrid = std::vector<std::vector<std::string>>;

// The number a cell holds: its whole text (blanks around allowed) a decimal
// number with ".".
std::optional<double> CellNumber(const std::string& text);
// The leading number the order check compares (0 without one).
float CheckNumber(const std::string& text);

// "000012.50000", "-00000.25000".
std::string NumberField(double v);
// True when the field of `v` keeps to the 12 characters of a column.
bool FitsField(double v);

// One line of "COMP.SET" from six cells, with the values the reader puts in
// memory (0 for a cell without a number).
std::string CompSetLine(const std::vector<std::string>& cells, float* values);
// One line of a coordinate table from its first `cols` cells, with the
// memory values (counters::CompEmpty for a cell without a number).
std::string CoordLine(const std::vector<std::string>& cells, int cols, float* values);

// The column count of the coordinate tables from the text of [SYSTEM]
// CompSetCols: its leading number rounded half to even; 7 outside 1..21 or
// without a number.
int16_t CompSetColsOf(const std::string& text);

// Whether the increasing-order check refuses entry `e` in cell (row, col)
// of the open table of type `compType` ('2' per-axis, '3' coordinate).
bool OrderRefused(char compType, const CompGrid& grid, int row, int col, float e);

// A table the save refused, as a load of its file would refuse it: why and
// where (`fault`: the file's line and field), in the cell holding `value`.
struct CompRefusal {
    std::string file;
    counters::CorrectionFault fault;
    std::string value;
};

// Saves the open table: type '2' to "COMP.SET", '3' to "COMP2.SET" (axis
// 'X') or "COMP3.SET" (axis 'Y') in the program folder, with `cols` columns
// for a coordinate table. Other types write nothing and succeed. On a
// failed write `error` holds the system's reason and nothing changed. A
// table a load would refuse (readings that fall, a correction beyond a
// scale's error, a reading without its reference) is neither written nor
// put in memory: false, with `refused` (when given) naming the row and the
// cell.
bool SaveCompTable(counters::CompTables& tables, char compType, char axis, int cols,
                   const CompGrid& grid, std::string& error, CompRefusal* refused = nullptr);

// The correction-grid view: 1230 rows of 7 columns, headings in row 0 and
// node k in row k (corrections, node position, position + correction).
CompGrid KorrGridView(const counters::CompTables& tables);

} // namespace config
