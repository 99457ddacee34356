#pragma once
// One frame of the capture source, grabbed when a tool run starts: every
// scan line of the run reads this picture, so a run never mixes frames.
#include "imagetools/GraySource.h"
#include "platform/devices/CaptureLibs.h"

#include <memory>
#include <vector>

namespace autotools {

class FrameSnapshot final : public imagetools::GraySource {
public:
    // The IV4 card's grabbed image in one read, with the card's addressing
    // (the image offsets added, the border pixels reading 0).
    static std::unique_ptr<FrameSnapshot> FromIv4(platform::devices::Iv4Lib& iv4,
                                                  const imagetools::CaptureState& st);
    // Any other source, pixel by pixel over the 640 x 480 picture.
    static std::unique_ptr<FrameSnapshot> FromSource(imagetools::GraySource& live);

    double colorY(int16_t x, int16_t y) override;

private:
    int width_ = 0, height_ = 0;
    int offX_ = 0, offY_ = 0;
    bool cardRule_ = false; // the IV4 card: 1 < x < width, 1 < y < height
    std::vector<float> gray_;
};

} // namespace autotools
