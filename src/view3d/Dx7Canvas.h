#pragma once
// The three-dimensional view of the measured elements.
#include <QWidget>

namespace view3d {

class Dx7Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Dx7Canvas(QWidget* parent = nullptr);
    // Starts a new drawing: an empty view.
    void NewGraph();
    bool DrawingOpen = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace view3d
