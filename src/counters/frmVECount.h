#pragma once
// The small counter panel: three large axis displays and a zero button per
// axis. The polling tick keeps its displays current, also while hidden.
#include <QDialog>

class QLabel;
class QPushButton;

namespace counters {

struct CounterContext;

class frmVECount : public QDialog {
    Q_OBJECT
public:
    explicit frmVECount(CounterContext& ctx, QWidget* parent = nullptr);
    void Form_Load();

    QLabel *pnl3DX, *pnl3DY, *pnl3DZ;
    QPushButton *cmdX, *Command3D2, *Command3D3, *Command3D4;

private:
    CounterContext& ctx_;
};

} // namespace counters
