#pragma once
// The quick panel: jog, speed, zoom and program buttons at hand.
#include <QWidget>
#include <map>

class QPushButton;

namespace quickpanel {

class frmVEQUICK : public QWidget {
    Q_OBJECT
public:
    explicit frmVEQUICK(QWidget* parent = nullptr);
    // A button of the program-button array by index; null when it has none.
    QPushButton* cmdRepeat(int index) const;

private:
    std::map<int, QPushButton*> buttons_;
};

} // namespace quickpanel
