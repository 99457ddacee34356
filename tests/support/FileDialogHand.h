#pragma once
// A menu item whose command asks for a file in the program's file dialog
// ("CMDialog1"): the item chosen with the mouse, the name typed into the
// dialog and its Open or Save button pressed once it can be (or the dialog
// cancelled when the name is empty). Returns when the dialog has closed.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <string>

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "WindowHand.h"

// `dialogName`: the file dialog's object name. With `waitForCommand` false
// the hand returns once the dialog has closed, while the command may still
// be running.
inline void ChooseFileFromMenu(QMainWindow& main, QAction* item, const std::string& name, bool save,
                               const char* dialogName = "CMDialog1", bool waitForCommand = true) {
    auto dialog = [dialogName] { return qobject_cast<QFileDialog*>(Shown(dialogName)); };
    auto button = [dialog, save] {
        auto* buttons = dialog()->findChild<QDialogButtonBox*>("buttonBox");
        return buttons ? buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open)
                       : nullptr;
    };
    OperatorSteps steps;
    steps.Then(
        "the file dialog",
        [dialog] { return dialog() && dialog()->findChild<QLineEdit*>("fileNameEdit"); },
        [dialog, name] {
            if (name.empty()) {
                dialog()->reject();
                return;
            }
            Type(dialog()->findChild<QLineEdit*>("fileNameEdit"), QString::fromStdString(name));
        });
    if (!name.empty())
        steps.Then(
            "the name taken",
            [button] {
                QPushButton* b = button();
                return b && b->isEnabled();
            },
            [button] { Click(button()); });
    // Shared: without waiting for the command, the hand may return first.
    auto chosen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [&main, item, chosen] {
        ChooseMenuItem(main, item);
        *chosen = true;
    });
    ASSERT_TRUE(steps.Run([dialog, chosen, waitForCommand] {
        return (*chosen || !waitForCommand) && !dialog();
    })) << steps.Waiting();
}
