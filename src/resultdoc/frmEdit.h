#pragma once
// The result document: the measurement results as text, in one of three
// layouts (1 tolerance off, 2 simple, 3 tolerance on).
#include <QWidget>
#include <cstdint>

class QTextEdit;

namespace resultdoc {

class frmEdit : public QWidget {
    Q_OBJECT
public:
    explicit frmEdit(QWidget* parent = nullptr);

    int16_t ResultViewType = 1;
    void ChangeINTolOFF();
    void ChangeInTolON();

private:
    QTextEdit* text_ = nullptr;
};

// The result display window, hidden at start.
class frmRESULT : public QWidget {
    Q_OBJECT
public:
    explicit frmRESULT(QWidget* parent = nullptr);
};

} // namespace resultdoc
