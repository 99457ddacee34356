#pragma once
// The machine menu's motion dialog as an operator works it on a motorised
// stage.
#include <QApplication>
#include <QWidget>
#include <functional>
#include <utility>

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "motion/serialbox/frmOcardSet.h"
#include "shell/MDIFormType.h"

// The motion dialog while it is shown, else null.
inline motion::frmOcardSet* ShownMotionDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<motion::frmOcardSet*>(w))
            if (d->isVisible()) return d;
    return nullptr;
}

// The motion item `item` chosen from the menu bar and, once its dialog is
// up, `inDialog` done there (typing the target and pressing OK).
inline OperatorSteps& MotionDialogSteps(OperatorSteps& steps, shell::MDIFormType& main,
                                        const char* item,
                                        std::function<void(motion::frmOcardSet&)> inDialog) {
    return steps
        .Then(
            "the menu", [] { return true; },
            [&main, item] { ChooseMenuItem(main, main.MenuItem(item)); })
        .Then(
            "the dialog", [] { return ShownMotionDialog() != nullptr; },
            [inDialog = std::move(inDialog)] { inDialog(*ShownMotionDialog()); });
}
