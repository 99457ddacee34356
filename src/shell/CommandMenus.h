#pragma once
// The element commands of the main window's menus and toolbar: each handler
// prepares whether the command takes its fixed or the open point count and
// that no image tool is pending, then hands over to the command's start
// procedure. Widget-free, so the rules test without a window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ShellState;
class StatusBarModel;

// What these handlers call in the later subsystems; the application
// implements it.
class CommandStarts {
public:
    virtual ~CommandStarts() = default;
    // The start procedure of a command code with its HidePanel argument
    // (0 shows the output-item panel). False when the program has no start
    // for that code yet.
    virtual bool StartCommand(const std::string& code, int16_t hidePanel) = 0;
    // The image window: pending tool cleared / collected points reset.
    virtual void ClearAutoTools() {}
    virtual void ClearfrmVELNTempList() {}
    // The 3-D view back to picking.
    virtual void ChangeToPick() {}
    // Whether the program has a start for the code; a menu item or key whose
    // command has none stays disabled.
    virtual bool CanStart(const std::string& code) { return false; }
    // The output-item panel, modal; false when the program has none.
    virtual bool ShowOutputItems() { return false; }
    // The probe and coordinate-system menu items and the keys "org", "Axis",
    // "PlanALN" and "Probe", by name: whether the program has the command,
    // and running it.
    virtual bool CanRunCoordItem(const std::string& name) { return false; }
    virtual void RunCoordItem(const std::string& name) {}
};

// The probe menu's and the coordinate-system menu's items, in menu order,
// with their designed captions.
struct CoordMenuItem {
    const char* item;
    const char* caption;
};
const std::vector<CoordMenuItem>& ProbeMenuItems();
const std::vector<CoordMenuItem>& CoordinateMenuItems();
// The toolbar keys of these commands.
bool IsCoordKey(const std::string& key);

// How a handler sets FixedPointCount before the start.
enum class PointCountRule : uint8_t { Fixed, Unchanged, FromLimitPoint };

struct MenuCommand {
    const char* item;      // menu item name; carries the command code
    std::string_view code; // command code
    const char* caption;   // designed caption
    bool clearTools;       // ClearAutoTools first
    PointCountRule rule;
};

// The element and construction menu items, in menu order.
const std::vector<MenuCommand>& ElementMenuCommands();

// [SYSTEM] LimitPoint (default "0", two characters): 0 means the fixed count.
bool FixedCountFromLimitPoint(const ShellState& state);

// A menu item's handler.
void RunMenuCommand(const MenuCommand& m, ShellState& state, CommandStarts& starts);

// The toolbar key "auto" and the AUTO button: the automatic recognition
// with the open point count, armed without the output-item panel.
void RunAutoCommand(ShellState& state, CommandStarts& starts);

// The toolbar's element keys "Point", "Line", "Circle", "Arc" and "Curve",
// with the reticle rule after them, and the distance key "Dist"; false for
// any other key.
bool RunToolbarCommand(const std::string& key, ShellState& state, const StatusBarModel& bar,
                       CommandStarts& starts);

} // namespace shell
