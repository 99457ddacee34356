#pragma once
// The state of a part-program run, shared by the replay tick, the command
// dispatcher and the report: the replay's own.
#include "partprogram/Replay.h"

namespace app {

using RunState = partprogram::RunState;

} // namespace app
