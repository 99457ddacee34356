#include "counters/Compensation.h"

#include "counters/CounterContext.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/files/Files.h"
#include "platform/profile/CheckedSettings.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace counters {
namespace b = platform::basic;
namespace {

// Why a table file is not used: the message that tells it, and where.
struct LoadFailure {
    int16_t message;
    int line = 0;      // the damaged line of a table file, 0 for the file as a whole
    int field = 0;     // the field of that line, 0 for the line as a whole
    std::string value; // the refused field, as the file holds it
};

// A table value: a length in millimetres as a field of 12 characters holds it
// ("000000.00000", "-00000.00000"), positions and corrections alike.
constexpr b::NumberRange kTableRange{-999999.99999, 999999.99999};

// A table file of 99 lines: text past line 99 is refused, not dropped.
void CheckRowCount(const std::vector<std::string>& lines) {
    for (size_t i = 99; i < lines.size(); ++i)
        if (!b::Trim(lines[i]).empty())
            throw LoadFailure{kMsgTableTooLong, static_cast<int>(i + 1)};
}

// The file's lines without their ends: CR LF, LF or CR alone. A UTF-8
// byte-order mark before the first line (as an editor may save the file)
// is no part of it.
std::vector<std::string> ReadLines(const char* name) {
    auto path = platform::files::FindNoCase(platform::files::ProgramFolder(), name);
    auto text = platform::files::ReadWholeFile(path);
    if (!text) throw LoadFailure{kMsgTableMissing};
    std::vector<std::string> lines;
    size_t start = text->rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (start < text->size()) {
        const size_t end = text->find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text->substr(start));
            break;
        }
        lines.push_back(text->substr(start, end - start));
        start =
            end +
            ((*text)[end] == '\r' && end + 1 < text->size() && (*text)[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

const std::string& Line(const std::vector<std::string>& lines, size_t index) {
    if (index >= lines.size()) throw LoadFailure{kMsgTableCut, static_cast<int>(index + 1)};
    return lines[index];
}

// The file with its folder (where it is looked for) and, for a damaged
// line, the line and the field, as the boxes name them.
std::string Where(const char* file, int line, int field, std::string_view value) {
    std::string text = platform::files::FindNoCase(platform::files::ProgramFolder(), file).string();
    if (line > 0) text += ", line " + std::to_string(line);
    if (field > 0) text += ", field " + std::to_string(field);
    if (!value.empty()) text += ": \"" + platform::profile::ShownSettingValue(value) + "\"";
    return text;
}

// The system's error box: why, then the file, the line and the field.
void ReportLoadFailure(CounterContext& ctx, const LoadFailure& f, const char* file) {
    const std::string why = f.message == kMsgGridLine
                                ? ctx.Msg(f.message)
                                : ctx.Msg(kMsgTableNotUsed) + " " + ctx.Msg(f.message);
    ctx.prompt.MsgBox(why + "\r\n" + Where(file, f.line, f.field, f.value), platform::vbCritical,
                      ctx.appTitle);
}

// Reads a table file by `read`: a damaged file is reported (naming the
// file and the line) and gives false, the tables left as they were.
template <class Read> bool ReadReported(CounterContext& ctx, const char* file, Read read) {
    try {
        return read();
    } catch (const LoadFailure& f) {
        ReportLoadFailure(ctx, f, file);
    } catch (const b::RuntimeError&) {
        ReportLoadFailure(ctx, {kMsgTableMissing}, file);
    }
    return false;
}

// The value of field `field` of a table line read at `line`; a field that
// is not a number ("0,5", "nan", "inf") or lies beyond what a field holds
// ("1E30") refuses the file, naming the field.
double FieldNumber(std::string_view text, int line, int field) {
    const std::string shown(b::Trim(text));
    if (!b::IsNumeric(text, '.')) throw LoadFailure{kMsgTableNotANumber, line, field, shown};
    const auto v = b::NumberChecked(text, '.', kTableRange);
    if (!v) throw LoadFailure{kMsgTableNotANumber, line, field, shown};
    return *v;
}

// A compensated value is taken only within the stage's reach; beyond it the
// reading goes on uncompensated.
bool WithinReach(double v) {
    return b::CheckedDouble(v, b::kCoordinateRange).has_value();
}

// The rounding of the 32-bit floats a table holds: about one unit in the
// last place of each value compared, so that a value typed at a bound stays
// within it.
double Slack(std::initializer_list<float> values) {
    double s = 0;
    for (float v : values)
        s += std::abs(static_cast<double>(v));
    return 1.2e-7 * s;
}

bool CorrectionWithin(double correction, double slack) {
    return std::abs(correction) <= kMaxCorrection + slack;
}

// A correction that changes by `change` over `distance` along the scale.
bool ChangeWithin(double change, double distance, double slack) {
    return std::abs(change) <= kMaxCorrectionSlope * distance + slack;
}

// A cell of the editor's grid: the value it shows, and the field as the
// file holds it, which a refusal names.
struct Cell {
    int row, col;
    std::string shown, text;
};

// The field of cell (row, col) as the file holds it, or `v` where the file
// left the cell blank.
std::string CellText(const std::vector<Cell>& cells, int row, int col, float v) {
    for (const Cell& c : cells)
        if (c.row == row && c.col == col && !c.text.empty()) return c.text;
    return b::CStr(static_cast<double>(v));
}

void ShowCells(CompGridSink* grid, const std::vector<Cell>& cells) {
    if (!grid) return;
    for (const Cell& c : cells)
        grid->SetCell(c.row, c.col, c.shown);
}

// The refusal of a table read whole whose `fault` lies in the cell of table
// column `fault.col`.
template <class Table>
LoadFailure Refusal(const CorrectionFault& fault, const std::vector<Cell>& cells,
                    const Table& table) {
    return {fault.message, fault.row, fault.col,
            CellText(cells, fault.row, fault.col - 1, table[fault.row][fault.col])};
}

} // namespace

bool LoadCompSet(CounterContext& ctx, CompGridSink* grid) {
    auto table = std::make_unique<decltype(CompTables::CompTable)>(ctx.comp.CompTable);
    std::vector<Cell> cells;
    bool whole = false; // every line read and every field a number
    const bool read = ReadReported(ctx, "COMP.SET", [&] {
        auto lines = ReadLines("COMP.SET");
        for (int r = 1; r <= 99; ++r) {
            const std::string& line = Line(lines, r - 1);
            const bool blank = b::Trim(line).empty();
            for (int k = 1; k <= 6; ++k) {
                // Six fields of 12 characters at a pitch of 13; a blank line
                // is an empty row, a blank field an empty cell.
                std::string field = b::Mid(line, 13 * (k - 1) + 1, 12);
                if (blank || field == "-00000.00000" ||
                    (field.size() == 12 && b::Trim(field).empty())) {
                    (*table)[r][k] = 0;
                    cells.push_back({r, k - 1, "", ""});
                    continue;
                }
                if (field.size() < 12)
                    throw LoadFailure{kMsgTableCut, r, k, std::string(b::Trim(field))};
                const double v = FieldNumber(field, r, k);
                (*table)[r][k] = static_cast<float>(v);
                cells.push_back({r, k - 1, b::CStr(v), std::string(b::Trim(field))});
            }
        }
        CheckRowCount(lines);
        whole = true;
        if (const auto f = AxisTableFault(*table)) throw Refusal(*f, cells, *table);
        return true;
    });
    // A table read whole but refused for its values is not put in use; the
    // editor still shows its rows, so the operator mends the value named
    // rather than typing the table again.
    if (read || whole) ShowCells(grid, cells);
    if (!read) return false;
    ctx.comp.CompTable = *table;
    return true;
}

namespace {

bool LoadCoordTable(CounterContext& ctx, int16_t type, CompGridSink* grid) {
    auto& target = type == 2 ? ctx.comp.CompGridX : ctx.comp.CompGridY;
    auto table = std::make_unique<CoordCompGrid>(target);
    std::vector<Cell> cells;
    int16_t cols = ctx.comp.CompSetCols;
    const char* file = type == 2 ? "COMP2.SET" : "COMP3.SET";
    bool whole = false; // every line read and every field a number or blank
    const bool read = ReadReported(ctx, file, [&] {
        // Rounded half to even; outside the 21 columns a table holds, 7, the
        // key noted as replaced.
        cols = platform::profile::GetCheckedInt16("SYSTEM", "CompSetCols", "7", 256, ctx.iniFile,
                                                  b::NumberRange{1, 21});
        auto lines = ReadLines(file);
        for (int r = 1; r <= 99; ++r) {
            const std::string& line = Line(lines, r - 1);
            long pos = 1;
            for (int c = 1; c <= cols; ++c) {
                long comma = b::InStr(pos, line, ",");
                std::string field = comma > 0 ? b::Mid(line, pos, comma - pos) : b::Mid(line, pos);
                // An empty cell is an empty or blank field; any other text
                // that is not a number refuses the file.
                if (b::Trim(field).empty()) {
                    (*table)[r][c] = CompEmpty;
                    cells.push_back({r, c - 1, "", ""});
                } else {
                    const double v = FieldNumber(field, r, c);
                    (*table)[r][c] = static_cast<float>(v);
                    cells.push_back({r, c - 1, b::CStr(v), std::string(b::Trim(field))});
                }
                if (comma == 0) break; // the last field: the rest of the row stays
                pos = comma + 1;
            }
        }
        CheckRowCount(lines);
        whole = true;
        if (const auto f = CoordTableFault(*table, cols)) throw Refusal(*f, cells, *table);
        return true;
    });
    if (grid && (read || whole)) {
        grid->SetRows(100);
        grid->SetCols(cols);
        ShowCells(grid, cells);
        grid->SetCell(1, 0, type == 2 ? "X" : "Y");
    }
    if (!read) return false;
    target = *table;
    ctx.comp.CompSetCols = cols;
    return true;
}

// The fields of a grid line: the runs of text between blanks and tabs, as a
// spreadsheet or an editor separates them.
std::vector<std::string> GridFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t at = line.find_first_not_of(" \t");
    while (at != std::string_view::npos) {
        const size_t end = line.find_first_of(" \t", at);
        fields.emplace_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        at = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
    }
    return fields;
}

bool LoadKorrErr(CounterContext& ctx, CompGridSink* grid) {
    // A grid read again starts clean: a node takes only what its line holds.
    auto nodes = std::make_unique<decltype(CompTables::KorrErrGrid)>();
    std::vector<std::array<std::string, 2>> texts(1226); // each node's DX and DY as read
    const bool read = ReadReported(ctx, "KORR.ERR", [&] {
        auto lines = ReadLines("KORR.ERR");
        for (int k = 1; k <= 1225; ++k) {
            // Six header lines come first.
            const int at = 6 + k;
            const auto fields = GridFields(Line(lines, static_cast<size_t>(at - 1)));
            KorrNode& n = (*nodes)[k];
            // A node's place follows from its line, so a blank line (a node
            // that corrects nothing) does not move the nodes after it.
            n.X = static_cast<float>(-10 + 10 * ((k - 1) % 35));
            n.Y = static_cast<float>(-10 + 10 * ((k - 1) / 35));
            if (fields.empty()) continue;
            // DX and DY, in this order the first field that is not one
            // named: a line of one number lacks DY, a third field is more
            // than a node holds.
            for (size_t f = 0; f < 2; ++f) {
                const std::string text = f < fields.size() ? fields[f] : std::string();
                if (!b::IsNumeric(text, '.'))
                    throw LoadFailure{kMsgGridLine, at, static_cast<int>(f + 1), text};
            }
            if (fields.size() > 2) throw LoadFailure{kMsgGridLine, at, 3, fields[2]};
            const std::string& xs = fields[0];
            const std::string& ys = fields[1];
            n.DX = static_cast<float>(FieldNumber(xs, at, 1));
            n.DY = static_cast<float>(FieldNumber(ys, at, 2));
            texts[static_cast<size_t>(k)] = {xs, ys};
        }
        if (const auto f = GridFault(*nodes)) {
            // A node of a blank line is named by its value, 0.
            const KorrNode& n = (*nodes)[static_cast<size_t>(f->row)];
            std::string text = texts[static_cast<size_t>(f->row)][f->col - 1];
            if (text.empty()) text = b::CStr(static_cast<double>(f->col == 1 ? n.DX : n.DY));
            throw LoadFailure{f->message, 6 + f->row, f->col, text};
        }
        return true;
    });
    if (!read) return false;
    ctx.comp.KorrErrGrid = *nodes;
    ctx.comp.GridInForce = true;
    ctx.comp.GridOutsideReported = false;
    if (grid) {
        grid->SetRows(1230);
        grid->SetCols(7);
    }
    return true;
}

// The rows of one axis of the per-axis table that the correction uses: 1 to
// the last row that holds a value (an empty row reads 0, 0) and, when that
// row's reading is negative, the empty row after it, towards whose reading 0
// the correction runs to 0. 0 for an axis without a value.
int LastFilledRow(const std::array<std::array<float, 7>, 101>& m, int axis) {
    const int c = 2 * axis, e = c - 1;
    int last = 0;
    for (int r = 1; r <= 99; ++r)
        if (m[r][e] != 0 || m[r][c] != 0) last = r;
    return last;
}

int AxisRows(const std::array<std::array<float, 7>, 101>& m, int axis) {
    const int last = LastFilledRow(m, axis);
    return last > 0 && m[last][2 * axis] < 0 ? last + 1 : last;
}

} // namespace

std::optional<CorrectionFault> AxisTableFault(const std::array<std::array<float, 7>, 101>& m) {
    for (int axis = 1; axis <= 3; ++axis) {
        const int c = 2 * axis, e = c - 1; // the reading and its corrected value
        auto corr = [&](int r) { return static_cast<double>(m[r][e]) - m[r][c]; };
        const int rows = AxisRows(m, axis);
        for (int r = 1; r <= rows; ++r) {
            if (!CorrectionWithin(corr(r), Slack({m[r][e], m[r][c]}))) return CorrectionFault{r, e};
            if (r == 1) continue;
            // The readings rise row by row; two rows of one reading give it
            // one correction.
            const double distance = static_cast<double>(m[r][c]) - m[r - 1][c];
            if (distance < 0) return CorrectionFault{r, c, kMsgReadingFalls};
            // The rows above were a table; this row breaks it and is named,
            // unless it is the empty row after the table's last one.
            if (!ChangeWithin(corr(r) - corr(r - 1), distance,
                              Slack({m[r][e], m[r][c], m[r - 1][e], m[r - 1][c]})))
                return CorrectionFault{r > LastFilledRow(m, axis) ? r - 1 : r, e};
        }
    }
    return std::nullopt;
}

std::optional<CorrectionFault> CoordTableFault(const std::array<std::array<float, 22>, 101>& g,
                                               int cols) {
    // Column 1 holds the reference, row 1 the other coordinate of each
    // column; a column without it is never used.
    for (int c = 2; c <= std::min(cols, 21); ++c) {
        if (g[1][c] == CompEmpty) continue;
        int rows = 0, last = 0;
        for (int r = 2; r <= 99; ++r) {
            const float rd = g[r][c], ref = g[r][1];
            if (rd == CompEmpty) continue;
            // A reading without its reference corrects to nothing known.
            if (ref == CompEmpty) return CorrectionFault{r, c, kMsgNoReference};
            if (!CorrectionWithin(static_cast<double>(ref) - rd, Slack({ref, rd})))
                return CorrectionFault{r, c};
            // A reading is interpolated between the filled rows either side.
            if (last > 0) {
                const float rd2 = g[last][c], ref2 = g[last][1];
                const double distance = static_cast<double>(rd) - rd2;
                const double change =
                    (static_cast<double>(ref) - rd) - (static_cast<double>(ref2) - rd2);
                if (distance < 0) return CorrectionFault{r, c, kMsgReadingFalls};
                // The rows above were a table; this row breaks it.
                if (!ChangeWithin(change, distance, Slack({ref, rd, ref2, rd2})))
                    return CorrectionFault{r, c};
            }
            ++rows;
            last = r;
        }
        // One calibration row scales the whole axis by reference / reading:
        // by at most a millimetre over the stage's reach.
        if (rows == 1) {
            const float rd = g[last][c], ref = g[last][1];
            if (rd != 0 &&
                std::abs(static_cast<double>(ref) - rd) * kStageReach >
                    (kMaxCorrection + Slack({ref, rd})) * std::abs(static_cast<double>(rd)))
                return CorrectionFault{last, c};
        }
    }
    return std::nullopt;
}

std::optional<CorrectionFault> GridFault(const std::array<KorrNode, 1251>& g) {
    constexpr double kPitch = 10; // mm between neighbouring nodes
    for (int k = 1; k <= 1225; ++k)
        for (int col = 1; col <= 2; ++col) {
            auto d = [&](int node) { return col == 1 ? g[node].DX : g[node].DY; };
            if (!CorrectionWithin(d(k), Slack({d(k)}))) return CorrectionFault{k, col};
            // The neighbours before it: left in its row, and below it.
            for (int before : {(k - 1) % 35 != 0 ? k - 1 : 0, k > 35 ? k - 35 : 0})
                if (before > 0 && !ChangeWithin(static_cast<double>(d(k)) - d(before), kPitch,
                                                Slack({d(k), d(before)})))
                    return CorrectionFault{std::abs(d(k)) >= std::abs(d(before)) ? k : before, col};
        }
    return std::nullopt;
}

void ReportTableFault(CounterContext& ctx, const char* file, const CorrectionFault& fault,
                      std::string_view value) {
    ReportLoadFailure(ctx, {fault.message, fault.row, fault.col, std::string(value)}, file);
}

bool LoadCompTable(CounterContext& ctx, int16_t type, CompGridSink* grid) {
    if (type == 2 || type == 3) return LoadCoordTable(ctx, type, grid);
    if (type == 4) return LoadKorrErr(ctx, grid);
    return false;
}

void ApplyAxisComp(const CompTables& t, int16_t axis, float& v) {
    if (axis < 1 || axis > 3) return;
    const auto& m = t.CompTable;
    const int c = 2 * axis, e = c - 1, rows = AxisRows(m, axis);
    if (rows == 0) return;
    auto corr = [&](int r) { return static_cast<double>(m[r][e]) - m[r][c]; };
    double out;
    if (v < m[1][c]) {
        out = v + corr(1); // before the first row: its correction
    } else if (v > m[rows][c]) {
        out = v + corr(rows); // after the last row: its correction
    } else {
        int i = 2;
        while (i <= rows && !(m[i - 1][c] <= v && v <= m[i][c]))
            ++i;
        if (rows == 1 && v == m[1][c]) {
            out = m[1][e];
        } else if (i > rows) {
            return; // readings that fall (no table taken has them), or no number
        } else if (v == m[i - 1][c]) {
            out = m[i - 1][e];
        } else if (v == m[i][c]) {
            out = m[i][e];
        } else {
            const double lo = m[i - 1][c], hi = m[i][c], e1 = m[i - 1][e], e2 = m[i][e];
            out = e1 + (static_cast<double>(v) - lo) * (e2 - e1) / (hi - lo);
        }
    }
    if (WithinReach(out)) v = static_cast<float>(out);
}

namespace {

// One axis of the coordinate compensation: `grid` the axis' table, `v` its
// incoming value, `other` the incoming other coordinate. False when the
// corrected value lies beyond the stage's reach.
bool CoordCompAxis(const CoordCompGrid& grid, int cols, float& v, float other) {
    int best = 0;
    double bestD = 1e8;
    for (int c = 2; c <= cols; ++c) {
        if (grid[1][c] == CompEmpty) continue;
        bool any = false;
        for (int r = 2; r <= 99 && !any; ++r)
            any = grid[r][c] != CompEmpty;
        if (!any) continue;
        double d = std::abs(static_cast<double>(grid[1][c]) - other);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    if (best == 0) return true;
    // The column's calibration rows: a reference and its reading.
    std::array<int, 98> rows{};
    int n = 0;
    for (int r = 2; r <= 99; ++r)
        if (grid[r][1] != CompEmpty && grid[r][best] != CompEmpty) rows[n++] = r;
    if (n == 0) return true;
    auto ref = [&](int i) { return static_cast<double>(grid[rows[i]][1]); };
    auto rd = [&](int i) { return static_cast<double>(grid[rows[i]][best]); };
    double out;
    if (n == 1) {
        if (rd(0) == 0) return true;
        out = v * ref(0) / rd(0); // one calibration row: a scale factor
    } else if (v < rd(0)) {
        out = v + (ref(0) - rd(0)); // before the first row: its correction
    } else if (v > rd(n - 1)) {
        out = v + (ref(n - 1) - rd(n - 1)); // after the last row: its correction
    } else {
        int i = 1;
        while (i < n && !(rd(i - 1) <= v && v <= rd(i)))
            ++i;
        if (i == n) return true; // readings that fall (no table taken has them), or no number
        if (v == rd(i - 1))
            out = ref(i - 1);
        else if (v == rd(i))
            out = ref(i);
        else
            out = ref(i - 1) + (v - rd(i - 1)) * (ref(i) - ref(i - 1)) / (rd(i) - rd(i - 1));
    }
    if (!WithinReach(out)) return false;
    v = static_cast<float>(out);
    return true;
}

// "X -20.000, Y 5.000 mm".
std::string GridPlace(float x, float y) {
    char text[96];
    std::snprintf(text, sizeof text, "X %.3f, Y %.3f mm", static_cast<double>(x),
                  static_cast<double>(y));
    return text;
}

} // namespace

void ApplyCoordComp(const CompTables& t, float& x, float& y, float& z) {
    const float x0 = x, y0 = y, z0 = z;
    float nx = x0, ny = y0;
    const int cols = std::min<int>(t.CompSetCols, 21);
    if (!CoordCompAxis(t.CompGridX, cols, nx, y0) || !CoordCompAxis(t.CompGridY, cols, ny, x0)) {
        x = x0, y = y0, z = z0;
        return;
    }
    x = nx, y = ny, z = z0;
}

void ApplyGridCorr(CounterContext& ctx, float& x, float& y) {
    CompTables& t = ctx.comp;
    if (!t.GridInForce) return;
    if (!(x >= -10 && x <= 330 && y >= -10 && y <= 330)) {
        // Every reading runs through here: the first one outside is told in
        // the result log, once while this grid is in force.
        if (!t.GridOutsideReported) {
            t.GridOutsideReported = true;
            ctx.Neighbours().TellResultLog(ctx.Msg(kMsgOutsideGrid) + " " + GridPlace(x, y));
        }
        return;
    }
    int i = static_cast<int>(std::floor((x + 10.0) / 10.0));
    int j = static_cast<int>(std::floor((y + 10.0) / 10.0));
    int n = 35 * j + i + 1;
    auto node = [&](int k) -> const KorrNode& { return t.KorrErrGrid[std::clamp(k, 1, 1250)]; };
    double a = 1 - (static_cast<double>(x) - node(n).X) / 10;
    double bw = 1 - (static_cast<double>(y) - node(n).Y) / 10;
    double dx, dy;
    if (x < 330 && y < 330) {
        dx = bw * (a * node(n).DX + (1 - a) * node(n + 1).DX) +
             (1 - bw) * (a * node(n + 35).DX + (1 - a) * node(n + 36).DX);
        dy = bw * (a * node(n).DY + (1 - a) * node(n + 1).DY) +
             (1 - bw) * (a * node(n + 35).DY + (1 - a) * node(n + 36).DY);
    } else if (x == 330 && y < 330) {
        dx = bw * node(n).DX + (1 - bw) * node(n + 35).DX;
        dy = bw * node(n).DY + (1 - bw) * node(n + 35).DY;
    } else if (y == 330 && x < 330) {
        dx = a * node(n).DX + (1 - a) * node(n + 1).DX;
        dy = a * node(n).DY + (1 - a) * node(n + 1).DY;
    } else {
        dx = node(1225).DX;
        dy = node(1225).DY;
    }
    const double cx = x + dx, cy = y + dy;
    if (!WithinReach(cx) || !WithinReach(cy)) return;
    x = static_cast<float>(cx);
    y = static_cast<float>(cy);
}

} // namespace counters
