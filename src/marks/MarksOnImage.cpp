/*
 * Passes mouse events on the image window and on the text labels to the mark editor, then shows
 * the editor's state on the window again. An event runs between Before, which copies the scale and
 * mark type into the editor, and After, which copies the mark type back and calls Sync. Sync
 * mirrors the editor's records into label controls, where record i and control i belong together.
 * Text labels hand their own mouse events on, while distance labels let them fall through to the
 * window. The editor also calls back here to measure a label and to report where a press took
 * place.
 */
#include "marks/MarksOnImage.h"

#include "image/frmIMAGE.h"
#include "platform/basic/Basic.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace marks {

namespace {

// A press or release brings one button, a move brings the set of held buttons. With left and right
// both held, left wins and the result is 1; a middle button alone gives 0.
int16_t ButtonOf(Qt::MouseButtons b) {
    if (b & Qt::LeftButton) return 1;
    if (b & Qt::RightButton) return 2;
    return 0;
}

QFont FontOf(const TextLabel& l) {
    QFont f(QString::fromStdString(l.FontName));
    // Sizes at or beyond either limit fall back to 9 points, so 0 and 500 both give 9; a NaN fails
    // the comparisons and gives 9 as well.
    f.setPointSizeF(l.FontSize > 0 && l.FontSize < 500 ? l.FontSize : 9);
    f.setBold(l.FontBold);
    f.setItalic(l.FontItalic);
    return f;
}

void Colour(QLabel& label, int32_t colour) {
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(RgbOf(colour)));
    label.setPalette(p);
}

// The label's look from the record; its size (auto-size) back into it.
void Apply(QLabel& label, TextLabel& l) {
    label.setFont(FontOf(l));
    label.setText(QString::fromStdString(l.Caption));
    label.setFrameStyle(l.BorderStyle == 1 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    label.setLineWidth(1);
    Colour(label, l.ForeColor);
    // The size follows from font, text and frame, so this must stay after they are set; the result
    // goes into the record, from which the editor knows how much room the label takes.
    label.adjustSize();
    l.Width = static_cast<float>(label.width());
    l.Height = static_cast<float>(label.height());
}

} // namespace

