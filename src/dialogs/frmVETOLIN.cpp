#include "dialogs/frmVETOLIN.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dialogs {

bool TolDialogOk(kernel::TolDialogState& st, const kernel::ToleranceSettings& settings) {
    return kernel::JudgeTolerance(st, settings);
}

frmVETOLIN::frmVETOLIN(kernel::TolDialogState& state, kernel::ToleranceSettings settings,
                       QWidget* parent)
    : QDialog(parent), state_(state), settings_(std::move(settings)) {
    setObjectName("frmVETOLIN");
    auto* form = new QFormLayout(this);
    pnl3dMeasuName = new QLabel(QString::fromStdString(state_.pnl3dMeasuName), this);
    txtMeasuValue = new QLabel(QString::fromStdString(state_.txtMeasuValue), this);
    txtNominal = new QLineEdit(QString::fromStdString(state_.txtNominal), this);
    UpperTol = new QLineEdit(QString::fromStdString(state_.UpperTol), this);
    LowerTol = new QLineEdit(QString::fromStdString(state_.LowerTol), this);
    txtNominal->setObjectName("txtNominal");
    UpperTol->setObjectName("UpperTol");
    LowerTol->setObjectName("LowerTol");
    // An item with only a maximum shows the marker instead of an upper deviation.
    UpperTol->setReadOnly(state_.UpperTol == kernel::kOneSidedMarker);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    form->addRow(pnl3dMeasuName, txtMeasuValue);
    form->addRow("N", txtNominal);
    form->addRow("+", UpperTol);
    form->addRow("-", LowerTol);
    form->addRow(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmVETOLIN::Ok);
}

void frmVETOLIN::Ok() {
    state_.txtNominal = txtNominal->text().toStdString();
    state_.UpperTol = UpperTol->text().toStdString();
    state_.LowerTol = LowerTol->text().toStdString();
    TolDialogOk(state_, settings_);
    accept();
}

} // namespace dialogs
