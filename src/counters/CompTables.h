#pragma once
// The compensation tables in memory (all lengths in mm). They start as zeros,
// the coordinate tables as empty cells, and live for the whole run.
#include <array>
#include <cstdint>

namespace counters {

// An empty cell of the coordinate-compensation tables (9.9e10 as a 32-bit float).
inline constexpr float CompEmpty = 9.9e10f;

using CoordCompGrid = std::array<std::array<float, 22>, 101>;

// A coordinate table without a cell: 0 there would be a reading of 0.
constexpr CoordCompGrid EmptyCoordGrid() {
    CoordCompGrid g{};
    for (auto& row : g)
        for (float& v : row)
            v = CompEmpty;
    return g;
}

struct KorrNode {
    float DX = 0, DY = 0; // corrections
    float X = 0, Y = 0;   // where the node lies
};

struct CompTables {
    // Per-axis table, rows 1..99 from "COMP.SET"; columns 1/2 corrected X and
    // its reading, 3/4 the same for Y, 5/6 for Z. Row 0, row 100, column 0 stay 0.
    std::array<std::array<float, 7>, 101> CompTable{};
    // Coordinate compensation, "COMP2.SET" (X) and "COMP3.SET" (Y): row 1 the
    // other coordinate of each column, column 1 the reference position.
    // A line of a file with fewer fields than columns keeps the cells after
    // them as they were: at the start, empty.
    CoordCompGrid CompGridX = EmptyCoordGrid(), CompGridY = EmptyCoordGrid();
    // Grid correction, nodes 1..1225 from "KORR.ERR" (35 x 35 at 10 mm from -10).
    std::array<KorrNode, 1251> KorrErrGrid{};
    int16_t CompSetCols = 7;
    // A KORR.ERR was taken: the grid correction is in force (a refused file
    // leaves it as it was, at the start none).
    bool GridInForce = false;
    // The grid in force has told its first reading outside its range.
    bool GridOutsideReported = false;
};

} // namespace counters
