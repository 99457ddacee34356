#pragma once
// What the other links ask of the DXF view.
#include <string>

namespace app {

class DxfSeam {
public:
    virtual ~DxfSeam() = default;
    // True while an open drawing stands in for the machine.
    virtual bool DxfSimulate() const = 0;
    // The drawing's centre, standing in for the stage position.
    virtual void DxfCentre(float& x, float& y, float& z) const = 0;
    // The drawing shown in work (true) or machine coordinates.
    virtual void DxfShowWcs(bool wcs) = 0;
    // A replayed motion line while the view is open; false for any other
    // line.
    virtual bool ReplayMoveLine(const std::string& line, const std::string& code) = 0;
    // Teaching switched while the view is open.
    virtual void TeachingSwitched(bool teaching) = 0;
};

} // namespace app
