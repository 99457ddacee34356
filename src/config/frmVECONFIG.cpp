#include "config/frmVECONFIG.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace config {

frmVECONFIG::frmVECONFIG(QWidget* parent) : QDialog(parent) {
    setObjectName("frmVECONFIG");
    setWindowTitle(tr("Configuration"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace config
