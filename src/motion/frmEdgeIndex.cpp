/*
 * Shows the Index Search dialog, which holds just a Close button; its rejected signal runs
 * reject(), so the dialog ends as rejected.
 */
#include "motion/frmEdgeIndex.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace motion {

frmEdgeIndex::frmEdgeIndex(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEdgeIndex");
    setWindowTitle(tr("Index Search"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace motion
