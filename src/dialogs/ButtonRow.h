#pragma once
// The buttons the small dialogs share: the OK and Cancel pair at their foot
// and the key pad of the value dialogs.
#include <QString>
#include <functional>

class QBoxLayout;
class QDialog;
class QGridLayout;
class QPushButton;
class QWidget;

namespace dialogs {

struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
};
// "Command1" (the default button) and "Command2" side by side in a row
// below `layout`'s content; the dialog connects them.
OkCancel AddCommandRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                       const QString& cancelText);
// The same with Cancel rejecting the dialog.
OkCancel AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                        const QString& cancelText);

// The same for the key-pad dialogs: Cancel does not take Enter, and the two
// run `ok` and `cancel`.
OkCancel AddKeypadCommandRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                             const QString& cancelText, const std::function<void()>& ok,
                             const std::function<void()>& cancel);

// Keys 1 to `last` ("Command3D<k>", `faces[k]` on them, none a default
// button): 1 to 9 in three rows of three, those from 10 on in rows of three
// below them. keys[k] receives each key; `pressed(k)` runs on its click.
QGridLayout* Keypad(QWidget* parent, int last, const char* const* faces, QPushButton** keys,
                    const std::function<void(int)>& pressed);

} // namespace dialogs
