#pragma once
// The edge commands' compensation axis in the program: the edge point
// chooses it, the projected end face and the report's end-face items read
// it. The command cycle and the report link hold this one object.
#include "commands/EdgeGroup.h"

namespace app {

class EdgeGroupLink : public commands::EdgeGroupHost {};

} // namespace app
