/*
 * Builds a dialog from a Layout, with one radio button per option, an optional entry box, then OK
 * and Cancel, and leaves the widgets public for the caller to read.
 */
#include "coordsys/CoordChoiceDialog.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace coordsys {
namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

CoordChoiceDialog::CoordChoiceDialog(const Layout& layout, QWidget* parent) : QDialog(parent) {
    setObjectName(layout.formName);
    setWindowTitle(Q(layout.title));
    auto* box = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    for (const Option& o : layout.options) {
        auto* b = new QRadioButton(Q(o.caption), this);
        b->setObjectName(o.name);
        group->addButton(b);
        box->addWidget(b);
        Options.push_back(b);
    }
    // Checking the first option means a choice stands even if nobody clicks one; front() is
    // undefined on an empty vector, hence the test.
    if (!Options.empty()) Options.front()->setChecked(true);
    if (layout.entry) {
        Label = new QLabel(Q(layout.label), this);
        Label->setObjectName("Label2");
        box->addWidget(Label);
        Text1 = new QLineEdit(this);
        Text1->setObjectName("Text1");
        box->addWidget(Text1);
    }
    auto* row = new QHBoxLayout;
    OK = new QPushButton(Q(layout.ok), this);
    OK->setObjectName(layout.okName);
    OK->setDefault(true);
    Cancel = new QPushButton(Q(layout.cancel), this);
    Cancel->setObjectName("Command2");
    row->addWidget(OK);
    row->addWidget(Cancel);
    box->addLayout(row);
    // Both hooks are looked up at the click, so they may be set after construction or left empty.
    // When onOk refuses, neither accept() nor afterOk runs.
    connect(OK, &QPushButton::clicked, this, [this] {
        if (onOk && !onOk()) return;
        accept();
        if (afterOk) afterOk();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace coordsys
