/*
 * Holds a dialog that waits for the axes of a counter box to deliver, and a plot of a velocity
 * over time. In the dialog, Form_Load marks the axes as waiting and starts a 50 ms timer; each
 * tick reads the position, clears the flag of an axis that answered, passes the texts to the
 * counter window and sets OK from the flags. A cleared flag stays cleared until the next
 * Form_Load. The plot's timer fetches the velocity and asks for a repaint, and the paint itself
 * records the sample.
 */
#include "counters/frmUset.h"

#include "counters/internal/SerialReaders.h"

#include "counters/CounterContext.h"
#include "counters/PollingTick.h"
#include "counters/PositionReader.h"
#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <limits>

namespace counters {
namespace b = platform::basic;

// Builds the controls only. Form_Load must follow, because it disables OK and starts the poll.
frmUset::frmUset(CounterContext& ctx, CounterDisplay* counterWindow, QWidget* parent)
    : QDialog(parent), ctx_(ctx), counter_(counterWindow) {
    setWindowTitle("U Card Situation");
    auto* g = new QGridLayout(this);
    QCheckBox** checks[3] = {&chkX, &chkY, &chkZ};
    QLabel** disp[3] = {&DispX_Axis, &DispY_Axis, &DispZ_Axis};
    for (int i = 0; i < 3; ++i) {
        *checks[i] = new QCheckBox(QString("XYZ"[i]), this);
        *disp[i] = new QLabel(this);
        (*disp[i])->setFont(QFont("Arial", 14));
        (*disp[i])->setMinimumWidth(200);
        g->addWidget(*checks[i], i, 0);
        g->addWidget(*disp[i], i, 1);
    }
    cmdOK = new QPushButton("&OK", this);
    cmdAbort = new QPushButton("&Abort", this);
    g->addWidget(cmdOK, 3, 0);
    g->addWidget(cmdAbort, 3, 1);
    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &frmUset::Timer1_Timer);
    connect(cmdOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(cmdAbort, &QPushButton::clicked, this, [this] {
        ctx_.cs.Comm1.Close();
        reject();
    });
}

void frmUset::Form_Load() {
    const int16_t captions[3] = {1056, 1057, 1058};
    QCheckBox* checks[3] = {chkX, chkY, chkZ};
    QLabel* disp[3] = {DispX_Axis, DispY_Axis, DispZ_Axis};
    // A point size a font can take (the catalogue is a file like any other).
    const double size = b::ValOr(ctx_.Msg(888), 0, {0, 1000});
    for (int i = 0; i < 3; ++i) {
        checks[i]->setText(QString::fromStdString(ctx_.Msg(captions[i])));
        // A font needs a point size above 0, so a size of 0 leaves the font as it is.
        if (size > 0) {
            QFont f = checks[i]->font();
            f.setPointSizeF(size);
            checks[i]->setFont(f);
        }
        checks[i]->setChecked(false);
        disp[i]->setText(QString::fromStdString(ctx_.Msg(1059)));
        waiting_[i] = true;
    }
    Timer1->start(50);
    cmdOK->setEnabled(false);
    // With two axes Z is left out here, in the poll and in the test for OK.
    if (ctx_.cs.NumAxis == 2) chkZ->setEnabled(false);
}

void frmUset::Timer1_Timer() {
    CounterState& cs = ctx_.cs;
    if (cs.Comm1.PortOpen) {
        // An axis has delivered once the reader hands back a value for it.
        const float none = std::numeric_limits<float>::quiet_NaN();
        // NaN goes in as the previous value, so an axis still NaN in the result brought nothing; a
        // start of 0 would look like a real reading of 0.
        const Reading r = ReadPosition(ctx_, {none, none, none});
        const float v[3] = {r.at.x, r.at.y, r.at.z};
        const std::string fmt = b::Trim(cs.DecimalFmt);
        QCheckBox* checks[3] = {chkX, chkY, chkZ};
        QLabel* disp[3] = {DispX_Axis, DispY_Axis, DispZ_Axis};
        for (int i = 0; i < 3; ++i) {
            if (i == 2 && cs.NumAxis == 2) {
                chkZ->setEnabled(false);
                continue;
            }
            // A serial box has delivered once one of its records was decoded.
            const bool delivered = !internal::IsSerialReaderLetter(ctx_) || cs.BoxRecordCount > 0;
            // A failed or empty read changes nothing, so an axis that has delivered goes on
            // showing its last good value.
            if (!std::isnan(v[i]) && !r.failed && delivered) {
                last_[i] = v[i];
                waiting_[i] = false;
            }
            if (waiting_[i]) {
                if (i < 2) disp[i]->setText(QString::fromStdString(ctx_.Msg(1059)));
                checks[i]->setChecked(false);
                continue;
            }
            shown_[i] = b::Format(last_[i], fmt);
            disp[i]->setText(QString::fromStdString(shown_[i]));
            checks[i]->setChecked(true);
        }
        // The counter window is served as soon as one axis has delivered. An axis still waiting
        // passes its last formatted text, which is empty at first.
        if (counter_ && (!waiting_[0] || !waiting_[1] || !waiting_[2]))
            counter_->ShowAxes(shown_[0], shown_[1], shown_[2]);
    }
    // Stands outside the port test, so OK follows the flags with the port closed too. With another
    // number of axes OK stays as Form_Load left it, disabled.
    if (cs.NumAxis == 2)
        cmdOK->setEnabled(!waiting_[0] && !waiting_[1]);
    else if (cs.NumAxis == 3)
        cmdOK->setEnabled(!waiting_[0] && !waiting_[1] && !waiting_[2]);
}

// The clock must count seconds from the same origin as startSeconds. Without a velocity function
// no timer is made, and the owner sets PlotVelocityY and triggers the repaints.
frmFunctionPlot::frmFunctionPlot(double startSeconds, std::function<double()> clock,
                                 std::function<double()> velocityY, QWidget* parent)
    : QWidget(parent), start_(startSeconds), clock_(std::move(clock)),
      velocityY_(std::move(velocityY)) {
    setObjectName("frmFunctionPlot");
    setWindowTitle("Velocity Graphic Scale");
    resize(400, 300);
    if (velocityY_) {
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this] {
            PlotVelocityY = velocityY_();
            update();
        });
        tick->start(250);
    }
}

void frmFunctionPlot::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    update();
}

void frmFunctionPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Scale: x 0..30 s left to right, y +50 at the top to -50 at the bottom.
    auto map = [&](double x, double y) {
        // In a window of 400 by 300, 15 s and velocity 25 map to x = 15 / 30 * 400 = 200 and y =
        // (50 - 25) / 100 * 300 = 75.
        return QPointF(x / 30.0 * width(), (50.0 - y) / 100.0 * height());
    };
    p.setPen(Qt::black);
    p.drawText(QPointF(2, 14), QString("Velocity Y:%1").arg(PlotVelocityY));
    p.drawLine(map(0, 0), map(30, 0));
    p.drawLine(map(0, -50), map(0, 50));
    // Every paint adds one point at the seconds since the plot was opened.
    points_.emplace_back(static_cast<float>(clock_() - start_), static_cast<float>(PlotVelocityY));
    // The points are kept in seconds and velocity, not pixels, so the whole curve is mapped afresh
    // to the present window size.
    p.setPen(QPen(Qt::red, 2));
    for (const QPointF& pt : points_)
        p.drawPoint(map(pt.x(), pt.y()));
}

} // namespace counters
