#pragma once
// Loading the compensation tables from the program folder and applying the
// correction that CompType chooses. A load reads into a copy and replaces the
// table only when the whole file was read, so a broken file leaves the table
// in force that was there before.
#include "counters/CompTables.h"

#include <cstdint>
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

// "COMP.SET" into CompTable (and the grid, rows 1..99, columns 0..5, each
// cell the value its field holds). False after a failure, which was
// reported naming the file, the line, the field and why.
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
// reading. The readings of a table rise from row to row (two rows of one
// reading give it one correction); beyond its first and its last row a
// table goes on correcting by the correction of that row, so the counter
// rises with the stage across the table's ends. A coordinate table of one
// calibration row scales the axis: by at most 1 mm over kStageReach.
// A file whose table breaks any of this is refused as a whole, like a
// damaged one, naming the file, the line and the field.
inline constexpr double kMaxCorrection = 1.0;       // mm
inline constexpr double kMaxCorrectionSlope = 0.01; // mm per mm
// The farthest a reading lies from the counters' zero: the stage's travel,
// which the correction grid spans (-10 to 330 mm).
inline constexpr double kStageReach = 340.0; // mm

// Why a table file is not used: the box says message 1879 ("not used") and
// the reason's message, then the file, the line and the field.
inline constexpr int16_t kMsgTableNotUsed = 1879;
inline constexpr int16_t kMsgBeyondScaleError = 1880; // corrects beyond a scale's error
inline constexpr int16_t kMsgTableNotANumber = 1881;  // no number, or one no field holds
inline constexpr int16_t kMsgTableMissing = 1883;     // no file, or one that cannot be read
inline constexpr int16_t kMsgTableCut = 1884;         // a line or a field missing
inline constexpr int16_t kMsgTableTooLong = 1886;     // text after line 99
inline constexpr int16_t kMsgReadingFalls = 1887;     // a reading below the one before
inline constexpr int16_t kMsgNoReference = 1888;      // a reading without its reference
// A KORR.ERR line without two numbers: this message alone, then the place.
inline constexpr int16_t kMsgGridLine = 1472;
// The result log's line on the first reading outside the correction grid.
inline constexpr int16_t kMsgOutsideGrid = 1885;

// Where a table in memory breaks the rules above: its row (the line of a
// COMP*.SET file; for the grid the node, whose line is 6 + node), column
// (COMP.SET, COMP2.SET/COMP3.SET: the table's column; grid: 1 DX, 2 DY) and
// the message that tells why.
struct CorrectionFault {
    int row = 0, col = 0;
    int16_t message = kMsgBeyondScaleError;
};
std::optional<CorrectionFault> AxisTableFault(const std::array<std::array<float, 7>, 101>& table);
std::optional<CorrectionFault> CoordTableFault(const std::array<std::array<float, 22>, 101>& grid,
                                               int cols);
std::optional<CorrectionFault> GridFault(const std::array<KorrNode, 1251>& nodes);
// Tells that the table `file` (of the program folder) is not used for
// `fault`, at the field that holds `value`: the box a refused load shows.
void ReportTableFault(CounterContext& ctx, const char* file, const CorrectionFault& fault,
                      std::string_view value);
//
// The corrections, on values in mm, in place. A corrected value beyond the
// stage's reach is not taken: the value stays as it came.
void ApplyAxisComp(const CompTables& t, int16_t axis, float& value);
void ApplyCoordComp(const CompTables& t, float& x, float& y, float& z);
// By the grid in force (a KORR.ERR taken; none: nothing). Outside -10..330
// on X or Y the reading goes on uncorrected, and the first such reading
// while the grid is in force is told in the result log (message 1885).
void ApplyGridCorr(CounterContext& ctx, float& x, float& y);

} // namespace counters
