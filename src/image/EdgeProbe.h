#pragma once
// The edge indicator at the reticle centre: fed by an outside edge-sensor
// program through five labels, or by the window's own probe of 5 x 5
// frame-buffer pixels about the centre.
#include "image/Reticle.h"
#include "platform/devices/CaptureLibs.h"

#include <string>

namespace image {

struct EdgeProbeState {
    int16_t EdgeProbeNearMax = 0;
    int16_t EdgeProbeHits = 0;
    int16_t EdgeProbeMisses = 0;
};

// One probe tick. Decides hit or miss from the 25 gray values and shows the
// indicator ConCircle(0) at the third hit, hides it at the fourth miss.
// False when the frame buffer cannot be read (the caller stops the probe).
bool EdgeProbeTick(EdgeProbeState& p, ReticleControls& r, platform::devices::VcmdLib* vcmd,
                   int16_t imageThreshold, int16_t imageXOffset, int16_t imageYOffset);

// The sensor's edge flag: honoured unless the probe button reads "Ima"; a
// flag that is no number counts as 0.
void EdgeFlagChanged(ReticleControls& r, const std::string& flagCaption,
                     const std::string& probeButtonCaption);
// The sensor's edge places (1 = the near side of the rectangle) move the
// marks; a caption without a leading number counts as 0.
void EdgePlaceChanged(ReticleControls& r, const std::string& xEdgeCaption,
                      const std::string& yEdgeCaption);

} // namespace image
