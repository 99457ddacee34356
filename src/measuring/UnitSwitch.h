#pragma once
// The measuring window's unit switch: flips the display unit between "mm"
// and "INCH" and brings every stored length into the new unit once (the
// axis factors, probe diameters, work origin, software zero and element
// stack), unless the stage is the motorised one ("O"), whose values stay in
// millimetres. The number format follows: in inches one decimal more than
// the [SYSTEM] decimals, at most five.
#include <cstdint>
#include <string>

namespace counters {
struct CounterContext;
class CounterWindowHooks;
} // namespace counters

namespace measuring {

// What the switch touches besides the counter state: the status bar, the
// plot window of the element table and its redraws.
class UnitSwitchHost {
public:
    virtual ~UnitSwitchHost() = default;
    virtual void SetStatusUnit(const std::string& unit) {}
    virtual bool DrawingOpen() { return false; }
    // Plot window reset (max -1E10, min 1E10, window 0) and both redraws.
    virtual void ResetPlotAndRedraw() {}
};

// `probeCaption` is the caption of pnlProbeDimeter; a caption that is not a
// number is left as it stands. `decimals` is the [SYSTEM] decimals setting.
// The unit caption is the kernel's Unit; anything but "mm" counts as inches.
void Unit_Click(counters::CounterContext& ctx, counters::CounterWindowHooks& hooks,
                UnitSwitchHost& host, std::string& probeCaption, int16_t decimals);

// The number format and the decimals option chosen for the unit.
struct UnitFormat {
    int16_t Option; // decimals option selected: 2 (Option12), 3, 4, 5
    std::string DecimalFmt;
};
UnitFormat FormatForUnit(bool inch, int16_t decimals);

} // namespace measuring
