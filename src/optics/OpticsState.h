#pragma once
// The camera optics' shared state: the current lens calibration, the lens
// table in memory and the field rescaling table of the current magnification.
#include <cstdint>

#include "optics/ImageToStage.h"
#include "optics/LensTable.h"
#include "optics/RescaleTable.h"

namespace optics {

struct OpticsState {
    LensCalibration Lens;
    ScaleTable Table;
    RescaleState Rescale;
    int16_t Cal_Scalemode = 5; // pixel-scale calibration method 1..5
};

} // namespace optics
