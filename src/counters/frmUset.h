#pragma once
// The counter status dialog of a serial "U" box: every 50 ms it reads the
// stage and shows per axis whether the box has delivered a reading. OK
// closes it once every axis has; Abort closes the box's port and the dialog.
#include <QDialog>
#include <QPointF>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace counters {

struct CounterContext;
class CounterDisplay;

class frmUset : public QDialog {
    Q_OBJECT
public:
    frmUset(CounterContext& ctx, CounterDisplay* counterWindow, QWidget* parent = nullptr);
    void Form_Load();
    // One poll of the timer.
    void Timer1_Timer();

    QLabel *DispX_Axis, *DispY_Axis, *DispZ_Axis;
    QCheckBox *chkX, *chkY, *chkZ;
    QPushButton *cmdOK, *cmdAbort;
    QTimer* Timer1;

private:
    CounterContext& ctx_;
    CounterDisplay* counter_;
    bool waiting_[3] = {true, true, true};
    float last_[3] = {0, 0, 0};
    std::string shown_[3];
};

// The velocity plot: the stage's Y velocity against the seconds since the
// plot was opened, one red point per paint; it reads `velocityY` and paints
// every quarter second while open, and leaves the measuring window's polling
// running (a plot that stopped it would freeze the counters and lose every
// touch until a restart).
class frmFunctionPlot : public QWidget {
    Q_OBJECT
public:
    frmFunctionPlot(double startSeconds, std::function<double()> clock,
                    std::function<double()> velocityY, QWidget* parent = nullptr);
    double PlotVelocityY = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    double start_;
    std::function<double()> clock_;
    std::function<double()> velocityY_;
    std::vector<QPointF> points_;
};

} // namespace counters
