#pragma once
// The output-item panel: 49 check boxes, one per output item, mirroring the
// kernel's MeasuPanelState. Ticking a box writes the state at once, so the
// report of the running command reads what the operator ticked.
#include <QWidget>
#include <array>

#include "kernel/MeasuSetting.h"

class QCheckBox;

namespace dialogs {

class frmVEMEASU : public QWidget {
    Q_OBJECT
public:
    explicit frmVEMEASU(kernel::MeasuPanelState& state, QWidget* parent = nullptr);

    // Box captions by box number (1..49).
    static const char* Caption(int box);
    // The boxes take the state's ticks (after the arming code filled it).
    void Load();
    QCheckBox* Check3D(int box) const { return boxes_.at(static_cast<size_t>(box)); }

private:
    kernel::MeasuPanelState& state_;
    std::array<QCheckBox*, 50> boxes_{};
    bool loading_ = false;
};

} // namespace dialogs
