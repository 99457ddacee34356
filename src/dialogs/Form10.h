#pragma once
#include <QDialog>
#include <cstdint>

class QLineEdit;

namespace dialogs {

// The number keypad. With NoInputMode 1 it sets the measurement number.
class Form10 : public QDialog {
    Q_OBJECT
public:
    explicit Form10(QWidget* parent = nullptr);
    int16_t NoInputMode = 0;
    QLineEdit* Text1 = nullptr;
};

} // namespace dialogs
