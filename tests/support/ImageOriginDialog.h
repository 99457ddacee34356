#pragma once
// The probe menu's Image Org Set item as an operator works it: the item
// chosen from the menu bar and, once the circle dialog is up, the two
// circles' numbers typed into it; `answer` then checks the dialog and
// closes it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "MenuClicks.h"
#include "OperatorSteps.h"
#include "WindowHand.h"
#include "keyin/dialogs/frmRecallCircle.h"
#include "shell/MDIFormType.h"

inline OperatorSteps& ImageOriginSteps(OperatorSteps& steps, shell::MDIFormType& main,
                                       int32_t first, int32_t second,
                                       std::function<void(keyin::frmRecallCircle&)> answer) {
    return steps
        .Then(
            "the menu", [] { return true; },
            [&main] { ChooseMenuItem(main, main.MenuItem("mnuImageOrgSet")); })
        .Then(
            "the circle numbers", [] { return Shown("frmRecallCircle") != nullptr; },
            [first, second, answer = std::move(answer)] {
                auto* d = qobject_cast<keyin::frmRecallCircle*>(Shown("frmRecallCircle"));
                ASSERT_NE(d, nullptr);
                d->txtNo[0]->setText(QString::number(first));
                d->txtNo[1]->setText(QString::number(second));
                answer(*d);
            });
}
