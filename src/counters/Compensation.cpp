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
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace counters {
namespace b = platform::basic;
namespace {

struct LoadFailure {
    LoadFailure(int n, std::string d, int l = 0, std::string v = {})
        : number(n), description(std::move(d)), line(l), value(std::move(v)) {}
    int number;
    std::string description;
    int line;            // the damaged line of a table file, 0 for the file as a whole
    std::string value;   // the refused field, as the file holds it
    int16_t message = 0; // told by this catalogue message instead of an error code
};

// A table that corrects beyond a scale's error.
constexpr int16_t kMsgBeyondScaleError = 1879;

LoadFailure BeyondScaleError(int line, std::string value) {
    LoadFailure f{0, {}, line, std::move(value)};
    f.message = kMsgBeyondScaleError;
    return f;
}

// A table value: a length in millimetres as a field of 12 characters holds it
// ("000000.00000", "-00000.00000"), positions and corrections alike.
constexpr b::NumberRange kTableRange{-999999.99999, 999999.99999};

// A table file of 99 lines: text past line 99 is refused, not dropped.
void CheckRowCount(const std::vector<std::string>& lines) {
    for (size_t i = 99; i < lines.size(); ++i)
        if (!b::Trim(lines[i]).empty())
            throw LoadFailure{9, "Subscript out of range", static_cast<int>(i + 1)};
}

// The file's lines without their CR LF / LF ends; the whole text of a missing
// file is error 53.
std::vector<std::string> ReadLines(const char* name) {
    auto path = platform::files::FindNoCase(platform::files::ProgramFolder(), name);
    auto text = platform::files::ReadWholeFile(path);
    if (!text) throw LoadFailure{53, "File not found"};
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text->size()) {
        size_t nl = text->find('\n', start);
        size_t end = nl == std::string::npos ? text->size() : nl;
        std::string line = text->substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

const std::string& Line(const std::vector<std::string>& lines, size_t index) {
    if (index >= lines.size())
        throw LoadFailure{62, "Input past end of file", static_cast<int>(index + 1)};
    return lines[index];
}

// The file with its folder (where it is looked for) and, for a damaged
// line, the line, as the boxes name them.
std::string Where(const char* file, int line, std::string_view value = {}) {
    std::string text = platform::files::FindNoCase(platform::files::ProgramFolder(), file).string();
    if (line > 0) text += ", line " + std::to_string(line);
    if (!value.empty()) text += ": \"" + platform::profile::ShownSettingValue(value) + "\"";
    return text;
}

// The system's error box, naming the file (and the damaged line).
void ReportLoadFailure(CounterContext& ctx, const LoadFailure& f, const char* file) {
    if (f.message) {
        ctx.prompt.MsgBox(ctx.Msg(f.message) + "\r\n" + Where(file, f.line, f.value),
                          platform::vbCritical, ctx.appTitle);
        return;
    }
    const std::string text = "ERROR CODE IS " + std::to_string(f.number) + "\r\n\"" +
                             f.description + "\"\r\n" + Where(file, f.line, f.value);
    ctx.prompt.MsgBox(text, platform::vbOKOnly, ctx.appTitle);
}

// Reads a table file by `read`: a damaged file is reported (naming the
// file and the line) and gives false, the tables left as they were.
template <class Read> bool ReadReported(CounterContext& ctx, const char* file, Read read) {
    try {
        return read();
    } catch (const LoadFailure& f) {
        ReportLoadFailure(ctx, f, file);
    } catch (const b::RuntimeError& e) {
        ReportLoadFailure(ctx, {e.Number(), e.what()}, file);
    }
    return false;
}

// The value of a table field read at `line`; a field that is not a number
// or lies beyond what a field holds ("1E30", "inf") refuses the file, naming
// the field.
float FieldNumber(std::string_view field, int line) {
    if (!b::IsNumeric(field, '.'))
        throw LoadFailure{13, "Type mismatch", line, std::string(b::Trim(field))};
    const auto v = b::NumberChecked(field, '.', kTableRange);
    if (!v) throw LoadFailure{6, "Overflow", line, std::string(b::Trim(field))};
    return static_cast<float>(*v);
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

struct Cell {
    int row, col;
    std::string text;
};

// The text of cell (row, col) as the file holds it, or `v` where the file
// left the cell blank.
std::string CellText(const std::vector<Cell>& cells, int row, int col, float v) {
    for (const Cell& c : cells)
        if (c.row == row && c.col == col && !c.text.empty()) return c.text;
    return b::CStr(static_cast<double>(v));
}

void ShowCells(CompGridSink* grid, const std::vector<Cell>& cells) {
    if (!grid) return;
    for (const Cell& c : cells)
        grid->SetCell(c.row, c.col, c.text);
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
                // is an empty row.
                std::string field = b::Mid(line, 13 * (k - 1) + 1, 12);
                if (blank || field == "-00000.00000") {
                    (*table)[r][k] = 0;
                    cells.push_back({r, k - 1, ""});
                    continue;
                }
                if (field.size() < 12) throw LoadFailure{62, "Input past end of file", r};
                (*table)[r][k] = FieldNumber(field, r);
                cells.push_back({r, k - 1, b::Trim(field)});
            }
        }
        CheckRowCount(lines);
        whole = true;
        if (const auto f = AxisTableFault(*table))
            throw BeyondScaleError(f->row,
                                   CellText(cells, f->row, f->col - 1, (*table)[f->row][f->col]));
        return true;
    });
    // A table read whole but beyond a scale's error is not put in use; the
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
    auto table = std::make_unique<std::array<std::array<float, 22>, 101>>(target);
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
                bool numeric = !b::Trim(field).empty();
                (*table)[r][c] = numeric ? FieldNumber(field, r) : CompEmpty;
                cells.push_back({r, c - 1, numeric ? b::Trim(field) : ""});
                if (comma == 0) break; // the last field: the rest of the row stays
                pos = comma + 1;
            }
        }
        CheckRowCount(lines);
        whole = true;
        if (const auto f = CoordTableFault(*table, cols))
            throw BeyondScaleError(f->row,
                                   CellText(cells, f->row, f->col - 1, (*table)[f->row][f->col]));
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

