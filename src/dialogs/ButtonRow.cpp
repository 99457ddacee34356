#include "dialogs/ButtonRow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace dialogs {

OkCancel AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                        const QString& cancelText) {
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(okText, dialog);
    ok->setObjectName("Command1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName("Command2");
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {ok, cancel};
}

} // namespace dialogs
