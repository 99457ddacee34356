#pragma once
// The camera image window: the picture of the stage under the camera with the
// reticle (cross lines or circle) over it.
#include <QWidget>
#include <cstdint>

namespace image {

class frmIMAGE : public QWidget {
    Q_OBJECT
public:
    explicit frmIMAGE(QWidget* parent = nullptr);

    int16_t GrabCard = 0;       // capture source; -1 a still picture
    int16_t MeasyType = 0;      // image measuring mode
    int16_t num_group_SP = 0;   // edge-point groups collected by the automatic tools
    int16_t RepeatStopFlag = 0; // set by the run panel's stop sequence

    // Reticle: circle diameter in pixels, cross-line positions.
    void SetCircleReticle(int16_t diameter);
    void ShowCrossLines();
    void PlaceCrossLines(int16_t x, int16_t y);
    int16_t CircleDiameter() const { return circle_; }
    QPoint CrossCentre() const { return cross_; }
    bool CrossLinesVisible() const { return linesVisible_; }

    QSize sizeHint() const override { return {640, 480}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int16_t circle_ = 20;
    QPoint cross_{320, 240};
    bool linesVisible_ = true;
    bool circleShown_ = false;
};

} // namespace image
