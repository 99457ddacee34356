#pragma once
// The tests' reading of the simulated camera's frame counts: the video
// period of the last frame asked for, how often noise was laid over a
// picture, and how often the picture under the noise was made; and a frame
// of a stage position made afresh, the same bytes the camera shows there
// with the noise of `noiseKey` (SimCamera::NoiseKeyAt).
#include "platform/sim/SimCamera.h"

#include <cstdint>
#include <vector>

namespace platform::sim {

struct SimCameraReach {
    static uint64_t FrameIndex(const SimCamera& camera) { return camera.frameIndex_; }
    static uint64_t RenderCount(const SimCamera& camera) { return camera.renders_; }
    static uint64_t PictureRenderCount(const SimCamera& camera) { return camera.pictureRenders_; }
    // The zoom step in use, of a camera the test holds as const.
    static const ZoomStep& StepInUse(const SimCamera& camera) {
        return camera.steps_[static_cast<size_t>(camera.step_)];
    }
    static void Render(const SimCamera& camera, const Vec3& stage, uint64_t noiseKey,
                       std::vector<uint8_t>& out) {
        std::vector<float> img;
        camera.RenderPicture(stage, img);
        camera.AddNoise(img, noiseKey, out);
    }
};

} // namespace platform::sim
