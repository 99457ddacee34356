#include "partprogram/frmVELNDATA.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace partprogram {

frmVELNDATA::frmVELNDATA(QWidget* parent) : QWidget(parent) {
    setObjectName("frmVELNDATA");
    setWindowTitle(tr("Taught Steps"));
    auto* layout = new QVBoxLayout(this);
    lstRepeatItem = new QListWidget(this);
    lstRepeatItem->setObjectName("lstRepeatItem");
    lstRepeatTemp = new QListWidget(this);
    lstRepeatTemp->setObjectName("lstRepeatTemp");
    lstRepeatTemp->hide();
    layout->addWidget(lstRepeatItem);
}

} // namespace partprogram
