/*
 * Keeps DrawD and the element table's cursor in step with the list in GraphStepList. LoadGraphStep
 * handles one entry: it moves the cursor, converts the row according to its kind and stores the
 * result in DrawD. The walk and the plot pass both go through it, so each load replaces the values
 * of the one before. MoveGraphElemLast puts the list in order first, because the plot pass reads
 * the entry at GraphStepNo.
 */
#include "view3d/ElementTablePass.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace view3d {

namespace {
void Point(const TableUnits& u, float* d) {
    if (u.MachToWorkPoint) u.MachToWorkPoint(d[0], d[1], d[2]);
}
void Dir(const TableUnits& u, float* d) {
    if (u.MachToWorkDir) u.MachToWorkDir(d[0], d[1], d[2]);
}
} // namespace

std::string LoadGraphStep(GraphStore& s, ElemTableCursor& table, const TableUnits& u, int entry) {
    if (entry < 1 || entry > kGraphElemLast) return {};
    const int n = s.GraphStepList[entry];
    // The result is ignored: for a number without a row the cursor stays put, and the row it
    // already stands on is loaded.
    if (n >= 1 && n <= 1000) table.MoveTo(n);
    const std::optional<ElemTableRow> row = table.Current();
    if (!row) return {};
    std::array<float, 12> d = row->D;
    const std::string& kind = row->Symbol;
    // Points are scaled before they are turned, because the turn works in the work system's unit.
    // Lengths such as a line's d[6] stay in millimetres; the plot pass divides them itself.
    if (u.Inch) {
        for (int i = 0; i < 3; ++i)
            d[i] /= 25.4f;
        // A curve's end point is a point like its start.
        if (kind == "CU")
            for (int i = 3; i < 6; ++i)
                d[i] /= 25.4f;
    }
    if (kind == "LI") {
        Dir(u, &d[3]);
        Point(u, &d[0]);
    } else if (kind == "CI" || kind == "PT" || kind == "EL") {
        Point(u, &d[0]);
    } else if (kind == "AR") {
        Point(u, &d[0]);
        Dir(u, &d[6]);
    } else if (kind == "CU") {
        Point(u, &d[0]);
        Point(u, &d[3]);
    }
    s.DrawD = d;
    return kind;
}

void RedrawElementTable(GraphStore& s, ElemTableCursor& table, const TableUnits& u,
                        int16_t lastOnly) {
    for (int i = lastOnly != 0 ? s.GraphStepNo : 1; i >= 1 && i <= s.GraphStepNo; ++i)
        LoadGraphStep(s, table, u, i);
}

bool RedrawElementTablePlot(GraphStore& s, ElemTableCursor& table, const TableUnits& u,
                            float& curDirL) {
    const std::string kind = LoadGraphStep(s, table, u, s.GraphStepNo);
    const std::array<float, 12>& d = s.DrawD;
    const float unit = u.Inch ? 25.4f : 1.0f;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    auto square = [&](float half) {
        x1 = d[0] - half, x2 = d[0] + half;
        y1 = d[1] - half, y2 = d[1] + half;
    };
    if (kind == "LI") {
        const float L = d[6] / unit;
        x1 = d[0], y1 = d[1];
        x2 = d[0] + L * d[3], y2 = d[1] + L * d[4];
    } else if (kind == "CI") {
        // d[6] is a diameter in millimetres: with inches, 50.8 / 25.4 / 2 reaches 1 to each side
        // of the centre.
        square(d[6] / unit / 2);
    } else if (kind == "AR") {
        square(d[9] / unit / 2);
    } else if (kind == "EL") {
        square(std::max(d[9], d[10]) / unit / 2);
    } else if (kind == "PT") {
        // A point has no extent of its own, so it gets 1 mm in inches, or a tenth of the window's
        // width: 20 for -100 to 100.
        curDirL = u.Inch ? 1 / 25.4f : (s.PlotWinMaxX - s.PlotWinMinX) / 10;
        square(curDirL);
    } else if (kind == "CU") {
        x1 = d[0], y1 = d[1], x2 = d[3], y2 = d[4];
    }
    // After the swaps x1 and y1 are the larger ends, which the test holds against the window's
    // maxima.
    if (x1 < x2) std::swap(x1, x2);
    if (y1 < y2) std::swap(y1, y2);
    if (x1 < s.PlotWinMaxX && x2 > s.PlotWinMinX && y1 < s.PlotWinMaxY && y2 > s.PlotWinMinY)
        return false;
    RedrawElementTable(s, table, u, 0);
    return true;
}

void MoveGraphElemLast(GraphStore& s, ElemTableCursor& table, const TableUnits& u, float& curDirL,
                       const GraphStepHooks& hooks) {
    if (s.GraphFileLoaded == 0) return;
    auto message = [&](int n) {
        if (hooks.Message) hooks.Message(n);
    };
    const int16_t m = s.GraphMeasuNo;
    int found = 0;
    try {
        // The last place is not searched, since m is written over it. With 5, 7, 9, 7 and m = 7,
        // the match at 2 closes the list to 5, 9, the count drops to 3 and m lands there: 5, 9, 7.
        for (int v = 1; v <= s.GraphStepNo - 1; ++v)
            if (s.GraphStepList[v] == m) {
                found = v;
                for (int j = v; j < s.GraphStepNo - 1; ++j)
                    s.GraphStepList[j] = s.GraphStepList[j + 1];
                --s.GraphStepNo;
                s.GraphStepList[s.GraphStepNo] = 0;
                break;
            }
        if (s.GraphStepNo < 1) s.GraphStepNo = 1; // an empty list takes the element as its first
        s.GraphStepList[s.GraphStepNo] = m;
        if (m >= 1 && m <= 1000) table.MoveTo(m);
        if (s.GraphStepNo >= 1000) {
            message(1382);
            return;
        }
        if (hooks.ShowRecallNo) hooks.ShowRecallNo((m >= 0 ? " " : "") + std::to_string(m));
        RedrawElementTablePlot(s, table, u, curDirL);
    } catch (const std::exception&) {
        message(1383);
        if (s.GraphStepNo == 0) return;
        // The entries after the one found move down one place; the list
        // loses its last entry.
        for (int j = std::max(found, 1); j < s.GraphStepNo; ++j)
            s.GraphStepList[j] = s.GraphStepList[j + 1];
        s.GraphStepList[s.GraphStepNo] = 0;
        --s.GraphStepNo;
        if (s.GraphStepNo >= 1000) {
            message(1382);
            return;
        }
        // The larger extent serves both axes: ranges of 40 and 25 give 40, and the minima move
        // while the maxima stay.
        const float size =
            std::max(std::fabs(s.PlotMaxX - s.PlotMinX), std::fabs(s.PlotMaxY - s.PlotMinY));
        s.PlotMinX = s.PlotMaxX - size;
        s.PlotMinY = s.PlotMaxY - size;
        if (size >= 0.001f) {
            s.PlotWinMaxX = s.PlotWinMaxY = s.PlotMaxX + 0.1f * size;
            s.PlotWinMinX = s.PlotWinMinY = s.PlotMinX - 0.1f * size;
        }
    }
}

} // namespace view3d
