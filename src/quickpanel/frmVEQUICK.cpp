#include "quickpanel/frmVEQUICK.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace quickpanel {

namespace {
struct ToolButton {
    int index;
    int16_t command;
    const char* caption;
};
// The tool buttons and the tool command each sends; 31 to 35 and 39 are the
// edge searches, whose tool comes from a click near an edge.
constexpr ToolButton kToolButtons[] = {
    {30, 0, "Pt"},         {20, 1, "Box"},           {21, 2, "Box+"},         {22, 3, "Circle"},
    {23, 4, "Arc"},        {24, 5, "Arc+"},          {27, 10, "ArcC"},        {26, 23, "Arc3"},
    {41, 9, "Para"},       {43, 11, "Field"},        {42, 14, "DRect"},       {39, 16, "Find"},
    {31, 17, "Find Box"},  {32, 18, "Find Box+"},    {33, 19, "Find Circle"}, {34, 20, "Find Arc"},
    {35, 21, "Find Arc+"}, {40, 1021, "Find Arc C"}, {25, 421, "Count"},
};
} // namespace

frmVEQUICK::frmVEQUICK(QWidget* parent) : QWidget(parent) {
    setObjectName("frmVEQUICK");
    setWindowTitle(tr("Quick Panel"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(4, 4, 4, 4);
    baseFont_ = font();
    // 36 runs one pass of the armed image tool, 37 calculates, 38 puts up
    // the focus window.
    const std::pair<int, const char*> kButtons[] = {{36, "Run"}, {37, "Calculate"}, {38, "Focus"}};
    int column = 0;
    for (const auto& [index, caption] : kButtons) {
        auto* b = new QPushButton(tr(caption), this);
        b->setObjectName(QStringLiteral("cmdRepeat_%1").arg(index));
        grid->addWidget(b, 0, column++);
        buttons_[index] = b;
    }
    column = 0;
    for (const ToolButton& t : kToolButtons) {
        auto* b = new QPushButton(tr(t.caption), this);
        b->setObjectName(QStringLiteral("cmdRepeat_%1").arg(t.index));
        grid->addWidget(b, 1 + column / 6, column % 6);
        ++column;
        buttons_[t.index] = b;
        toolIndex_[b] = t.index;
        b->installEventFilter(this);
        const int16_t command = t.command;
        const int index = t.index;
        connect(b, &QPushButton::clicked, this, [this, command, index] {
            // The run button 36 goes with the tools of several passes; every
            // tool button makes the calculate button 37 available.
            if (QPushButton* run = cmdRepeat(36)) {
                if (index == 21 || index == 24 || index == 32 || index == 35 || index == 40)
                    run->setEnabled(true);
                if (index == 25 || index == 27 || index == 30 || index == 31 || index == 33 ||
                    index == 34 || index == 39 || (index >= 41 && index <= 43))
                    run->setEnabled(false);
            }
            if (QPushButton* cal = cmdRepeat(37)) cal->setEnabled(true);
            emit ToolCommand(command);
        });
    }
    // The mouse boxes go on the row below the last tool button: laid in a
    // row of buttons they would lie over them and take their clicks.
    const int checkRow = 1 + (column + 5) / 6;
    auto check = [&](const char* name, const QString& caption, int col) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(name);
        grid->addWidget(c, checkRow, col);
        return c;
    };
    MouseMoveCheck = check("MouseMoveCheck", tr("Jog"), 0);
    XCheck = check("XCheck", "X", 1);
    YCheck = check("YCheck", "Y", 2);
    ZCheck = check("ZCheck", "Z", 3);
    ImageClickMoveCheck = check("ImageClickMoveCheck", tr("Move"), 4);
}

void frmVEQUICK::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitCaptions();
}

void frmVEQUICK::FitCaptions() {
    // The layout has placed the buttons for the new width: the text shrinks,
    // half a point at a time down to 7 points, until every caption fits its
    // button's face, and grows back when the panel is widened.
    QFont f = baseFont_;
    auto fits = [this](const QFont& font) {
        const QFontMetrics fm(font);
        for (const auto& [index, b] : buttons_) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QRect face = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            if (fm.horizontalAdvance(b->text()) > face.width()) return false;
        }
        return true;
    };
    while (!fits(f) && f.pointSizeF() > 7.0)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != font()) setFont(f);
}

bool frmVEQUICK::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        auto it = toolIndex_.find(watched);
        if (it != toolIndex_.end() && e->button() == Qt::RightButton &&
            static_cast<QWidget*>(watched)->rect().contains(e->position().toPoint())) {
            emit ToolButtonRightReleased(it->second);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPushButton* frmVEQUICK::cmdRepeat(int index) const {
    auto it = buttons_.find(index);
    return it == buttons_.end() ? nullptr : it->second;
}

int16_t frmVEQUICK::ToolCommandOf(int index) {
    for (const ToolButton& t : kToolButtons)
        if (t.index == index) return t.command;
    return -1;
}

} // namespace quickpanel
