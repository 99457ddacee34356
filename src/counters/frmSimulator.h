#pragma once
// The simulator window: lets a person move the simulated stage (arrow keys
// and Page Up / Page Down by the chosen step, a hand-wheel on the chosen
// axis, typed positions) and touch the part with the probe. It shows the
// stage's true position, which the program itself never reads. Its controls
// carry names (TargetX..Z, SetPosition, MoveTo, Jog+X.., Touch+X..) so that
// scripted hands find them.
#include <QWidget>

class QComboBox;
class QDial;
class QDoubleSpinBox;
class QLabel;
class QTimer;

namespace platform::sim {
class SimMachine;
}

namespace counters {

class frmSimulator : public QWidget {
    Q_OBJECT
public:
    explicit frmSimulator(platform::sim::SimMachine& machine, QWidget* parent = nullptr);

    // Moves the stage by `steps` of the chosen step size along axis 0..2 at
    // once, as a hand on the stage would (a touch on the way stops it).
    void Jog(int axis, int steps);
    // Approaches the part from the present position along a direction.
    void TouchToward(double dx, double dy, double dz);
    double Step() const;
    void Refresh();
    // A line telling the hand what the program waits for; empty hides it.
    void SetHint(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::sim::SimMachine& m_;
    QLabel* position_;
    QLabel* probe_;
    QLabel* hint_;
    QComboBox* step_;
    QComboBox* wheelAxis_;
    QDial* wheel_;
    int wheelLast_ = 0;
    QDoubleSpinBox* target_[3];
    QTimer* refresh_;
};

} // namespace counters
