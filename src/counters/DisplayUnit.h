#pragma once
// The counter window's unit switch: converts the stored lengths between
// millimetres and inches so that later readings come out in the new unit.
namespace counters {

struct CounterContext;
class CounterWindowHooks;

// Sets the unit label ("mm" / "INCH") and, unless the interface is the
// motorised stage ("O"), multiplies (to mm) or divides (to inch) by 25.4 the
// axis factors, the probe diameters, the work origin, the software zero and
// the element stack; then the keypad, the output-item entries and DecimalFmt.
void SetDisplayUnit(CounterContext& ctx, CounterWindowHooks& hooks, bool inch);

// The lengths held in the working unit (axis factors, probe diameters, work
// origin, software zeros, element stack, the keypad's probe text) converted
// to inches or back; on the motorised stage they stay in millimetres.
void RescaleStoredLengths(CounterContext& ctx, CounterWindowHooks& hooks, bool inch);

} // namespace counters
