#pragma once
// The silhouettes the automatic tools' last count binarised (objects of 10
// pixels or more), as the tests count them; 0 before the first count.
#include "SilhouetteReach.h"
#include "autotools/AutoTools.h"

namespace autotools {

struct AutoToolsReach {
    static int SilhouetteCount(const autotools::AutoTools& a) {
        return a.silhouette_ ? SilhouetteReach::Objects(*a.silhouette_) : 0;
    }
};

} // namespace autotools

using autotools::AutoToolsReach;
