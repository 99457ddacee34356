/*
 * Offers two exclusive layout choices and keeps the answer in two caller-owned flags held by
 * reference: read when the dialog is built, written on OK, so both must outlive it.
 */
#include "dialogs/frmExcelSet.h"
#include "dialogs/ButtonRow.h"
#include "platform/forms/NamedControls.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dialogs {

frmExcelSet::frmExcelSet(int16_t& excelByRow, int16_t& excelByColumn, QWidget* parent)
    : QDialog(parent), byRow_(excelByRow), byColumn_(excelByColumn) {
    setObjectName("frmExcelSet");
    setWindowTitle("Excel Set");
    auto* layout = new QVBoxLayout(this);
    auto* frame = platform::forms::Named<QGroupBox>("Frame1", "Excel Set", this);
    auto* options = new QVBoxLayout(frame);
    optExcelColumn = platform::forms::Named<QRadioButton>("optExcelColumn", "Column", frame);
    optExcelRow = platform::forms::Named<QRadioButton>("optExcelRow", "Row", frame);
    options->addWidget(optExcelColumn);
    options->addWidget(optExcelRow);
    layout->addWidget(frame);
    const OkCancel row = AddOkCancelRow(this, layout, "OK", "Cancel");
    Command1 = row.ok;
    Command2 = row.cancel;
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Form_Load();
}

// Column goes with byRow_ and Row with byColumn_. With both flags set the later Row check wins, as
// the buttons exclude each other.
void frmExcelSet::Form_Load() {
    optExcelColumn->setChecked(byRow_ != 0);
    optExcelRow->setChecked(byColumn_ != 0);
    if (byRow_ == 0 && byColumn_ == 0) optExcelColumn->setChecked(true);
}

// One button is checked, so one flag becomes -1 and the other 0, whatever nonzero value came in.
void frmExcelSet::Command1_Click() {
    byRow_ = optExcelColumn->isChecked() ? -1 : 0;
    byColumn_ = optExcelRow->isChecked() ? -1 : 0;
    accept();
}

} // namespace dialogs
