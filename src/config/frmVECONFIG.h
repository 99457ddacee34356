#pragma once
#include <QDialog>

namespace config {

// Configuration.
class frmVECONFIG : public QDialog {
    Q_OBJECT
public:
    explicit frmVECONFIG(QWidget* parent = nullptr);
};

} // namespace config
