#pragma once
// The OK and Cancel pair at the foot of the tip-number and circle recall
// dialogs ("scmdOK" and "scmdCancel", neither taking Enter): OK runs `ok`,
// Cancel rejects the dialog.
#include <QString>
#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace keyin {

struct ScmdButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
ScmdButtons AddScmdButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                           const QString& cancelText, std::function<void()> ok);

} // namespace keyin
