#include "measuring/frmVEDUMMY.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "kernel/ElemRecord.h"

namespace measuring {

frmVEDUMMY::frmVEDUMMY(counters::CounterContext& ctx, kernel::ElemRecord& slot,
                       const kernel::ElemRecord& touch, float backOff, int intervalMs,
                       QWidget* parent)
    : QDialog(parent), ctx_(ctx), slot_(slot), tx_(touch.V1), ty_(touch.V2), tz_(touch.V3),
      backOff_(backOff) {
    setObjectName("frmVEDUMMY");
    setWindowTitle(QString::fromStdString(ctx.appTitle));
    // Modal to the main window only: the simulator window stays in reach.
    setWindowModality(Qt::WindowModal);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(tr("Move the probe away from the part."), this));
    auto* row = new QHBoxLayout;
    Command3D2 = new QPushButton(tr("Take"), this);
    Command3D2->setObjectName("Command3D2");
    Command3D1 = new QPushButton(tr("Cancel"), this);
    Command3D1->setObjectName("Command3D1");
    row->addWidget(Command3D2);
    row->addWidget(Command3D1);
    box->addLayout(row);
    connect(Command3D1, &QPushButton::clicked, this, [this] { Command3D1_Click(); });
    connect(Command3D2, &QPushButton::clicked, this, [this] { Command3D2_Click(); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(intervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Poll(); });
    ctx_.cs.DummyActive = -1;
    Timer1->start();
}

frmVEDUMMY::~frmVEDUMMY() {
    ctx_.cs.DummyActive = 0;
}

void frmVEDUMMY::Take() {
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(ctx_, x, y, z, 0, 0);
    slot_.V1 = x - ctx_.cs.PosiOffsetX;
    slot_.V2 = y - ctx_.cs.PosiOffsetY;
    slot_.V3 = z - ctx_.cs.PosiOffsetZ;
    ctx_.cs.ProbeTouched = false;
    Timer1->stop();
    ctx_.cs.DummyActive = 0;
    accept();
}

bool frmVEDUMMY::Poll() {
    float x = 0, y = 0, z = 0;
    counters::GetScalePosi(ctx_, x, y, z, 0, 0);
    const double dx = static_cast<double>(x - ctx_.cs.PosiOffsetX) - tx_;
    const double dy = static_cast<double>(y - ctx_.cs.PosiOffsetY) - ty_;
    const double dz = static_cast<double>(z - ctx_.cs.PosiOffsetZ) - tz_;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= backOff_) return false;
    Take();
    return true;
}

void frmVEDUMMY::Command3D1_Click() {
    slot_.V1 = slot_.V2 = slot_.V3 = 0;
    Timer1->stop();
    ctx_.cs.DummyActive = 0;
    reject();
}

void frmVEDUMMY::Command3D2_Click() {
    Take();
}

} // namespace measuring
