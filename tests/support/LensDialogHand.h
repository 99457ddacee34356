#pragma once
// The lens list as an operator works it while the program waits in it (it is
// modal): the scale command armed behind its code with the first lens
// changed to, and a lens picked from the status bar's magnification panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "RecordingPrompt.h"
#include "WindowHand.h"
#include "optics/frmConfigScale.h"
#include "shell/MDIFormType.h"

inline optics::frmConfigScale* ShownLensDialog() {
    return ShownOf<optics::frmConfigScale>();
}

// Image > Scale behind its code, the first lens picked with Change.
inline void ArmScaleCalibration(shell::MDIFormType& main, platform::RecordingPrompt& ui) {
    ui.inputs = {"plux"};
    OperatorSteps pick;
    pick.Then(
        "scale command", [] { return true; },
        [&] { ChooseMenuItem(main, main.MenuItem("mnuImageScale")); });
    pick.Then(
        "lens list", [] { return ShownLensDialog() != nullptr; },
        [] {
            optics::frmConfigScale* d = ShownLensDialog();
            d->cboMag->setCurrentIndex(0);
            QTest::mouseClick(d->cmdChange, Qt::LeftButton);
        });
    ASSERT_TRUE(pick.Run([] { return ShownLensDialog() == nullptr; })) << pick.Waiting();
}

// A click on the status bar's magnification panel, as the first step of
// `steps` (the lens list opens modal from it).
inline void ClickMagPanel(OperatorSteps& steps, QWidget* main) {
    QLabel* mag = main->findChild<QLabel*>("Mag");
    ASSERT_NE(mag, nullptr);
    steps.Then(
        "Mag panel", [] { return true; }, [mag] { QTest::mouseClick(mag, Qt::LeftButton); });
}

// The magnification panel of the status bar, lens `n` (from 1) picked from
// the list and OK.
inline void PickLens(shell::MDIFormType& main, int n) {
    OperatorSteps pick;
    pick.Then(
        "magnification panel", [] { return true; }, [&] { main.StatusBar1_PanelClick("Mag"); });
    pick.Then(
        "lens list", [] { return ShownLensDialog() != nullptr; },
        [n] {
            optics::frmConfigScale* d = ShownLensDialog();
            d->lstMag->setCurrentRow(n - 1);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        });
    ASSERT_TRUE(pick.Run([] { return ShownLensDialog() == nullptr; })) << pick.Waiting();
}

// Clicks as an operator: the magnification panel, then row `row` (from 0) of
// the lens list and OK. `rows` receives the list's length as shown.
inline void ClickLensOnMagPanel(QWidget* main, int row, int& rows) {
    OperatorSteps steps;
    ASSERT_NO_FATAL_FAILURE(ClickMagPanel(steps, main));
    steps.Then(
        "lens list", [] { return ShownLensDialog() != nullptr; },
        [&rows, row] {
            QListWidget* list = ShownLensDialog()->lstMag;
            rows = list->count();
            ASSERT_GT(rows, row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            QTest::mouseClick(ShownLensDialog()->cmdOK, Qt::LeftButton);
        });
    ASSERT_TRUE(steps.Run([] { return ShownLensDialog() == nullptr; })) << steps.Waiting();
}
