#include "keyin/dialogs/RecallWindow.h"
#include "keyin/dialogs/RecallKeypad.h"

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
        TD[i] = new QLabel(this);
        TD[i]->setObjectName(QString("TD%1").arg(i + 1));
        DD[i] = new QLineEdit(this);
        DD[i]->setObjectName(QString("DD%1").arg(i + 1));
        if (kind == Values::Editable)
            TD[i]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        else
            DD[i]->setReadOnly(true);
        D[i] = new QLineEdit(this);
        D[i]->setObjectName(QString("D%1").arg(i + 1));
        D[i]->setVisible(false);
        const int n = static_cast<int>(i);
        grid->addWidget(TD[i], n % perColumn, 2 * (n / perColumn));
        grid->addWidget(DD[i], n % perColumn, 2 * (n / perColumn) + 1);
    }
}

void RecallWindow::AddSourceOptions(QWidget* parent, const QString& memory, const QString& stack) {
    Option3D1 = new QRadioButton(memory, parent);
    Option3D1->setObjectName("Option3D1");
    Option3D1->setChecked(true);
    Option3D2 = new QRadioButton(stack, parent);
    Option3D2->setObjectName("Option3D2");
}

void RecallWindow::ShowCaptions(const std::string& type, const dialogs::MessageText& msg) {
    std::string name = ElementName->text().toStdString();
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
