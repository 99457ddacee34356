#pragma once
#include <QDialog>

namespace lights {

// Probe Head.
class frmPHD10 : public QDialog {
    Q_OBJECT
public:
    explicit frmPHD10(QWidget* parent = nullptr);
};

} // namespace lights
