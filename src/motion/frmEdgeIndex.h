#pragma once
#include <QDialog>

namespace motion {

// Index Search.
class frmEdgeIndex : public QDialog {
    Q_OBJECT
public:
    explicit frmEdgeIndex(QWidget* parent = nullptr);
};

} // namespace motion
