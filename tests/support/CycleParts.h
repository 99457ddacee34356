#pragma once
// The command cycle over the counter parts, with the host the test chooses
// for what the cycle asks of the later subsystems. For test programs that
// link the measuring window's library.
#include "MachineParts.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

// What the cycle keeps to itself, for the tests that change it.
struct CycleReach {
    // The host the cycle asks from now on, in place of the one it was made with.
    static void SetHost(measuring::CommandCycle& cycle, measuring::MeasuringHost& host) {
        cycle.host_ = &host;
    }
};

template <class Host = measuring::MeasuringHost> struct CycleParts : CounterParts {
    shell::ShellState shellState;
    shell::StatusBarModel bar;
    Host host;
    measuring::CommandCycle cycle{ctx, shellState, bar, host};
};
