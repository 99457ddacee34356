/*
 * Adds a right-aligned OK and Cancel row to a dialog's layout and returns both buttons, so that
 * the caller can enable or disable them later.
 */
#include "keyin/dialogs/ScmdButtons.h"
#include "platform/forms/NamedControls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace keyin {

ScmdButtons AddScmdButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                           const QString& cancelText, std::function<void()> ok) {
    auto* row = new QHBoxLayout;
    auto* okButton = platform::forms::Named<QPushButton>("scmdOK", okText, dialog);
    okButton->setAutoDefault(false);
    okButton->setDefault(true); // Return in the entry presses OK
    auto* cancelButton = platform::forms::Named<QPushButton>("scmdCancel", cancelText, dialog);
    cancelButton->setAutoDefault(false);
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);
    // OK does not close the dialog by itself; the function handed in has to accept it.
    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    // reject is virtual, so a dialog that overrides it gets its own version run by Cancel.
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    return {okButton, cancelButton};
}

} // namespace keyin
