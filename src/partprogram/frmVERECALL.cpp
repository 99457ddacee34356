/*
 * Looks up an element by its typed number and passes recall requests to the owner through hooks.
 * Each change of Text1 or of the element/stack choice reruns Text1_Change, which blanks the labels
 * and fills them again only for a row that was found. An empty Text3 therefore means "nothing
 * found", and Command1_Click relies on that before it recalls. The hooks are optional and are
 * tested before each call.
 */
#include "partprogram/frmVERECALL.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "platform/basic/Basic.h"

namespace partprogram {

namespace {
std::string Exact(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}
} // namespace

frmVERECALL::frmVERECALL(RecallDialogHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("frmVERECALL");
    setWindowTitle("Recall");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    optElem = new QRadioButton("Element", this);
    optElem->setObjectName("optElem");
    optElem->setChecked(true);
    optStack = new QRadioButton("Stack", this);
    optStack->setObjectName("optStack");
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    top->addWidget(optElem);
    top->addWidget(optStack);
    top->addWidget(Text1);
    layout->addLayout(top);
    auto* grid = new QGridLayout;
    Text2 = new QLabel(this);
    Text2->setObjectName("Text2");
    Text3 = new QLabel(this);
    Text3->setObjectName("Text3");
    grid->addWidget(Text2, 0, 0);
    grid->addWidget(Text3, 0, 1);
    for (int i = 0; i < 12; ++i) {
        D[static_cast<size_t>(i)] = new QLabel(this);
        // For i = 5 this is D6, in grid row 2, column 1.
        D[static_cast<size_t>(i)]->setObjectName(QString("D%1").arg(i + 1));
        grid->addWidget(D[static_cast<size_t>(i)], 1 + i / 4, i % 4);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Otherwise Enter in Text1 would press one of the dialog's buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Command1 = button("Command1", "OK");
    Command3 = button("Command3", "Newest");
    Command3D11 = button("Command3D11", "All Newest");
    Command2 = button("Command2", "Cancel");
    layout->addLayout(buttons);
    // Connected after all the labels exist, since the handler clears them. textChanged also fires
    // when code clears the box.
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    // The two radio buttons exclude each other, so this one signal covers a switch in either
    // direction.
    connect(optElem, &QRadioButton::toggled, this, [this] { Text1_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { hide(); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (hooks_.Recall) hooks_.Recall(2);
    });
    connect(Command3D11, &QPushButton::clicked, this, [this] {
        if (hooks_.Recall) hooks_.Recall(3);
    });
}

// Text1 and Cancel stay usable, so elements can still be looked up while recalling is off.
void frmVERECALL::SetRecallButtons(bool on) {
    Command1->setEnabled(on);
    Command3->setEnabled(on);
    Command3D11->setEnabled(on);
}

bool frmVERECALL::FromMemory() const {
    return optElem->isChecked();
}

void frmVERECALL::Text1_Change() {
    Text2->clear();
    Text3->clear();
    for (QLabel* d : D)
        d->clear();
    if (!FromMemory() || !hooks_.Lookup) return;
    const std::string typed = platform::basic::Trim(Text1->text().toStdString());
    // Element numbers are whole numbers 1..1000; anything else finds nothing.
    if (typed.empty() || typed.size() > 4 ||
        typed.find_first_not_of("0123456789") != std::string::npos)
        return;
    // At most four digits get here, so stoi cannot overflow; 0012 reads as 12.
    const int n = std::stoi(typed);
    if (n < 1 || n > 1000) return;
    const auto row = hooks_.Lookup(static_cast<int16_t>(n));
    if (!row || row->type.empty()) return;
    Text2->setText(QString::number(n));
    Text3->setText(QString::fromStdString(row->type));
    for (size_t i = 0; i < 12; ++i)
        D[i]->setText(QString::fromStdString(Exact(row->d[i])));
}

void frmVERECALL::Command1_Click() {
    // Nothing found under the typed number: nothing is recalled.
    if (FromMemory() && Text3->text().isEmpty()) {
        QApplication::beep();
        return;
    }
    // Text1 is cleared only after the hook returns, so the typed text is still there while it
    // runs. Clearing it also blanks the labels.
    if (hooks_.Recall) hooks_.Recall(1);
    Text1->clear();
    const int32_t remaining = hooks_.Remaining ? hooks_.Remaining() : 0;
    // With a count of 3, the dialog stays open at 1 or 2 remaining and hides at 0 or 3. Without a
    // Remaining hook it hides after one recall.
    if (remaining == 0 || (hooks_.Count && remaining == hooks_.Count())) hide();
}

} // namespace partprogram
