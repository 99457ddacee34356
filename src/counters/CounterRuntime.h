#pragma once
// The counter subsystem as the application owns it: the state, the
// compensation tables and the counter libraries, here the simulated ones on
// one simulated machine driven by the monotonic clock.
#include "counters/CounterContext.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/sim/SimMachine.h"
#include "platform/simdevices/CncBoxSim.h"
#include "platform/simdevices/SerialBoxSim.h"

#include <memory>
#include <string>

namespace counters {

// The [SYSTEM] mirrors the reader and the tick use (axis factors, CompType,
// NumAxis, the card addresses, DispLinearErr, LatchWaitTime, GalilDMC).
void ReadCounterSettings(CounterContext& ctx);

// The counter steps of the measuring window's load: LinearCard (default
// "B") opened through SetLinearCard and stored back, the compensation tables
// loaded in their order, and the three axes zeroed (not for "M", "I", or "O"
// with the motion controller).
void LoadCounterInterface(CounterContext& ctx);

class CounterRuntime {
public:
    CounterRuntime(kernel::KernelState& ks, platform::UserPrompt& prompt, std::string iniFile,
                   std::string appTitle, char decimalMark = '.');
    CounterRuntime(const CounterRuntime&) = delete;
    CounterRuntime& operator=(const CounterRuntime&) = delete;

    CounterContext& Context() { return ctx_; }
    CounterState& State() { return cs_; }
    platform::sim::SimMachine& Machine() { return machine_; }

    // ReadCounterSettings, then LoadCounterInterface. With a serial box
    // letter and [SERIAL] SimulatedBox not "0", the box's simulator is
    // started in process on pseudo-terminals first and the box's ports open
    // them; the polling serves it.
    void Load();
    // Sets the interface of CounterState::LinearCard up again after the
    // configuration changed it or its line: the open ports are closed and
    // the set-up runs with the stored settings. A simulated box keeps
    // running across the change (on its pseudo-terminals) when the new
    // letter is a serial one too; it is started or ended as the letter asks.
    void ReSetup();
    // The simulated serial CNC box ("W"), when one runs.
    platform::simdevices::CncBoxSim* CncBox() { return cncBox_.get(); }
    // The simulated machine's clock (a test may pace it).
    platform::sim::PacedClock& MachineClock() { return clock_; }

private:
    // The tests' hand on the simulated counter cards and serial box.
    friend struct CounterRuntimeReach;

    // Starts (or ends) the box simulator the letter needs.
    void PrepareBox(const std::string& letter);
    platform::sim::PacedClock clock_;
    platform::sim::SimMachine machine_;
    platform::devices::SimCounterLibs libs_;
    CounterState cs_;
    CompTables comp_;
    CounterContext ctx_;
    std::unique_ptr<platform::simdevices::SerialBoxSim> box_;
    std::unique_ptr<platform::simdevices::CncBoxSim> cncBox_;
};

// The simulator options of the box `cs` describes after its set-up.
platform::simdevices::BoxSimOptions BoxOptionsFor(const CounterState& cs);

} // namespace counters
