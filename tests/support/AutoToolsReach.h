#pragma once
// The silhouettes the automatic tools' last count found (objects of 10
// pixels or more), as the tests read them.
#include "autotools/AutoTools.h"

namespace autotools {

struct AutoToolsReach {
    static int SilhouetteCount(const autotools::AutoTools& a) { return a.silhouetteObjects_; }
};

} // namespace autotools

using autotools::AutoToolsReach;
