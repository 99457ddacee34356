#pragma once
// The approach-point wait window: shown modally by a finish after a probe
// touch. It takes the first stage position farther than AutoDummyLength from
// the last touch point (the probe backed off the part), or the position at
// once with its take button; closed with its other button it leaves 0, 0, 0.
// While it is open the polling loop takes no measuring points.
#include <QDialog>

namespace counters {
struct CounterContext;
}
namespace kernel {
struct ElemRecord;
}
class QPushButton;
class QTimer;

namespace measuring {

class frmVEDUMMY : public QDialog {
    Q_OBJECT
public:
    // `slot` receives the approach point; `touch` is the last touch point;
    // `backOff` the distance in the unit of the readings.
    frmVEDUMMY(counters::CounterContext& ctx, kernel::ElemRecord& slot,
               const kernel::ElemRecord& touch, float backOff, int intervalMs,
               QWidget* parent = nullptr);
    ~frmVEDUMMY() override;

    // One poll of the stage: true when it took the approach point.
    bool Poll();
    void Command3D1_Click(); // close without a position
    void Command3D2_Click(); // take the position now

    QPushButton* Command3D1 = nullptr;
    QPushButton* Command3D2 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void Take();
    counters::CounterContext& ctx_;
    kernel::ElemRecord& slot_;
    float tx_, ty_, tz_;
    float backOff_;
};

} // namespace measuring
