#pragma once
// The command cycle over the counter parts, with the host the test chooses
// for what the cycle asks of the later subsystems. For test programs that
// link the measuring window's library.
#include "MachineParts.h"
#include "measuring/CommandCycle.h"
#include "measuring/MeasuringHost.h"
#include "shell/ShellState.h"
#include "shell/StatusStore.h"

template <class Host = measuring::MeasuringHost> struct CycleParts : CounterParts {
    shell::ShellState shellState;
    shell::StatusBarModel bar;
    Host host;
    measuring::CommandCycle cycle{ctx, shellState, bar, host};
};
