#pragma once
// The picture the ring light's picture control shows (1..17).
#include "lights/RingPicture.h"

struct RingPictureReach {
    static int Picture(const lights::RingPicture& p) { return p.picture_; }
};
