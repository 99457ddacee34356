#pragma once
// An element typed into the key-in dialog as an operator types it: the
// dialog opened by a menu item or button, each field clicked by its caption
// (which clears it) and typed, then OK.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "OperatorSteps.h"
#include "WindowHand.h"
#include "keyin/dialogs/frmVEKEYIN.h"

// Types `texts` into the shown key-in dialog's fields in order and presses OK.
inline void FillKeyin(const std::vector<const char*>& texts) {
    auto* d = qobject_cast<keyin::frmVEKEYIN*>(Shown("frmVEKEYIN"));
    ASSERT_NE(d, nullptr);
    for (size_t i = 0; i < texts.size(); ++i) {
        QLineEdit* f = d->Fields[i];
        ASSERT_TRUE(f->isVisible()) << i;
        QTest::mouseClick(d->Captions[i], Qt::LeftButton); // selects and clears
        QTest::keyClicks(f, texts[i]);
    }
    Click(d->Command1);
}

// The key-in dialog opened by `start` (it is modal) and filled with `texts`.
inline void KeyInElement(std::function<void()> start, const std::vector<const char*>& texts) {
    OperatorSteps steps;
    steps.Then(
        "the key-in dialog", [] { return Shown("frmVEKEYIN") != nullptr; },
        [texts] { FillKeyin(texts); });
    QTimer::singleShot(0, std::move(start));
    ASSERT_TRUE(steps.Run([] { return !Shown("frmVEKEYIN"); })) << steps.Waiting();
}
