#pragma once
// The pieces most tests of the counters, the command cycle and the measuring
// window stand on, in their construction order: a fresh home, the simulated
// machine on a hand-stepped clock, its counter libraries and the counter
// context over the kernel's state. For test programs that link the counters.
#include "ManualClock.h"
#include "RecordingPrompt.h"
#include "TempHome.h"
#include "counters/CounterContext.h"
#include "kernel/KernelState.h"
#include "platform/devices/SimCounterLibs.h"
#include "platform/sim/SimMachine.h"

struct CounterParts {
    TempHome home;
    platform::sim::ManualClock clock;
    platform::sim::SimMachine machine{clock};
    platform::devices::SimCounterLibs sim{machine};
    counters::CounterState cs;
    kernel::KernelState ks;
    counters::CompTables comp;
    platform::RecordingPrompt prompt;
    counters::CounterContext ctx{cs, ks, comp, sim.Libs(), prompt};
};
