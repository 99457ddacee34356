#pragma once
// The OK and Cancel pair at the foot of the small dialogs ("Command1" and
// "Command2"): OK is the default button, Cancel rejects the dialog.
#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace dialogs {

struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancel AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                        const QString& cancelText);

} // namespace dialogs
