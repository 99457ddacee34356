/*
 * Builds the dialog with built-in captions and "0.0000" in its panels, then lets Form_Load replace
 * the button captions and font from the context's messages. Nothing here writes to the panels
 * after construction.
 */
#include "counters/frmVECount.h"

#include "counters/CounterContext.h"
#include "counters/PositionReader.h"
#include "platform/forms/CatalogueFont.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace counters {

frmVECount::frmVECount(CounterContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle("Counter");
    auto* grid = new QGridLayout(this);
    QFont big("Arial", 20, QFont::Bold);
    // Pointers to the member pointers let one loop create the widgets and fill the named members;
    // all three arrays must keep the same axis order.
    QLabel** panels[3] = {&pnl3DX, &pnl3DY, &pnl3DZ};
    QPushButton** buttons[3] = {&cmdX, &Command3D2, &Command3D3};
    const char* letters[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QPushButton(letters[i], this);
        *panels[i] = new QLabel("0.0000", this);
        (*panels[i])->setFont(big);
        (*panels[i])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*panels[i])->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        (*panels[i])->setMinimumWidth(220);
        grid->addWidget(*buttons[i], i, 0);
        grid->addWidget(*panels[i], i, 1);
        // Axis numbers start at 1, so row 0 (X) zeroes axis 1 and row 2 (Z) axis 3.
        const int16_t axis = static_cast<int16_t>(i + 1);
        connect(*buttons[i], &QPushButton::clicked, this,
                [this, axis] { ZeroCounterReported(ctx_, axis); });
    }
    Command3D4 = new QPushButton("Close", this);
    grid->addWidget(Command3D4, 3, 1, Qt::AlignRight);
    // Hiding keeps the widgets alive, so their pointers stay valid.
    connect(Command3D4, &QPushButton::clicked, this, [this] { hide(); });
}

void frmVECount::Form_Load() {
    const QString font = QString::fromStdString(ctx_.Msg(2));
    // An empty message keeps the constructor's caption, and an empty font name the current font.
    auto caption = [&](QPushButton* b, int16_t n) {
        std::string t = ctx_.Msg(n);
        if (!t.empty()) b->setText(QString::fromStdString(t));
        if (!font.isEmpty()) {
            QFont f = b->font();
            platform::forms::SetCatalogueFamily(f, font);
            b->setFont(f);
        }
    };
    caption(Command3D4, 18);
    caption(cmdX, 600);
    caption(Command3D2, 601);
    caption(Command3D3, 602);
}

} // namespace counters
