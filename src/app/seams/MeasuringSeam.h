#pragma once
// What the other links ask of the measuring window's link.
#include <Qt>
#include <cstdint>

namespace commands {
struct StepValueTexts;
}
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
    // Element memory; null when it cannot be opened.
    virtual kernel::ElementMemory* Memory() = 0;
    // The newest element into element memory under the number shown;
    // `noTeach` 1 keeps the store out of the taught program.
    virtual bool StoreElemToMemo(int16_t noTeach) = 0;
    // The step line's heights as its dialog holds them.
    virtual commands::StepValueTexts& StepLineValues() = 0;
};

} // namespace app
