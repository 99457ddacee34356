#pragma once
// What the other links ask of the lenses, the scale calibration and the
// edge settings.
#include <cstdint>

#include "optics/ScaleCommand.h"
#include "optics/frmSet.h"

namespace quickpanel {
class frmVEQUICK;
}

namespace app {

class OpticsSeam {
public:
    virtual ~OpticsSeam() = default;
    virtual optics::ScaleCommand& Scale() = 0;
    // The lens scale of the lens in use, as a calibration found it.
    virtual void SetLensScale(double length, double lengthX, double lengthY, double angle) = 0;
    // The lens scale of magnification `n` as the settings hold it.
    virtual void TakeLensScale(int16_t n) = 0;
    // The field rescaling table of lens `n`.
    virtual void LoadRescaleTable(int16_t n) = 0;
    virtual void TakeImageCalibration() = 0;
    virtual void ShowLensList(bool selectLayout, bool editing) = 0;
    virtual void StartScaleCalibration() = 0;
    // The edge settings window's host.
    virtual optics::EdgeSetHost EdgeSetHost() = 0;
    // The quick panel's lens controls.
    virtual void AttachQuickPanel(quickpanel::frmVEQUICK& quick) = 0;
    // Before a trigger: the lens changer settles.
    virtual void BeforeTrigger() = 0;
    virtual void OpenLensChanger() = 0;
    // The lens changer's lens now (0 without a changer), and a change.
    virtual int LensNow() const = 0;
    virtual void ChangeLens(int16_t n) = 0;
};

} // namespace app