bool LoadKorrErr(CounterContext& ctx, CompGridSink* grid) {
    auto nodes = std::make_unique<decltype(CompTables::KorrErrGrid)>(ctx.comp.KorrErrGrid);
    std::vector<std::array<std::string, 2>> texts(1226); // each node's DX and DY as read
    const bool read = ReadReported(ctx, "KORR.ERR", [&] {
        auto lines = ReadLines("KORR.ERR");
        for (int k = 1; k <= 1225; ++k) {
            // Six header lines come first.
            std::string line = b::Trim(Line(lines, 5 + k));
            KorrNode& n = (*nodes)[k];
            // A node's place follows from its line, so a blank line (which
            // leaves its node as it was) does not move the nodes after it.
            n.X = static_cast<float>(-10 + 10 * ((k - 1) % 35));
            n.Y = static_cast<float>(-10 + 10 * ((k - 1) / 35));
            size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            std::string xs = line.substr(0, blank), ys = b::Trim(line.substr(blank + 1));
            if (!b::IsNumeric(xs, '.') || !b::IsNumeric(ys, '.')) {
                ctx.prompt.MsgBox(ctx.Msg(1472) + "\r\n" + Where("KORR.ERR", 6 + k, line),
                                  platform::vbCritical, ctx.appTitle);
                return false;
            }
            n.DX = FieldNumber(xs, 6 + k);
            n.DY = FieldNumber(ys, 6 + k);
            texts[static_cast<size_t>(k)] = {xs, ys};
        }
        if (const auto f = GridFault(*nodes)) {
            // A node that a blank line left as it was is named by its value.
            const KorrNode& n = (*nodes)[static_cast<size_t>(f->row)];
            std::string text = texts[static_cast<size_t>(f->row)][f->col - 1];
            if (text.empty()) text = b::CStr(static_cast<double>(f->col == 1 ? n.DX : n.DY));
            throw BeyondScaleError(6 + f->row, text);
        }
        return true;
    });
    if (!read) return false;
    ctx.comp.KorrErrGrid = *nodes;
    if (grid) {
        grid->SetRows(1230);
        grid->SetCols(7);
    }
    return true;
}

} // namespace

