#pragma once
// The capture cards' overlay: the live frame shows wherever the layer above
// it still holds the key colour (0, 255, 255).
#include <QImage>

#include "platform/devices/CaptureLibs.h"

namespace image {

inline constexpr QRgb kKeyColour = qRgb(0, 255, 255);

// Replaces every key-coloured pixel of `shown` by the frame's gray; a frame
// of another size leaves it as it is.
void ShowThroughKey(QImage& shown, const platform::devices::VideoPicture& live);

} // namespace image
