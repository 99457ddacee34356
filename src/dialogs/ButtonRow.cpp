/*
 * Builds the button pair and the number pad that dialogs share. AddCommandRow creates and places
 * the pair, and the other two row functions call it and add their connections. The buttons are
 * children of the dialog or parent passed in, so the returned pointers last no longer than that.
 */
#include "dialogs/ButtonRow.h"
#include "platform/forms/NamedControls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>

namespace dialogs {

OkCancel AddCommandRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                       const QString& cancelText) {
    auto* row = new QHBoxLayout;
    auto* ok = platform::forms::Named<QPushButton>("Command1", okText, dialog);
    ok->setDefault(true);
    auto* cancel = platform::forms::Named<QPushButton>("Command2", cancelText, dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return {ok, cancel};
}

// OK stays unconnected, so the caller can check the input before accepting.
OkCancel AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                        const QString& cancelText) {
    const OkCancel row = AddCommandRow(dialog, layout, okText, cancelText);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

OkCancel AddKeypadCommandRow(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                             const QString& cancelText, const std::function<void()>& ok,
                             const std::function<void()>& cancel) {
    const OkCancel row = AddCommandRow(dialog, layout, okText, cancelText);
    row.cancel->setAutoDefault(false);
    QObject::connect(row.ok, &QPushButton::clicked, dialog, ok);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, cancel);
    return row;
}

// `keys` needs last + 1 slots; slot 0 is not written. The returned layout still has to be added to
// one of the caller's.
QGridLayout* Keypad(QWidget* parent, int last, const char* const* faces, QPushButton** keys,
                    const std::function<void(int)>& pressed) {
    auto* pad = new QGridLayout;
    for (int k = 1; k <= last; ++k) {
        auto* key = new QPushButton(faces[k], parent);
        key->setObjectName(QStringLiteral("Command3D%1").arg(k));
        key->setAutoDefault(false);
        keys[k] = key;
        // Each connection holds its own copy of `pressed`, so the caller's function object may be
        // a temporary.
        QObject::connect(key, &QPushButton::clicked, parent, [pressed, k] { pressed(k); });
        // Key 5 lands in row 1, column 1; key 13 in row 4, column 0.
        if (k <= 9)
            pad->addWidget(key, (k - 1) / 3, (k - 1) % 3);
        else
            pad->addWidget(key, 3 + (k - 10) / 3, (k - 10) % 3);
    }
    return pad;
}

} // namespace dialogs
