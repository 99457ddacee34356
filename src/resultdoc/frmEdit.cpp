#include "resultdoc/frmEdit.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace resultdoc {

frmEdit::frmEdit(QWidget* parent) : QWidget(parent) {
    setObjectName("frmEdit");
    setWindowTitle(tr("Result Document"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QTextEdit(this);
    text_->setObjectName("txtResult");
    text_->setReadOnly(true);
    layout->addWidget(text_);
}

void frmEdit::ChangeINTolOFF() {
    ResultViewType = 1;
}

void frmEdit::ChangeInTolON() {
    ResultViewType = 3;
}

frmRESULT::frmRESULT(QWidget* parent) : QWidget(parent) {
    setObjectName("frmRESULT");
    setWindowTitle(tr("Result"));
}

} // namespace resultdoc
