#pragma once
// A part program chosen as an operator chooses it for a run: the main
// window's Re-run command, then the file's name typed into the file dialog
// and Open pressed once the dialog has found the file (or the dialog
// cancelled).
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "WindowHand.h"
#include "shell/MDIFormType.h"

// The main-window menu item `item`, then `name` typed into its file dialog
// (object name `dialogName`) and Open pressed once the dialog has found the
// file; `name` empty: the dialog is cancelled.
inline void ChooseFileFromMenu(shell::MDIFormType& main, const char* item, const char* dialogName,
                               const std::string& name) {
    auto dialog = [dialogName] { return qobject_cast<QFileDialog*>(Shown(dialogName)); };
    auto openButton = [dialog] {
        auto* buttons = dialog()->findChild<QDialogButtonBox*>("buttonBox");
        return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    };
    OperatorSteps open;
    open.Then(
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
        open.Then(
            "the file found",
            [openButton] {
                QPushButton* b = openButton();
                return b && b->isEnabled();
            },
            [openButton] { Click(openButton()); });
    QTimer::singleShot(0, [&main, item] { ChooseMenuItem(main, main.MenuItem(item)); });
    ASSERT_TRUE(open.Run([dialog] { return !dialog(); })) << open.Waiting();
}

// `name` empty: the dialog is cancelled.
inline void RerunFile(shell::MDIFormType& main, const std::string& name) {
    ChooseFileFromMenu(main, "repeat", "CMDialog1", name);
}
