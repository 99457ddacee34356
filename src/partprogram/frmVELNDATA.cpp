/*
 * Shows the program held in a ProgramList and edits it line by line. The list is both the view's
 * model and the store, so the window keeps no copy of the lines. Handlers find their line through
 * Selected(), which reads the view's current row. A click copies that line into Text3, and typing
 * there goes back through Text3_Change at each keystroke, with no separate save step.
 */
#include "partprogram/frmVELNDATA.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "partprogram/ProgramList.h"
#include "platform/forms/NamedControls.h"
#include "platform/prompt/UserPrompt.h"

namespace partprogram {

namespace {
constexpr int16_t kMsgNoLineSelected = 368;
}

frmVELNDATA::frmVELNDATA(ProgramList& program, TaughtStepsHooks hooks, QWidget* parent)
    : QWidget(parent), program_(program), hooks_(std::move(hooks)) {
    setObjectName("frmVELNDATA");
    auto msg = [this](int16_t n) {
        return QString::fromStdString(hooks_.msg ? hooks_.msg(n) : std::to_string(n));
    };
    setWindowTitle(msg(24));
    auto* layout = new QVBoxLayout(this);
    lstRepeatItem = platform::forms::Named<QListView>("lstRepeatItem", this);
    // The view does not own its model, so the ProgramList has to outlive this window.
    lstRepeatItem->setModel(&program_);
    lstRepeatItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstRepeatItem->setUniformItemSizes(true); // long programs stay quick
    layout->addWidget(lstRepeatItem);

    auto* grid = new QGridLayout;
    auto edit = [this](const char* name) { return platform::forms::Named<QLineEdit>(name, this); };
    Panel3D4 = platform::forms::Named<QLabel>("Panel3D4", msg(25), this);
    Panel3D3 = platform::forms::Named<QLabel>("Panel3D3", msg(27), this);
    Text1 = edit("Text1");
    Text1->setReadOnly(true);
    Text2 = edit("Text2");
    Text2->setReadOnly(true);
    Text3 = edit("Text3");
    grid->addWidget(Panel3D4, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(Panel3D3, 0, 2);
    grid->addWidget(Text2, 0, 3);
    grid->addWidget(Text3, 1, 0, 1, 4);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    // A button in the row, its click running `click` of this window.
    auto button = [&](const char* name, int16_t caption, void (frmVELNDATA::*click)()) {
        auto* b = platform::forms::Named<QPushButton>(name, msg(caption), this);
        buttons->addWidget(b);
        // The member pointer is captured by value, because the parameter is gone by the time the
        // button is pressed.
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    Command3D5 = button("Command3D5", 119, &frmVELNDATA::Command3D5_Click);
    Command3D4 = button("Command3D4", 120, &frmVELNDATA::Command3D4_Click);
    Command3D3 = button("Command3D3", 112, &frmVELNDATA::Command3D3_Click);
    Command3D2 = button("Command3D2", 121, &frmVELNDATA::Command3D2_Click);
    Command3D1 = button("Command3D1", 122, &frmVELNDATA::Command3D1_Click);
    layout->addLayout(buttons);

    // Setting the current row from code emits no clicked signal, so SelectLine calls the handler
    // itself.
    connect(lstRepeatItem, &QListView::clicked, this, [this] { lstRepeatItem_Click(); });
    // textEdited reports typing only. setText and clear do not raise it, so filling the box from
    // code stores nothing unless Text3_Change is called directly.
    connect(Text3, &QLineEdit::textEdited, this, [this] { Text3_Change(); });
    // Whatever changes the program, the count follows.
    auto recount = [this] { Text2->setText(QString::number(program_.Count())); };
    connect(&program_, &QAbstractItemModel::rowsInserted, this, recount);
    connect(&program_, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(&program_, &QAbstractItemModel::modelReset, this, recount);
    // The signals report later changes only, and the program may already hold lines.
    recount();
}

void frmVELNDATA::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Form_Activate();
}

int frmVELNDATA::Selected() const {
    const QModelIndex i = lstRepeatItem->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// A row outside the program leaves the selection as it is: with 3 lines, 0 to 2 are accepted.
void frmVELNDATA::SelectLine(int i) {
    if (i < 0 || i >= program_.Count()) return;
    lstRepeatItem->setCurrentIndex(program_.index(i));
    lstRepeatItem_Click();
}

void frmVELNDATA::Form_Activate() {
    Command3D2->setEnabled(true);
    Text1->setText(QString::number(Selected()));
    Text2->setText(QString::number(program_.Count()));
}

void frmVELNDATA::lstRepeatItem_Click() {
    const int i = Selected();
    if (i < 0) return;
    Text1->setText(QString::number(i + 1));
    Text2->setText(QString::number(program_.Count()));
    Text3->setText(QString::fromLatin1(program_.Line(i)));
    // Filling the box stores the line back in capitals.
    Text3_Change();
}

// The capitals go to the program, not back into the box: typing g1 hands G1 to SetLine while the
// box still shows g1.
void frmVELNDATA::Text3_Change() {
    Command3D2->setEnabled(!Text3->text().isEmpty());
    // With no line selected there is no line to store into: the edit is
    // ignored.
    const int i = Selected();
    if (i < 0) return;
    program_.SetLine(i, Text3->text().toUpper().toLatin1().toStdString());
}

// Appends an empty line and makes it current, so the next typing lands in it. Add then stays
// disabled until Text3 holds text or the window is shown again. With 4 lines before, the new one
// is row 4 and Text1 shows 5.
void frmVELNDATA::Command3D2_Click() {
    program_.Append(std::string());
    Text2->setText(QString::number(program_.Count()));
    Command3D2->setEnabled(false);
    Text3->setFocus();
    lstRepeatItem->setCurrentIndex(program_.index(program_.Count() - 1));
    Text1->setText(QString::number(program_.Count()));
    Text3->clear();
}

void frmVELNDATA::Command3D3_Click() {
    const int i = Selected();
    if (i < 0) {
        if (hooks_.prompt)
            hooks_.prompt->MsgBox(hooks_.msg ? hooks_.msg(kMsgNoLineSelected) : "",
                                  platform::vbExclamation, hooks_.appTitle);
        return;
    }
    program_.RemoveLine(i);
    // With no current row, a second press brings the message instead of deleting a neighbouring
    // line.
    lstRepeatItem->setCurrentIndex(QModelIndex());
    Text2->setText(QString::number(program_.Count()));
}

void frmVELNDATA::Command3D4_Click() {
    const int i = Selected();
    if (i < 0) {
        if (hooks_.prompt) hooks_.prompt->Beep();
        return;
    }
    // Loading the box here stores nothing; the line changes once the user types.
    Text3->setFocus();
    Text3->setText(QString::fromLatin1(program_.Line(i)));
}

void frmVELNDATA::Command3D1_Click() {
    // Inside an MDI area the frame must be hidden, as hiding only its content would leave an empty
    // frame.
    if (auto* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->hide();
    else
        hide();
}

void frmVELNDATA::Command3D5_Click() {
    if (hooks_.Stop) hooks_.Stop();
    Command3D1_Click();
}

} // namespace partprogram
