#pragma once
// Loading the compensation tables from the program folder and applying the
// correction that CompType chooses. A load reads into a copy and replaces the
// table only when the whole file was read, so a broken file leaves the table
// in force that was there before.
#include "counters/CompTables.h"

#include <optional>
#include <string>
#include <string_view>

namespace counters {

struct CounterContext;

// The configuration dialog's compensation grid, as far as the loaders fill it.
class CompGridSink {
public:
    virtual ~CompGridSink() = default;
    virtual void SetRows(int rows) = 0;
    virtual void SetCols(int cols) = 0;
    virtual void SetCell(int row, int col, const std::string& text) = 0;
};

// "COMP.SET" into CompTable (and the grid, rows 1..99, columns 0..5).
// False after a failure, which was reported ("ERROR CODE IS " ...).
bool LoadCompSet(CounterContext& ctx, CompGridSink* grid = nullptr);
// 2: "COMP2.SET" into CompGridX, 3: "COMP3.SET" into CompGridY, 4: "KORR.ERR"
// into KorrErrGrid. False after a reported failure.
bool LoadCompTable(CounterContext& ctx, int16_t type, CompGridSink* grid = nullptr);

// A table field must be a number of at most six whole digits, as the field
// holds it; a file with a field beyond that ("1E30") is refused with the
// file, the line and the field, as a damaged file is.
//
// A table corrects a scale's error: micrometres, never more than
// kMaxCorrection (1 mm), and a correction changes between neighbouring rows
// (or grid nodes) by at most kMaxCorrectionSlope (1 %) of the way between
// them, so the compensated axis runs the way the scale runs, stretched or
// shrunk by at most 1 %, and a compensated reading lies within 1 mm of the
// reading (a coordinate table of one calibration row scales by at most 1 %).
// A file whose table corrects beyond that is refused as a whole, like a
// damaged one (message 1879, naming the file, the line and the field).
inline constexpr double kMaxCorrection = 1.0;       // mm
inline constexpr double kMaxCorrectionSlope = 0.01; // mm per mm
// Where a table in memory corrects beyond that: its row (the line of a
// COMP*.SET file; for the grid the node, whose line is 6 + node) and column
// (COMP.SET, COMP2.SET/COMP3.SET: the table's column; grid: 1 DX, 2 DY).
struct CorrectionFault {
    int row = 0, col = 0;
};
std::optional<CorrectionFault> AxisTableFault(const std::array<std::array<float, 7>, 101>& table);
std::optional<CorrectionFault> CoordTableFault(const std::array<std::array<float, 22>, 101>& grid,
                                               int cols);
std::optional<CorrectionFault> GridFault(const std::array<KorrNode, 1251>& nodes);
// Tells that the table `file` (of the program folder) corrects beyond a
// scale's error at `line`, whose field holds `value`: the box of message 1879
// a refused load shows.
void ReportBeyondScaleError(CounterContext& ctx, const char* file, int line,
                            std::string_view value);
//
// The corrections, on values in mm, in place. A corrected value beyond the
// stage's reach is not taken: the value stays as it came.
void ApplyAxisComp(const CompTables& t, int16_t axis, float& value);
void ApplyCoordComp(const CompTables& t, float& x, float& y, float& z);
// Outside -10..330 on X or Y: message 1405, once until a position inside
// the range is corrected again; x and y unchanged.
void ApplyGridCorr(CounterContext& ctx, float& x, float& y);

} // namespace counters
