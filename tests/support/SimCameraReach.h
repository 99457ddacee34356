#pragma once
// The tests' reading of the simulated camera's frame counts: the video
// period of the last frame asked for, how often noise was laid over a
// picture, and how often the picture under the noise was made.
#include "platform/sim/SimCamera.h"

#include <cstdint>

namespace platform::sim {

struct SimCameraReach {
    static uint64_t FrameIndex(const SimCamera& camera) { return camera.frameIndex_; }
    static uint64_t RenderCount(const SimCamera& camera) { return camera.renders_; }
    static uint64_t PictureRenderCount(const SimCamera& camera) { return camera.pictureRenders_; }
};

} // namespace platform::sim
