#include "dialogs/Form10.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dialogs {

Form10::Form10(QWidget* parent) : QDialog(parent) {
    setObjectName("Form10");
    setWindowTitle(tr("Number"));
    auto* layout = new QVBoxLayout(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    layout->addWidget(Text1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace dialogs
