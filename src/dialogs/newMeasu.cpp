/*
 * Judges the position of a measured point against a tolerance circle and shows the verdict as text
 * and as a marker in a small picture. Each edit runs Judge, which stores the boxes in the shared
 * state, computes a new judgement and refreshes the result and the picture. The picture keeps
 * references to the dialog's own judgement, so it needs a repaint but no new data. OK closes when
 * all the numbers read, whatever the verdict; OK and Cancel both leave the box texts in the state
 * and differ in NewMeasuOK.
 */
#include "dialogs/newMeasu.h"

#include "dialogs/ButtonRow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace dialogs {

namespace pb = platform::basic;

namespace {

// The tolerance circle, its two axis lines, the centre mark and the marker of
// the measured position.
class TolPicture : public QWidget {
public:
    // Keeps references, so both objects must outlive the painting; the dialog passes its own
    // members. The extra 12 pixels leave 6 on each side of the axis lines: a half line of 50 gives
    // a width of 112. A marker at the very end of a line, 2.5 pixels to each side, still fits.
    TolPicture(const PositionPicture& pic, const PositionJudgement& judged, QWidget* parent)
        : QWidget(parent), pic_(pic), judged_(judged) {
        setObjectName("Picture");
        setFixedSize(static_cast<int>(2 * pic.HalfLine1) + 12,
                     static_cast<int>(2 * pic.HalfLine2) + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        p.setPen(Qt::gray);
        p.drawLine(QPointF(c.x() - pic_.HalfLine1, c.y()), QPointF(c.x() + pic_.HalfLine1, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - pic_.HalfLine2), QPointF(c.x(), c.y() + pic_.HalfLine2));
        p.setPen(Qt::black);
        // TolCircleSize is the diameter in pixels.
        const double r = pic_.TolCircleSize / 2.0;
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, 1.5, 1.5); // centre mark
        if (judged_.MarkerShown) {
            const QColor colour = judged_.Inside ? QColor(0, 0, 255) : QColor(255, 0, 0);
            // Widget coordinates grow downwards, so the vertical offset is subtracted to make a
            // positive one point up.
            const QPointF m(c.x() + judged_.MarkOffsetX, c.y() - judged_.MarkOffsetY);
            p.fillRect(QRectF(m.x() - 2.5, m.y() - 2.5, 5, 5), colour);
        }
    }

private:
    const PositionPicture& pic_;
    const PositionJudgement& judged_;
};

} // namespace

PositionJudgement JudgePosition(const report::NominalPosDialog& dlg, const PositionPicture& pic) {
    PositionJudgement j;
    auto read = [](const std::string& text) {
        return pb::ValCheckedFloat(text, pb::kCoordinateRange);
    };
    const auto Ni = read(dlg.txtNominali), Mi = read(dlg.txtMeasuValuei),
               Nj = read(dlg.txtNominalj), Mj = read(dlg.txtMeasuValuej), T = read(dlg.UpperTol);
    // One text that does not read stops the judgement before any arithmetic.
    if (!Ni || !Mi || !Nj || !Mj || !T) {
        j.Readable = false;
        return j;
    }
    const float ni = *Ni, mi = *Mi, nj = *Nj, mj = *Mj;
    // The deviation is doubled to compare it with a diameter. Nominal 10 and 20, measured 10.03
    // and 20.04: the distance is 0.05, so d is about 0.1, and a tolerance of 0.2 gives OK. A d
    // equal to the tolerance is NG, and the sign of a typed tolerance does not matter.
    const float d = 2.0f * std::sqrt((mi - ni) * (mi - ni) + (mj - nj) * (mj - nj));
    const float typed = *T;
    const float t = std::fabs(typed);
    j.Inside = t > d;
    j.Result = j.Inside ? "OK" : "NG";
    // Guards the division. The scale maps the tolerance to the circle's diameter: in the example
    // above, with a circle of 100 pixels, the offsets are about 15 and 20 pixels long, 25 from the
    // centre where the circle has its radius at 50.
    if (typed != 0) {
        j.MarkOffsetX = (ni - mi) / t * pic.TolCircleSize;
        j.MarkOffsetY = (nj - mj) / t * pic.TolCircleSize;
        j.MarkerShown =
            std::fabs(j.MarkOffsetX) <= pic.HalfLine1 && std::fabs(j.MarkOffsetY) <= pic.HalfLine2;
    }
    // Without a tolerance there is no verdict to show, so the text is emptied even though the
    // comparison has run.
    if (dlg.UpperTol.empty()) j.Result.clear();
    return j;
}

