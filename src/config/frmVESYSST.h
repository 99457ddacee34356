#pragma once
#include <QDialog>

namespace config {

// System Settings.
class frmVESYSST : public QDialog {
    Q_OBJECT
public:
    explicit frmVESYSST(QWidget* parent = nullptr);
};

} // namespace config
