#pragma once
// The element-table pass of graph mode: walks the list of an opened
// drawing's elements through the element table of element memory, leaving
// the table on the row of the last element found and the drawing values
// DrawD1..DrawD12 holding that element's values in work coordinates. It puts
// nothing on the screen; its callers redraw the view afterwards. Also the
// list step that moves the element just measured to the end of the list.
// Free of widgets.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "view3d/GraphStore.h"

namespace view3d {

// One row of the element table: its kind code and D1..D12 (millimetres,
// machine coordinates).
struct ElemTableRow {
    std::string Symbol;
    std::array<float, 12> D{};
};

// The element table's cursor.
class ElemTableCursor {
public:
    virtual ~ElemTableCursor() = default;
    // Moves to the first row numbered n; false, staying where it is, when no
    // row carries that number.
    virtual bool MoveTo(int n) = 0;
    // The row the cursor stands on (nullopt: none).
    virtual std::optional<ElemTableRow> Current() = 0;
};

// How the loaded values are turned into work coordinates.
struct TableUnits {
    // The display unit is inch and the stage is not the motorised one: the
    // work system is held in inches, so lengths are divided by 25.4.
    bool Inch = false;
    std::function<void(float&, float&, float&)> MachToWorkPoint;
    std::function<void(float&, float&, float&)> MachToWorkDir;
};

// Loads entry `entry` of the graph-mode list into DrawD1..DrawD12: the table
// moves to the element's row (numbers 1..1000 only; otherwise it stays), the
// row's values are turned by its kind. Returns the loaded kind code (empty
// when the table stands on no row, nothing loaded).
std::string LoadGraphStep(GraphStore& s, ElemTableCursor& table, const TableUnits& u, int entry);

// `lastOnly` 0 walks the whole list, any other value only its last entry.
void RedrawElementTable(GraphStore& s, ElemTableCursor& table, const TableUnits& u,
                        int16_t lastOnly);

// The rectangle of the last entry in the work X-Y plane; when it does not lie
// wholly inside the plot window (touching its border counts as outside) the
// whole list is walked. `curDirL` receives a point's half size. Returns true
// when the list was walked.
bool RedrawElementTablePlot(GraphStore& s, ElemTableCursor& table, const TableUnits& u,
                            float& curDirL);

// What the list step needs of the windows around it.
struct GraphStepHooks {
    // Message box by catalogue number (1382 list full, 1383 step failed).
    std::function<void(int number)> Message;
    // The recall window's number box shows element n.
    std::function<void(const std::string& text)> ShowRecallNo;
};

// In graph mode, moves GraphMeasuNo to the end of the list (taking it out of
// its earlier place), puts the table on its row, shows its number in the
// recall window and runs the plot pass. Outside graph mode it does nothing.
// A failure of the table is reported (1383) and the list shortened by one.
void MoveGraphElemLast(GraphStore& s, ElemTableCursor& table, const TableUnits& u, float& curDirL,
                       const GraphStepHooks& hooks);

} // namespace view3d
