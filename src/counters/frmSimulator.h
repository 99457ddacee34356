#pragma once
// The simulator window: lets a person move the simulated stage (arrow keys
// and Page Up / Page Down by the chosen step, a hand-wheel on the chosen
// axis, typed positions) and touch the part with the probe. It shows the
// stage's true position, which the program itself never reads. Its controls
// carry names (TargetX..Z, SetPosition, MoveTo, Jog+X.., Touch+X..) so that
// scripted hands find them.
#include <QWidget>
#include <functional>

#include "platform/devices/Joystick.h"

class QComboBox;
class QDial;
class QDoubleSpinBox;
class QGroupBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace platform::sim {
class SimMachine;
class SimCamera;
} // namespace platform::sim
namespace platform::simdevices {
class LensChangerSim;
class CncBoxSim;
} // namespace platform::simdevices

namespace counters {

class frmSimulator : public QWidget {
    Q_OBJECT
public:
    // `stick`: the simulated machine's joystick that this window moves (its
    // own when none is given).
    explicit frmSimulator(platform::sim::SimMachine& machine, QWidget* parent = nullptr,
                          platform::devices::SimJoystick* stick = nullptr);

    // Moves the stage by `steps` of the chosen step size along axis 0..2 at
    // once, as a hand on the stage would (a touch on the way stops it).
    void Jog(int axis, int steps);
    // Approaches the part from the present position along a direction.
    void TouchToward(double dx, double dy, double dz);
    double Step() const;
    void Refresh();
    // A line telling the hand what the program waits for; empty hides it.
    void SetHint(const QString& text);
    // The serial CNC box's keypad, shown while `box` gives a simulated box.
    void SetCncBox(std::function<platform::simdevices::CncBoxSim*()> box);
    // The serial lens changer, when the machine has one: the lens in place
    // turned by hand (LensPosition) and the changer switched off and on
    // (LensChangerOn: off, it answers nothing). Null hides the controls.
    void SetLensChanger(platform::simdevices::LensChangerSim* changer);
    // The camera, whose faces can be given a fine texture (CameraTexture,
    // kFaceTexture gray levels) to focus on. Null hides the control.
    void SetCamera(platform::sim::SimCamera* camera);
    static constexpr double kFaceTexture = 30.0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go round the window's own controls, and the one
    // that takes the focus is scrolled into view.
    bool focusNextPrevChild(bool next) override;
    // A message box that opens while a stick button is held takes the mouse:
    // the button's release never comes, so the hand lets go of it there.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The strip's groups, left to right.
    QGroupBox* BuildJogGroup();
    QGroupBox* BuildPositionGroup();
    QGroupBox* BuildTouchGroup();
    QGroupBox* BuildJoystickGroup();
    void BuildCncKeypad();
    platform::sim::SimMachine& m_;
    QLabel* position_;
    QLabel* probe_;
    QLabel* hint_;
    QComboBox* step_;
    QComboBox* wheelAxis_;
    QDial* wheel_;
    int wheelLast_ = 0;
    QDoubleSpinBox* target_[3];
    platform::devices::SimJoystick ownStick_;
    platform::devices::SimJoystick* stick_;
    QTimer* refresh_;
    QPushButton* joyButtons_[4] = {};
    platform::simdevices::LensChangerSim* changer_ = nullptr;
    QGroupBox* lens_;
    QComboBox* lensPosition_;
    QCheckBox* lensOn_;
    QGroupBox* keypad_ = nullptr;
    std::function<platform::simdevices::CncBoxSim*()> cncBox_;
    platform::sim::SimCamera* camera_ = nullptr;
    QGroupBox* cameraBox_ = nullptr;
};

} // namespace counters
