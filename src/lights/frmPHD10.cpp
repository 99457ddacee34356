#include "lights/frmPHD10.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace lights {

frmPHD10::frmPHD10(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPHD10");
    setWindowTitle(tr("Probe Head"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace lights
