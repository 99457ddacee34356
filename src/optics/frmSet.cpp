#include "optics/frmSet.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace optics {

frmSet::frmSet(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSet");
    setWindowTitle(tr("Edge Detection"));
    auto* layout = new QVBoxLayout(this);
    fraOffset = new QGroupBox(tr("Offset"), this);
    fraOffset->setObjectName("fraOffset");
    layout->addWidget(fraOffset);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace optics
