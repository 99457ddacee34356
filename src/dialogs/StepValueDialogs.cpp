#include "dialogs/StepValueDialogs.h"

#include "dialogs/ButtonRow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/basic/Basic.h"
#include "platform/basic/CheckedNumber.h"
#include "platform/forms/NamedControls.h"

namespace dialogs {

namespace b = platform::basic;

namespace {

constexpr int16_t kMsgValueOutOfRange = 365; // " Value out of range."

// The leading number of a text, 0 when it has none or it is out of range.
double Leading(const std::string& text) {
    return b::ValChecked(text, b::kCoordinateRange).value_or(0);
}

// Negated value as decimal text, a leading blank when not negative.
std::string Negated(const std::string& text) {
    const double v = -Leading(text);
    return b::Str(v == 0 ? 0.0 : v);
}

// Key faces by key number: 1..9 the digits 7 8 9 / 4 5 6 / 1 2 3, 10 "0",
// 11 ".", 12 clear, 13 minus, 14 plus.
const char* const kFaces[] = {"",  "7", "8", "9", "4",  "5", "6", "1",
                              "2", "3", "0", ".", "AC", "-", "+"};

// The sketch of the step the values refer to.
class StepSketch : public QWidget {
public:
    StepSketch(int boxes, QWidget* parent) : QWidget(parent), boxes_(boxes) {
        setObjectName("Sketch");
        setFixedSize(160, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::black);
        if (boxes_ == 2) {
            // Two surfaces, a step between them: h1 along, h2 across.
            p.drawLine(10, 60, 70, 60);
            p.drawLine(70, 60, 70, 30);
            p.drawLine(70, 30, 150, 30);
            p.setPen(Qt::blue);
            p.drawLine(40, 60, 40, 80);
            p.drawText(44, 80, "h1");
            p.drawLine(110, 30, 110, 10);
            p.drawText(114, 20, "h2");
        } else {
            // Three points below the plane by h1, h2, h3.
            p.drawLine(10, 20, 150, 20);
            p.setPen(Qt::blue);
            const int xs[3] = {30, 80, 130}, ds[3] = {30, 50, 40};
            for (int i = 0; i < 3; ++i) {
                p.drawLine(xs[i], 20, xs[i], 20 + ds[i]);
                p.drawText(xs[i] + 3, 20 + ds[i], QStringLiteral("h%1").arg(i + 1));
            }
        }
    }

private:
    int boxes_;
};

} // namespace

StepValueDialog::StepValueDialog(Kind kind, commands::StepValueTexts& values, Hooks hooks,
                                 QWidget* parent)
    : QDialog(parent), kind_(kind), values_(values), hooks_(std::move(hooks)) {
    const bool line = kind_ == Kind::StepLine;
    setObjectName(line ? "frmVEOFLN" : "frmVEPLNOFS");
    auto msg = [this](int16_t n) { return hooks_.Text(n); };
    setWindowTitle(line ? msg(38) : QStringLiteral(" "));
    auto* outer = new QVBoxLayout(this);
    Panel3D7 = platform::forms::Named<QLabel>("Panel3D7", msg(line ? 554 : 52), this);
    Panel3D7->setWordWrap(true);
    outer->addWidget(Panel3D7);
    auto* top = new QHBoxLayout;
    top->addWidget(new StepSketch(line ? 2 : 3, this));
    auto* grid = new QGridLayout;
    const int count = line ? 2 : 3;
    static const char* const lineBoxes[] = {"txth1Value", "txth2Value"};
    static const char* const planeBoxes[] = {"Text1", "Text2", "Text3"};
    static const char* const panels[] = {"Panel3D10", "Panel3D9", "Panel3D8"};
    for (int n = 1; n <= count; ++n) {
        auto* clear = new QPushButton(QStringLiteral("h%1").arg(n), this);
        clear->setObjectName(panels[n - 1]);
        clear->setFlat(true);
        clear->setAutoDefault(false);
        clear->setFocusPolicy(Qt::NoFocus);
        auto* box = new QLineEdit(this);
        box->setObjectName(line ? lineBoxes[n - 1] : planeBoxes[n - 1]);
        box->setProperty("box", n);
        box->installEventFilter(this);
        grid->addWidget(clear, n - 1, 0);
        grid->addWidget(box, n - 1, 1);
        boxes_.push_back(box);
        connect(clear, &QPushButton::clicked, this, [this, n, box, line] {
            box->clear();
            box->setFocus();
            if (!line) SelBox = n;
        });
        if (line)
            connect(box, &QLineEdit::textChanged, this, [box](const QString& t) {
                // The box's text never starts with blanks.
                int lead = 0;
                while (lead < t.size() && t[lead] == ' ')
                    ++lead;
                if (lead > 0) box->setText(t.mid(lead));
            });
    }
    top->addLayout(grid);
    outer->addLayout(top);

    auto* pad = Keypad(this, 14, kFaces, Command3D.data(), [this](int k) { Key(k); });
    Command3D[12]->setFocusPolicy(Qt::NoFocus); // the clear key leaves the focus
    pad->addWidget(Command3D[13], 0, 3);
    pad->addWidget(Command3D[14], 1, 3);
    outer->addLayout(pad);
    const OkCancel row = AddKeypadCommandRow(
        this, outer, msg(10), msg(11), [this] { Command1_Click(); }, [this] { Command2_Click(); });
    Command1 = row.ok;
    Command2 = row.cancel;

    // Tab order: the value boxes first (the step plane's from h3 up), then
    // OK, Cancel and the keys.
    std::vector<QWidget*> order;
    if (line)
        order = {boxes_[0], boxes_[1]};
    else
        order = {boxes_[2], boxes_[1], boxes_[0]};
    order.push_back(Command1);
    order.push_back(Command2);
    for (int k = 1; k <= 14; ++k)
        if (k != 12) order.push_back(Command3D[static_cast<size_t>(k)]);
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void StepValueDialog::showEvent(QShowEvent* event) {
    // Each opening starts with empty boxes, the keys typing into h1.
    SelBox = 1;
    for (QLineEdit* box : boxes_)
        box->clear();
    QDialog::showEvent(event);
    (kind_ == Kind::StepLine ? boxes_.front() : boxes_.back())->setFocus();
}

bool StepValueDialog::eventFilter(QObject* watched, QEvent* event) {
    const QVariant n = watched->property("box");
    if (n.isValid()) {
        if (event->type() == QEvent::MouseButtonPress) SelBox = n.toInt();
        if (event->type() == QEvent::FocusIn) FocusBox = n.toInt();
    }
    return QDialog::eventFilter(watched, event);
}

void StepValueDialog::Key(int key) {
    const bool line = kind_ == Kind::StepLine;
    if (key == 12) {
        // The clear key acts on the box that last had the focus.
        if (line)
            Box(FocusBox == 2 ? 2 : 1)->clear();
        else if (FocusBox >= 1 && FocusBox <= 3)
            Box(FocusBox)->clear();
        return;
    }
    if (line && key == 14) return; // no plus key on the step line
    QLineEdit* box = Box(std::clamp(SelBox, 1, BoxCount()));
    if (!line && (key == 13 || key == 14))
        box->setText(QString(kFaces[key]) + box->text()); // the sign goes in front
    else
        box->setText(box->text() + kFaces[key]);
    if (key == 1)
        Command3D[1]->setFocus(); // the 7 key keeps the focus
    else
        box->setFocus();
}

void StepValueDialog::Store() {
    if (kind_ == Kind::StepLine) {
        values_.txth1Value = boxes_[0]->text().toStdString();
        values_.txth2Value = boxes_[1]->text().toStdString();
    } else {
        for (size_t i = 0; i < 3; ++i)
            values_.PlaneOffset[i] = boxes_[i]->text().toStdString();
    }
}

bool StepValueDialog::BoxesHoldHeights() {
    for (QLineEdit* box : boxes_) {
        if (b::ValChecked(box->text().toStdString(), b::kCoordinateRange)) continue;
        hooks_.Refuse(kMsgValueOutOfRange);
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}

void StepValueDialog::Command1_Click() {
    if (!BoxesHoldHeights()) return;
    hide();
    if (kind_ == Kind::StepLine)
        for (QLineEdit* box : boxes_)
            box->setText(Q(Negated(box->text().toStdString())));
    Store();
    accept();
}

void StepValueDialog::Command2_Click() {
    if (kind_ == Kind::StepLine) {
        if (hooks_.endPointTaking) hooks_.endPointTaking();
        Store();
        QDialog::reject();
        return;
    }
    // The step plane's Cancel is its OK: the command goes on with the boxes.
    if (!BoxesHoldHeights()) return;
    Store();
    accept();
}

void StepValueDialog::reject() {
    Command2_Click();
}

std::vector<std::string> StepLineParameterLines(const commands::StepValueTexts& values) {
    return {Negated(values.txth1Value), Negated(values.txth2Value)};
}

void ReplayStepLine(commands::StepValueTexts& values, const std::vector<std::string>& lines) {
    auto unblank = [](std::string s) { return b::LTrim(s); };
    values.txth1Value = unblank(Negated(lines.size() > 0 ? lines[0] : std::string()));
    values.txth2Value = unblank(Negated(lines.size() > 1 ? lines[1] : std::string()));
}

} // namespace dialogs
