/*
 * Runs a window's activation work once per activation, early when a mouse press brings it about:
 * the press sets ranAtPress_, and the ActivationChange that follows skips the work and clears the
 * flag. The window is its QObject parent and deletes it.
 */
#include "dialogs/ClickActivation.h"

#include <QEvent>
#include <QWidget>

namespace dialogs {

ClickActivation::ClickActivation(QWidget& window, std::function<void()> work)
    : QObject(&window), window_(window), work_(std::move(work)) {}

void ClickActivation::Watch() {
    window_.installEventFilter(this);
    for (QWidget* w : window_.findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool ClickActivation::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!window_.isActiveWindow() && !ranAtPress_) {
            // Further presses before the activation arrives must not run the work again and wipe
            // what the first one entered.
            ranAtPress_ = true;
            work_();
        }
        break;
    case QEvent::ActivationChange:
        // Sent to the window and to each of its controls: the window's own
        // counts.
        if (watched == &window_ && window_.isActiveWindow()) {
            if (!ranAtPress_) work_();
            ranAtPress_ = false;
        }
        break;
    case QEvent::Hide:
        // A flag left over from before hiding would suppress the work at the next activation.
        if (watched == &window_) ranAtPress_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs
