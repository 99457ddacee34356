#pragma once
// Three small windows of the 3-D view: element values typed in for drawing,
// the direction of the light, and the zoom and rotation steps of the mouse
// drags. Each is unloaded by its OK and its Cancel, so it opens afresh.
#include <QDialog>
#include <array>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace view3d {

class Dx7Canvas;
class GraphStore;

// D1..D12 and the kind code typed in: OK turns them from work into machine
// coordinates by kind and leaves them as the drawing values (DrawD1..DrawD12);
// the dialog draws nothing itself.
class Dx7InputDraw : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(float&, float&, float&)> WorkToMachPoint;
        std::function<void(float&, float&, float&)> WorkToMachDir;
        // A curve cannot be typed in (message 1465).
        std::function<void()> CurveRefused;
        // A value beyond the stage's reach (" Value out of range.").
        std::function<void()> ValueRefused;
        std::string OkText, CancelText;
    };
    Dx7InputDraw(GraphStore& store, Hooks hooks, QWidget* parent = nullptr);
    std::array<QLineEdit*, 13> Text1{}; // D1..D12, then the kind
    QLabel* Label1 = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    void Ok();

private:
    GraphStore& store_;
    Hooks hooks_;
};

// The light's direction: OK normalises it (a zero vector stays zero), lights
// the solids from it and redraws.
class Dx7LightSet : public QDialog {
    Q_OBJECT
public:
    Dx7LightSet(Dx7Canvas& canvas, const std::string& okText, const std::string& cancelText,
                QWidget* parent = nullptr);
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr; // X, Y, Z
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    // Told when OK finds a box beyond every value; the dialog stays.
    std::function<void()> Refused;
    void Ok();

private:
    Dx7Canvas& canvas_;
};

// The zoom step and the two rotation steps of the mouse drags.
class Dx7ProcesStep : public QDialog {
    Q_OBJECT
public:
    Dx7ProcesStep(Dx7Canvas& canvas, const std::string& okText, const std::string& cancelText,
                  QWidget* parent = nullptr);
    std::array<QLineEdit*, 3> Text1{}; // ZoomStep, RotateStepA, RotateStepB
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    // Told when OK finds a box beyond every value; the dialog stays.
    std::function<void()> Refused;
    void Ok();
    void Cancel();

private:
    Dx7Canvas& canvas_;
};

} // namespace view3d
