/*
 * Turns the text grids of the compensation editor into the fixed-format lines of the compensation
 * files and into the matching in-memory tables, and builds a text view of the correction nodes. On
 * a save, each grid row becomes one line plus the floats that a load of that line would give.
 * These fill a copy of the table, which is checked, then written to the file, and only then put in
 * place of the live one. Row 0 of a grid holds no saved data, and grid column k belongs to table
 * column k + 1.
 */
#include "config/CompFiles.h"

#include "counters/Compensation.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"

#include <cmath>
#include <memory>

namespace config {
namespace b = platform::basic;
namespace {

// Rows may be ragged or absent, so a position outside the grid reads as an empty text. The static
// string keeps the returned reference valid in that case.
const std::string& Cell(const CompGrid& g, int row, int col) {
    static const std::string empty;
    if (row < 0 || row >= static_cast<int>(g.size())) return empty;
    if (col < 0 || col >= static_cast<int>(g[row].size())) return empty;
    return g[row][col];
}

// The value of a field as written, rounded to its five decimals.
float FieldValue(const std::string& field) {
    return b::ValOrFloat(field, 0, b::kFloatRange);
}

} // namespace

// The optional lets callers tell a cell without a number from one that holds 0, which CheckNumber
// does not.
std::optional<double> CellNumber(const std::string& text) {
    return b::NumberChecked(text, '.', b::kFloatRange);
}

float CheckNumber(const std::string& text) {
    return b::ValOrFloat(b::Trim(text), 0);
}

std::string NumberField(double v) {
    return v < 0 ? "-" + b::Format(-v, "00000.00000") : b::Format(v, "000000.00000");
}

// The patterns widen for larger values, so the limit is six whole digits for positive values and
// five for negative ones: -100000 gives 13 characters and does not fit.
bool FitsField(double v) {
    return NumberField(v).size() == 12;
}

// Writes six fields whatever the row's length, and values must have room for six floats. A blank
// cell gets the negative zero marker, while text that is not a number is written as plain zero.
std::string CompSetLine(const std::vector<std::string>& cells, float* values) {
    std::string line;
    for (int k = 0; k < 6; ++k) {
        const std::string& text = k < static_cast<int>(cells.size()) ? cells[k] : std::string();
        const auto n = CellNumber(text);
        if (k) line += ",";
        const std::string field = n                       ? NumberField(*n)
                                  : b::Trim(text).empty() ? "-00000.00000"
                                                          : "000000.00000";
        line += field;
        // What a load of the line reads: the field's value, 0 for the
        // empty marker (also a negative value rounded to it).
        values[k] = field == "-00000.00000" ? 0.0f : FieldValue(field);
    }
    return line;
}

// Here an empty cell stays distinct from 0: it is loaded as CompEmpty. The caller's values must
// have room for cols floats.
std::string CoordLine(const std::vector<std::string>& cells, int cols, float* values) {
    std::string line;
    for (int k = 0; k < cols; ++k) {
        const std::string& text = k < static_cast<int>(cells.size()) ? cells[k] : std::string();
        const auto n = CellNumber(text);
        if (k) line += ",";
        if (n)
            line += NumberField(*n);
        else if (k > 0)
            line += " ";
        // Reading back the formatted field keeps memory equal to the file: 1.234567 is held as
        // 1.23457.
        values[k] = n ? FieldValue(NumberField(*n)) : counters::CompEmpty;
    }
    return line;
}

int16_t CompSetColsOf(const std::string& text) {
    return b::ValOrInt16(text, 7, {1, 21});
}

// Checks an entry e against its neighbour in ascending order; equal values pass. With type '2' and
// 10.5 in the row above, 10.4 is refused.
bool OrderRefused(char compType, const CompGrid& g, int row, int col, float e) {
    if (compType == '2') {
        // The first row has nothing above it, so it is held against row 2, and only if that cell
        // has a number.
        if (row == 1) {
            const auto below = CellNumber(Cell(g, 2, col));
            return below && e > CheckNumber(Cell(g, 2, col));
        }
        return row >= 2 && e < CheckNumber(Cell(g, row - 1, col));
    }
    // Row 1 must ascend from left to right and the rows from 2 on downwards, so row 2 has no
    // predecessor to compare with.
    if (compType == '3') {
        if (row == 1 && col >= 2) return e < CheckNumber(Cell(g, 1, col - 1));
        if (row >= 3) return e < CheckNumber(Cell(g, row - 1, col));
    }
    return false;
}

// False with an empty error means the table was refused, with the place in refused if given;
// otherwise error has the reason. Types other than '2' and '3' have nothing to save and succeed.
bool SaveCompTable(counters::CompTables& tables, char compType, char axis, int cols,
                   const CompGrid& grid, std::string& error, CompRefusal* refused) {
    const bool perAxis = compType == '2';
    if (!perAxis && compType != '3') return true;
    if (!perAxis && axis != 'X' && axis != 'Y') {
        error = "No table axis chosen";
        return false;
    }
    const char* name = perAxis ? "COMP.SET" : axis == 'X' ? "COMP2.SET" : "COMP3.SET";
    std::string text;
    // Work goes into copies, so a refused table or a failed write leaves the live tables
    // unchanged.
    auto perAxisTable = std::make_unique<decltype(tables.CompTable)>(tables.CompTable);
    auto& target = axis == 'X' ? tables.CompGridX : tables.CompGridY;
    auto coordTable = std::make_unique<std::array<std::array<float, 22>, 101>>(target);
    static const std::vector<std::string> emptyRow;
    // The file gets 99 lines even for a shorter grid; missing rows are written as empty ones.
    for (int n = 1; n <= 99; ++n) {
        const std::vector<std::string>& row =
            n < static_cast<int>(grid.size()) ? grid[n] : emptyRow;
        float values[21] = {};
        if (perAxis) {
            text += CompSetLine(row, values);
            for (int k = 0; k < 6; ++k)
                (*perAxisTable)[n][k + 1] = values[k];
        } else {
            text += CoordLine(row, cols, values);
            for (int k = 0; k < cols && k < 21; ++k)
                (*coordTable)[n][k + 1] = values[k];
        }
        text += "\r\n";
    }
    // The table a load of the file would refuse is not saved.
    const auto fault = perAxis ? counters::AxisTableFault(*perAxisTable)
                               : counters::CoordTableFault(*coordTable, cols);
    if (fault) {
        // The fault counts table columns from 1, the grid from 0, hence the shift by one.
        std::string value = b::Trim(Cell(grid, fault->row, fault->col - 1));
        if (value.empty()) value = "0";
        error.clear();
        if (refused) *refused = {name, *fault, value};
        return false;
    }
    // The file is replaced before memory is changed, so the two do not part when writing fails.
    if (!platform::files::ReplaceFile(platform::files::ProgramFolder() / name, text, &error))
        return false;
    if (perAxis)
        tables.CompTable = *perAxisTable;
    else
        target = *coordTable;
    if (!perAxis) tables.CompSetCols = static_cast<int16_t>(cols);
    return true;
}

// Row k shows node k, and the rows after 1225 stay blank.
CompGrid KorrGridView(const counters::CompTables& t) {
    CompGrid g(1230, std::vector<std::string>(7));
    const char* heads[6] = {"X Modify",  "Y Modify",    "X Measure",
                            "Y Measure", "X Calibrate", "Y Calibrate"};
    for (int c = 0; c < 6; ++c)
        g[0][c] = heads[c];
    for (int k = 1; k <= 1225; ++k) {
        const counters::KorrNode& n = t.KorrErrGrid[k];
        // The calibrated position is the measured one plus its correction: 10 with 0.5 shows 10.5.
        const float cx = n.X + n.DX, cy = n.Y + n.DY;
        g[k] = {
            b::CStr(n.DX), b::CStr(n.DY), b::CStr(n.X), b::CStr(n.Y), b::CStr(cx), b::CStr(cy), ""};
    }
    return g;
}

} // namespace config
