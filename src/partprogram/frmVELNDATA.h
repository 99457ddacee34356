#pragma once
// The taught-steps window: the part program being taught and the lines held
// while a command is part-way through its points.
#include <QWidget>

class QListWidget;

namespace partprogram {

class frmVELNDATA : public QWidget {
    Q_OBJECT
public:
    explicit frmVELNDATA(QWidget* parent = nullptr);
    QListWidget* lstRepeatItem = nullptr;
    QListWidget* lstRepeatTemp = nullptr;
};

} // namespace partprogram
