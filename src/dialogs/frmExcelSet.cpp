#include "dialogs/frmExcelSet.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace dialogs {

frmExcelSet::frmExcelSet(QWidget* parent) : QDialog(parent) {
    setObjectName("frmExcelSet");
    setWindowTitle(tr("Spreadsheet Output"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace dialogs
