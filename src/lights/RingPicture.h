#pragma once
// The ring light's pictures: 1..16 the ring from above with its lit
// segments (see RingSegments.h), 17 the lit plate; drawn, not loaded.
#include <QPixmap>
#include <QWidget>
#include <functional>

struct RingPictureReach;

namespace lights {

QPixmap RingLightPicture(int index);

// The ring picture control: shows one picture stretched to its size and
// reports presses in twips of a 1200 x 1200 picture.
class RingPicture : public QWidget {
    Q_OBJECT
public:
    explicit RingPicture(QWidget* parent = nullptr);
    void SetPicture(int index);
    std::function<void(double x, double y)> MouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // The tests read the picture shown through tests/support/RingPictureReach.h.
    friend struct ::RingPictureReach;

    int picture_ = 16;
};

} // namespace lights
