#include "config/frmVESYSST.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace config {

frmVESYSST::frmVESYSST(QWidget* parent) : QDialog(parent) {
    setObjectName("frmVESYSST");
    setWindowTitle(tr("System Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace config