std::optional<CorrectionFault> AxisTableFault(const std::array<std::array<float, 7>, 101>& m) {
    for (int axis = 1; axis <= 3; ++axis) {
        const int c = 2 * axis, e = c - 1; // the reading and its corrected value
        auto corr = [&](int r) { return static_cast<double>(m[r][e]) - m[r][c]; };
        auto empty = [&](int r) { return m[r][e] == 0 && m[r][c] == 0; };
        for (int r = 1; r <= 99; ++r) {
            if (!CorrectionWithin(corr(r), Slack({m[r][e], m[r][c]}))) return CorrectionFault{r, e};
            if (r == 1) continue;
            // The correction interpolates between neighbouring rows of rising
            // readings; rows whose readings fall are never taken together.
            // Two rows of one reading give it one correction, but for an
            // empty row (0, 0) where the table ends or begins.
            const double distance = static_cast<double>(m[r][c]) - m[r - 1][c];
            if (distance < 0 || (distance == 0 && (empty(r) || empty(r - 1)))) continue;
            // Of the two rows, the one of the larger correction is named.
            if (!ChangeWithin(corr(r) - corr(r - 1), distance,
                              Slack({m[r][e], m[r][c], m[r - 1][e], m[r - 1][c]})))
                return CorrectionFault{std::abs(corr(r)) >= std::abs(corr(r - 1)) ? r : r - 1, e};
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
            // A reading without its reference would be interpolated towards
            // the empty cell.
            if (ref == CompEmpty ||
                !CorrectionWithin(static_cast<double>(ref) - rd, Slack({ref, rd})))
                return CorrectionFault{r, c};
            // A reading is interpolated from the row of the next reading up
            // to the nearest filled row before it.
            if (last > 0) {
                const float rd2 = g[last][c], ref2 = g[last][1];
                const double distance = static_cast<double>(rd) - rd2;
                const double change =
                    (static_cast<double>(ref) - rd) - (static_cast<double>(ref2) - rd2);
                if (distance > 0 && !ChangeWithin(change, distance, Slack({ref, rd, ref2, rd2})))
                    return CorrectionFault{std::abs(static_cast<double>(ref) - rd) >=
                                                   std::abs(static_cast<double>(ref2) - rd2)
                                               ? r
                                               : last,
                                           c};
            }
            ++rows;
            last = r;
        }
        // One calibration row scales the whole axis by reference / reading.
        if (rows == 1) {
            const float rd = g[last][c], ref = g[last][1];
            if (rd != 0 && !ChangeWithin(static_cast<double>(ref) - rd,
                                         std::abs(static_cast<double>(rd)), Slack({ref, rd})))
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

void ReportBeyondScaleError(CounterContext& ctx, const char* file, int line,
                            std::string_view value) {
    ReportLoadFailure(ctx, BeyondScaleError(line, std::string(value)), file);
}

bool LoadCompTable(CounterContext& ctx, int16_t type, CompGridSink* grid) {
    if (type == 2 || type == 3) return LoadCoordTable(ctx, type, grid);
    if (type == 4) return LoadKorrErr(ctx, grid);
    return false;
}

void ApplyAxisComp(const CompTables& t, int16_t axis, float& v) {
    if (axis < 1 || axis > 3) return;
    const int c = 2 * axis, e = c - 1;
    float lo = t.CompTable[1][c], hi = t.CompTable[2][c];
    int i = 2;
    while (!(lo <= v && v <= hi) && i < 100) {
        lo = hi;
        ++i;
        hi = t.CompTable[i][c];
    }
    if (!(lo <= v && v <= hi)) return;
    double out;
    if (v == lo) {
        out = t.CompTable[i - 1][e];
    } else if (v == hi) {
        out = t.CompTable[i][e];
    } else {
        double e1 = t.CompTable[i - 1][e], e2 = t.CompTable[i][e];
        out = e1 + (static_cast<double>(v) - lo) * (e2 - e1) / (static_cast<double>(hi) - lo);
    }
    if (WithinReach(out)) v = static_cast<float>(out);
}

namespace {

// One axis of the coordinate compensation: `grid` the axis' table, `v` its
// incoming value, `other` the incoming other coordinate. False on a failure
// (two bracketing readings that are equal, or a value beyond the stage's
// reach).
bool CoordCompAxis(const std::array<std::array<float, 22>, 101>& grid, int cols, float& v,
                   float other) {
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
    int pairs = 0;
    float ref = 0, reading = 0;
    for (int r = 2; r <= 99; ++r)
        if (grid[r][1] != CompEmpty && grid[r][best] != CompEmpty) {
            ++pairs;
            ref = grid[r][1];
            reading = grid[r][best];
        }
    if (pairs == 1) {
        if (reading != 0) v = static_cast<float>(static_cast<double>(v) * ref / reading);
        return WithinReach(v);
    }
    for (int r = 2; r <= 99; ++r) {
        float rd = grid[r][best];
        if (rd == CompEmpty || !(v <= rd)) continue;
        for (int r2 = r - 1; r2 >= 2; --r2) {
            float rd2 = grid[r2][best];
            if (rd2 == CompEmpty || !(rd2 <= v)) continue;
            if (rd == rd2) return false;
            double ref1 = grid[r][1], ref2 = grid[r2][1];
            v = static_cast<float>(ref2 + (static_cast<double>(v) - rd2) * (ref1 - ref2) /
                                              (static_cast<double>(rd) - rd2));
            return WithinReach(v);
        }
    }
    return true;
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
    const CompTables& t = ctx.comp;
    if (x < -10 || x > 330 || y < -10 || y > 330) {
        // Every reading runs through here; one box per excursion, not per tick.
        if (!ctx.comp.GridOutsideReported) {
            ctx.comp.GridOutsideReported = true;
            ctx.prompt.MsgBox(ctx.Msg(1405), platform::vbCritical, ctx.appTitle);
        }
        return;
    }
    ctx.comp.GridOutsideReported = false;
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
