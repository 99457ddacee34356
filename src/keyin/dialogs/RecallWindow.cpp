/*
 * Supplies the parts from which a recall window is put together and then filled. A derived window
 * first creates its fields and options, then shows an element by setting captions for its type and
 * values from its record. Captions pass through Labels, which also decides which fields are
 * visible. ElementName and the keypad's keys are not created here and must exist before
 * ShowCaptions and LockDigits run.
 */
#include "keyin/dialogs/RecallWindow.h"
#include "keyin/dialogs/RecallKeypad.h"
#include "platform/forms/NamedControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <exception>

namespace keyin {

using dialogs::Q;

void RecallWindow::AddValueFields(QGridLayout* grid, int perColumn, Values kind) {
    for (size_t i = 0; i < 12; ++i) {
        TD[i] = platform::forms::Named<QLabel>(QString("TD%1").arg(i + 1), this);
        DD[i] = platform::forms::Named<QLineEdit>(QString("DD%1").arg(i + 1), this);
        if (kind == Values::Editable)
            TD[i]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        else
            DD[i]->setReadOnly(true);
        D[i] = platform::forms::Named<QLineEdit>(QString("D%1").arg(i + 1), this);
        D[i]->setVisible(false);
        const int n = static_cast<int>(i);
        // Fields run down a column, then on to the next caption and value pair: with perColumn 6,
        // i = 7 goes to row 1, columns 2 and 3.
        grid->addWidget(TD[i], n % perColumn, 2 * (n / perColumn));
        grid->addWidget(DD[i], n % perColumn, 2 * (n / perColumn) + 1);
    }
}

void RecallWindow::AddSourceOptions(QWidget* parent, const QString& memory, const QString& stack) {
    // Radio buttons with the same parent exclude each other, so both options must stay on one
    // parent.
    Option3D1 = platform::forms::Named<QRadioButton>("Option3D1", memory, parent);
    Option3D1->setChecked(true);
    Option3D2 = platform::forms::Named<QRadioButton>("Option3D2", stack, parent);
}

void RecallWindow::ShowCaptions(const std::string& type, const dialogs::MessageText& msg) {
    std::string name = ElementName->text().toStdString();
    // The name on view goes in as the starting text and is put back only when the call returns
    // true.
    if (FillRecallValueLabels(type, msg, name, Labels)) ElementName->setText(Q(name));
    ApplyLabels();
}

void RecallWindow::ApplyLabels() {
    for (size_t k = 0; k < 12; ++k) {
        TD[k]->setText(Q(Labels[k].label));
        TD[k]->setVisible(Labels[k].shown);
        DD[k]->setVisible(Labels[k].shown);
    }
}

void RecallWindow::ShowValues(const std::array<float, 12>& stored,
                              const std::function<std::array<std::string, 12>()>& texts) {
    for (size_t i = 0; i < 12; ++i)
        D[i]->setText(Q(ExactFloatText(stored[i])));
    try {
        // All twelve texts are made before the first field changes, so an exception cannot leave a
        // mix of two elements; the stored values set above stay in either case.
        const auto shown = texts();
        for (size_t i = 0; i < 12; ++i)
            DD[i]->setText(Q(shown[i]));
    } catch (const std::exception&) {
        for (QLineEdit* d : DD)
            d->clear();
    }
}

void RecallWindow::LockDigits(bool lock) {
    LockDigitKeys(Command3D, lock);
}

} // namespace keyin