// A text mark's label: its mouse goes to the editor with the point in
// picture pixels.
class MarkTextLabel : public QLabel {
public:
    MarkTextLabel(MarksOnImage& owner, int index, QWidget* parent)
        : QLabel(parent), owner_(owner), index_(index) {
        // The index counts from 1, as Sync passes i + 1: the label in text_[0] is MarkLabel_1 and
        // reports itself to the editor as 1.
        setObjectName(QStringLiteral("MarkLabel_%1").arg(index));
        // Without tracking, Qt sends moves only while a button is held, and the editor would not
        // hear of the mouse passing over a label.
        setMouseTracking(true);
        setAutoFillBackground(false);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        Forward(&MarkEditor::MarkLabel_MouseDown, e->button(), e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        Forward(&MarkEditor::MarkLabel_MouseMove, e->buttons(), e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Forward(&MarkEditor::MarkLabel_MouseUp, e->button(), e);
    }
    // Qt sends a double click in place of the second press, so it is forwarded as a press;
    // otherwise the editor would get a release with no press before it.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

private:
    using Handler = void (MarkEditor::*)(int, int16_t, int16_t, float, float);
    // The editor's handler with the buttons and the point in the picture.
    void Forward(Handler handler, Qt::MouseButtons buttons, QMouseEvent* e) {
        // The event's position counts from the label's corner, the editor's from the picture's. A
        // label at (40, 30) clicked at (5, 2) gives (45, 32).
        const QPointF at = QPointF(pos()) + e->position();
        owner_.Before();
        (owner_.e_.*handler)(index_, ButtonOf(buttons), 0, float(at.x()), float(at.y()));
        owner_.After();
    }
    MarksOnImage& owner_;
    int index_;
};

MarksOnImage::MarksOnImage(image::frmIMAGE& window, MarkEditor& editor) : w_(window), e_(editor) {
    // Measures on a label of its own, before any control exists for the record. It uses the same
    // Apply as Sync, so the measured size follows the same rules as the shown one.
    e_.MeasureLabel = [](TextLabel& l) {
        QLabel scratch;
        Apply(scratch, l);
    };
    e_.Pressed = [this](int16_t, float x, float y) {
        const auto whole = [](float v) {
            // Clamped before the cast, because converting a number outside the int16_t range is
            // undefined; 40000 becomes 32767.
            return static_cast<int16_t>(
                platform::basic::RoundHalfEven(std::clamp<double>(v, -32768, 32767)));
        };
        w_.PressPtX = whole(x);
        w_.PressPtY = whole(y);
    };
}

MarksOnImage::~MarksOnImage() = default;

void MarksOnImage::Before() {
    // Fetched anew at each event, so a change of lens counts from the next event on.
    e_.ScaleLength = LensScale ? LensScale() : w_.ScaleLength;
    e_.MarkType = w_.MarkType;
}

void MarksOnImage::After() {
    w_.MarkType = e_.MarkType;
    // Sync comes before the cursor loop, so a label made during this event gets its cursor too.
    // The cursor is read after ApplyPointer, so the labels show what that call left on the window.
    Sync();
    w_.ApplyPointer();
    for (const QPointer<QLabel>& l : text_)
        if (l) l->setCursor(w_.cursor());
}

void MarksOnImage::MarkMouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    Before();
    e_.MarkMouseDown(Button, Shift, X, Y);
    After();
}

void MarksOnImage::MarkMouseMove(int16_t Button, int16_t Shift, float X, float Y) {
    Before();
    e_.MarkMouseMove(Button, Shift, X, Y);
    After();
}

void MarksOnImage::MarkMouseUp(int16_t Button, int16_t Shift, float X, float Y) {
    Before();
    e_.MarkMouseUp(Button, Shift, X, Y);
    After();
}

int16_t MarksOnImage::MarkPointer() {
    // Where nothing of the selected mark lies under the mouse, the mark
    // kind's own pointer shows.
    const int16_t p = e_.ScreenPointer;
    // With ScreenPointer 0 and WindowPointer 2 the result is 2; with ScreenPointer 5 it stays 5;
    // with WindowPointer 0 the editor's own pointer is returned, be it 0 or 1.
    return (p == 0 || p == 1) && e_.WindowPointer != 0 ? e_.WindowPointer : p;
}

void MarksOnImage::Sync() {
    for (size_t i = 0; i < e_.MarkLabel.size(); ++i) {
        // As i grows by one each time, one new entry per pass is enough. The window is the label's
        // parent and deletes it; the QPointer then reads null and the entry is skipped below.
        if (text_.size() <= i) text_.push_back(new MarkTextLabel(*this, int(i + 1), &w_));
        QLabel* label = text_[i];
        if (!label) continue;
        TextLabel& l = e_.MarkLabel[i];
        Apply(*label, l);
        label->move(int(std::lround(l.Left)), int(std::lround(l.Top)));
        label->setEnabled(l.Enabled);
        label->setVisible(l.Visible);
    }
    for (size_t i = 0; i < e_.labeldis.size(); ++i) {
        const DistLabel& l = e_.labeldis[i];
        // The empty entry keeps the positions in step with labeldis even while a record is not
        // loaded; the control is made at the first pass that finds it loaded.
        if (dist_.size() <= i) dist_.push_back(nullptr);
        if (!l.Loaded) continue;
        if (!dist_[i]) {
            auto* label = new QLabel(&w_);
            label->setObjectName(QStringLiteral("labeldis_%1").arg(i + 1));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            dist_[i] = label;
        }
        QLabel* label = dist_[i];
        label->setText(QString::fromStdString(l.Caption));
        Colour(*label, l.ForeColor);
        label->adjustSize();
        label->move(int(std::lround(l.Left)), int(std::lround(l.Top)));
        label->setEnabled(l.Enabled);
        label->setVisible(l.Visible);
    }
    w_.update();
}

} // namespace marks
