/*
 * Builds a right-aligned row of two buttons owned by the dialog; the caller must add the row to a
 * layout and connect the clicks itself.
 */
#include "marks/MarkButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace marks {

OkCancelRow AddOkCancel(QWidget* dialog, const QString& okText, const QString& cancelText,
                        const char* cancelName) {
    OkCancelRow r{new QPushButton(okText, dialog), new QPushButton(cancelText, dialog),
                  new QHBoxLayout};
    r.ok->setObjectName("cmdOK");
    r.cancel->setObjectName(cancelName);
    r.row->addStretch();
    r.row->addWidget(r.ok);
    r.row->addWidget(r.cancel);
    return r;
}

} // namespace marks
