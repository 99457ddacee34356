#pragma once
// What the other links ask of the image window and its camera.
#include "platform/devices/SimCaptureLibs.h"

namespace platform::sim {
class SimCamera;
}
namespace quickpanel {
class frmVEQUICK;
}

namespace app {

class ImageSeam {
public:
    virtual ~ImageSeam() = default;
    virtual platform::sim::SimCamera& Camera() = 0;
    virtual platform::devices::SimIv4& Iv4() = 0;
    // The window: made, loaded, unloaded.
    virtual void Create() = 0;
    virtual void Load() = 0;
    virtual void Unload() = 0;
    // The quick panel's image controls.
    virtual void AttachQuickPanel(quickpanel::frmVEQUICK& quick) = 0;
    // The title keeps saying the image is frozen.
    virtual void KeepFrozenTitle() = 0;
};

} // namespace app
