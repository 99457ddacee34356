#pragma once
#include <QDialog>

namespace optics {

// Lens List.
class frmConfigScale : public QDialog {
    Q_OBJECT
public:
    explicit frmConfigScale(QWidget* parent = nullptr);
};

} // namespace optics
