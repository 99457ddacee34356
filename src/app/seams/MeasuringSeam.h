#pragma once
// What the other links ask of the measuring window's link.
#include <Qt>
#include <cstdint>

namespace kernel {
class ElementMemory;
}
namespace measuring {
class frmVEMM;
}

namespace app {

class MeasuringSeam {
public:
    virtual ~MeasuringSeam() = default;
    // The measuring window, once loaded.
    virtual void Attach(measuring::frmVEMM& vemm) = 0;
    // The number keypad.
    virtual void ShowNumberKeypad(int16_t noInputMode) = 0;
    // The measuring panel, modal or not.
    virtual void ShowMeasuPanelAs(Qt::WindowModality modality) = 0;
    // Element memory, opened on first use; nullptr (reported) when it cannot be.
    virtual kernel::ElementMemory* Memory() = 0;
};

} // namespace app
