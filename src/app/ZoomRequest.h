#pragma once
// A zoom request on the running machine: from the quick panel's zoom page,
// the home search or a replayed zoom line. The zoom state is the panel's.
#include "quickpanel/logic/Zoom.h"

namespace app {

struct AppParts;
class MotionSeam;
class OpticsSeam;

quickpanel::ZoomOutcome RequestZoom(AppParts& p, MotionSeam* motion, OpticsSeam* optics, int index);

} // namespace app
