#pragma once
// Activation work of a window that resets what the operator typed (a count,
// an angle, a number) whenever the window becomes active.
//
// On X11 a window is made active only after the press that asked for it has
// been handled, so run at the activation the window system reports, that
// work would undo the very click that brought the operator to the window (a
// digit, the clear key). Watching the window and its controls, this runs the
// work at such a press, before the control sees it, as a click that
// activates a window should; the activation reported after the click is then
// not run a second time.
#include <QObject>
#include <functional>

class QWidget;

namespace dialogs {

class ClickActivation : public QObject {
public:
    ClickActivation(QWidget& window, std::function<void()> work);
    // Watches the window and every control it holds now; call once the
    // controls are built. From then on the work runs each time the window
    // becomes active, and at a press that will make it active.
    void Watch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<void()> work_;
    bool ranAtPress_ = false;
};

} // namespace dialogs