newMeasu::newMeasu(report::NominalPosDialog& state, MessageText msg, QWidget* parent,
                   platform::UserPrompt* prompt)
    : QDialog(parent), state_(state) {
    setObjectName("newMeasu");
    const DialogHooks hooks{std::move(msg), prompt};
    auto m = [&hooks](int16_t n) { return hooks.Text(n); };
    setWindowTitle(m(864));
    auto* outer = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    auto caption = [this](const QString& text) { return SunkenPanel(this, nullptr, text); };
    auto box = [&](const char* name, const std::string& text) {
        return platform::forms::Named<QLineEdit>(name, Q(text), this);
    };
    txtNominali = box("txtNominali", state_.txtNominali);
    txtNominalj = box("txtNominalj", state_.txtNominalj);
    txtMeasuValuei = box("txtMeasuValuei", state_.txtMeasuValuei);
    txtMeasuValuej = box("txtMeasuValuej", state_.txtMeasuValuej);
    UpperTol = box("UpperTol", state_.UpperTol);
    txtResult = box("txtResult", state_.txtResult);
    txtResult->setReadOnly(true);
    grid->addWidget(caption(m(884)), 0, 1);
    grid->addWidget(caption(m(336)), 0, 2);
    grid->addWidget(caption("I"), 1, 0);
    grid->addWidget(txtNominali, 1, 1);
    grid->addWidget(txtMeasuValuei, 1, 2);
    grid->addWidget(caption("J"), 2, 0);
    grid->addWidget(txtNominalj, 2, 1);
    grid->addWidget(txtMeasuValuej, 2, 2);
    grid->addWidget(caption("D"), 3, 0);
    grid->addWidget(caption(m(885)), 3, 1);
    grid->addWidget(UpperTol, 3, 2);
    grid->addWidget(caption("H"), 4, 0);
    grid->addWidget(caption(m(899)), 4, 1);
    grid->addWidget(txtResult, 4, 2);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    const OkCancel row = AddCommandRow(this, left, m(10), m(11));
    Command1 = row.ok;
    Command2 = row.cancel;
    // Keeps Enter from pressing Cancel when that button has the focus.
    Command2->setAutoDefault(false);
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    Picture = new TolPicture(pic_, judged_, this);
    Label2 = platform::forms::Named<QLabel>("Label2", "?", this);
    Label2->setAlignment(Qt::AlignCenter);
    right->addWidget(Picture);
    right->addWidget(Label2);
    outer->addLayout(right);

    // Connected after the boxes have their first texts, so filling them does not start a judgement
    // before the picture and Label2 exist. The result box is left out because Judge writes it.
    for (QLineEdit* e : {txtNominali, txtNominalj, txtMeasuValuei, txtMeasuValuej, UpperTol})
        connect(e, &QLineEdit::textChanged, this, [this] { Judge(); });
    // The hooks are captured by copy, since the local object is gone once the constructor returns.
    connect(Command1, &QPushButton::clicked, this, [this, hooks] {
        Store();
        if (!judged_.Readable) {
            // "Please enter a number." and the box that does not read selected.
            hooks.Refuse(364);
            // The boxes are tried with the same range as in the judgement, and the first one that
            // fails is selected for retyping.
            for (QLineEdit* e :
                 {txtNominali, txtNominalj, txtMeasuValuei, txtMeasuValuej, UpperTol})
                if (!pb::ValChecked(e->text().toStdString(), pb::kCoordinateRange)) {
                    e->setFocus();
                    e->selectAll();
                    break;
                }
            return;
        }
        state_.NewMeasuOK = -1;
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    // The first judgement, for the texts the state came with.
    Judge();
}

// Leaves out the result text, which Judge writes to the state itself.
void newMeasu::Store() {
    state_.txtNominali = txtNominali->text().toStdString();
    state_.txtNominalj = txtNominalj->text().toStdString();
    state_.txtMeasuValuei = txtMeasuValuei->text().toStdString();
    state_.txtMeasuValuej = txtMeasuValuej->text().toStdString();
    state_.UpperTol = UpperTol->text().toStdString();
}

void newMeasu::Judge() {
    Store();
    judged_ = JudgePosition(state_, pic_);
    state_.txtResult = judged_.Result;
    txtResult->setText(Q(judged_.Result));
    QPalette pal = txtResult->palette();
    pal.setColor(QPalette::Text, judged_.Inside ? QColor(0, 0, 255) : QColor(255, 0, 0));
    txtResult->setPalette(pal);
    // The "?" takes over whenever the marker is not drawn, for example when the point lies beyond
    // the axis lines.
    Label2->setVisible(!judged_.MarkerShown);
    Picture->update();
}

// Escape arrives here as well as the Cancel button, since QDialog calls this virtual method for
// it.
void newMeasu::reject() {
    // Cancel: the report still reads the boxes, but writes no H lines.
    Store();
    state_.NewMeasuOK = 0;
    QDialog::reject();
}

} // namespace dialogs
