#pragma once
// The marks on the camera image window: the mouse of the frozen picture
// handed to the mark editor, and the text and distance-value labels shown as
// label controls on the window, mirrored from the editor after each event.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "image/MarkMouse.h"
#include "marks/MarkEditor.h"

class QLabel;

namespace image {
class frmIMAGE;
}

namespace marks {

class MarksOnImage : public QObject, public image::MarkMouse {
    Q_OBJECT
public:
    MarksOnImage(image::frmIMAGE& window, MarkEditor& editor);
    ~MarksOnImage() override;

    void MarkMouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
    void MarkMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
    void MarkMouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
    int16_t MarkPointer() override;

    // The labels as the editor holds them, and the window redrawn.
    void Sync();
    // Pixels per length unit of the lens in use; the window's own value when
    // not given.
    std::function<double()> LensScale;

private:
    friend class MarkTextLabel;
    void Before();
    void After();
    image::frmIMAGE& w_;
    MarkEditor& e_;
    std::vector<QPointer<QLabel>> text_, dist_;
};

} // namespace marks
