#pragma once
// The approach-point wait window, shown modally by a finish after a probe
// touch: its timer drives the counter interface's point wait (the trigger,
// or the stage backed off the part), its take button takes the position at
// once and its other button closes it without an approach point. While it
// is open the polling loop takes no measuring points; the window's own tick
// keeps the counter displays live. It opens on the screen near the main
// window's top left.
#include <QDialog>
#include <memory>
#include <vector>

#include "counters/PointWait.h"

class QLabel;
class QPushButton;
class QTimer;

namespace measuring {

class frmVEDUMMY : public QDialog {
    Q_OBJECT
public:
    frmVEDUMMY(counters::CounterContext& ctx, counters::PointWaitOptions options, int intervalMs,
               counters::CounterDisplay* display, QWidget* parent = nullptr);
    ~frmVEDUMMY() override;

    // Starts the wait and runs the window until it ends; the result of the wait.
    counters::ApproachResult Run();
    // Parts of the parent frame the operator keeps working in while the
    // window is open (the simulated machine's strip docked in it); the rest
    // of the frame takes no input until the wait ends. Without any, the
    // window is modal to the whole frame.
    void KeepInReach(std::vector<QWidget*> widgets) { inReach_ = std::move(widgets); }

    void Timer1_Timer();
    void Command3D1_Click(); // close without a position
    void Command3D2_Click(); // take the position now

    QLabel* Panel3D1 = nullptr; // "enter the approach point"
    QPushButton* Command3D1 = nullptr;
    QPushButton* Command3D2 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseWhenDone(counters::ApproachResult r);
    counters::PointWait wait_;
    counters::CounterDisplay* display_;
    std::vector<QWidget*> inReach_;
};

} // namespace measuring
