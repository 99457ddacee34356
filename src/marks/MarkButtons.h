#pragma once
// The OK and Cancel buttons at the foot of the mark settings, auto focus and
// gauge dialogs: right-aligned in a row of their own.
#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace marks {

struct OkCancelRow {
    QPushButton* ok;     // "cmdOK"
    QPushButton* cancel; // named by the dialog
    QHBoxLayout* row;    // for the dialog's layout
};
OkCancelRow AddOkCancel(QWidget* dialog, const QString& okText, const QString& cancelText,
                        const char* cancelName = "cmdCancel");

} // namespace marks
