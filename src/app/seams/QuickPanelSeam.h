#pragma once
// What the other links ask of the quick panel's link.

namespace quickpanel {
class frmVEQUICK;
}

namespace app {

class QuickPanelSeam {
public:
    virtual ~QuickPanelSeam() = default;
    // The quick panel, once loaded.
    virtual void Attach(quickpanel::frmVEQUICK& quick) = 0;
};

} // namespace app
