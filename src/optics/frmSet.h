#pragma once
#include <QDialog>

class QGroupBox;

namespace optics {

// Edge-detection settings; its offset frame shows only when edge offsets are in use.
class frmSet : public QDialog {
    Q_OBJECT
public:
    explicit frmSet(QWidget* parent = nullptr);
    QGroupBox* fraOffset = nullptr;
};

} // namespace optics
