#include "optics/frmConfigScale.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace optics {

frmConfigScale::frmConfigScale(QWidget* parent) : QDialog(parent) {
    setObjectName("frmConfigScale");
    setWindowTitle(tr("Lens List"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace optics
